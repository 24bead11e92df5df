#pragma once
// Small records shared by the framework classes: the instance information,
// the byte chunk used for saved state and presets, MIDI and timing records.

#include <cstdint>

#include "platform/wdl/WDL_HeapBuf.h"
#include "platform/wdl/WDL_String.h"

// What the component needs to find itself: copied by value, each string deep.
struct IPlugInstanceInfo {
  WDL_String mBundleID;                  // reverse-domain identifier of the installed bundle
  WDL_String mCocoaViewFactoryClassName; // class through which the host creates the editor view
};

// A growable run of bytes. Put* append at the end; Get* read from a position
// and return the position after what was read, or -1 when the chunk holds
// too few bytes (the destination is then left alone). Doubles are stored as
// 64-bit IEEE-754 in little-endian byte order whatever the machine's order.
class ByteChunk {
public:
  ByteChunk() noexcept = default;

  // Appends size bytes; returns the new size, or -1 (chunk unchanged) when
  // no memory is had or the arguments are bad.
  int PutBytes(const void* pSrc, int size) noexcept;
  int GetBytes(void* pDst, int size, int startPos) const noexcept;

  int PutDouble(double value) noexcept;
  int GetDouble(double* pValue, int startPos) const noexcept;

  // Appends the other chunk's bytes; returns as PutBytes.
  int PutChunk(const ByteChunk& other) noexcept;

  void Clear() noexcept { mBytes.Resize(0); }
  int Size() const noexcept { return mBytes.GetSize(); }
  // Sets the size; returns the size now held (the old one on failure).
  int Resize(int size) noexcept { mBytes.Resize(size); return mBytes.GetSize(); }
  // The bytes, or null when empty.
  const uint8_t* GetData() const noexcept { return static_cast<const uint8_t*>(mBytes.Get()); }
  uint8_t* GetData() noexcept { return static_cast<uint8_t*>(mBytes.Get()); }

  bool IsEqual(const ByteChunk& other) const noexcept;

private:
  WDL_HeapBuf mBytes;  // the chunk's bytes
};

// One short MIDI message.
struct IMidiMsg {
  int mOffset = 0;      // sample offset within the block
  uint8_t mStatus = 0;  // status byte
  uint8_t mData1 = 0;   // first data byte
  uint8_t mData2 = 0;   // second data byte
};

// One system-exclusive message (not owned).
struct ISysEx {
  int mOffset = 0;                 // sample offset within the block
  const uint8_t* mData = nullptr;  // message bytes
  int mSize = 0;                   // number of bytes
};

// Host transport and tempo, as far as the host tells it.
struct ITimeInfo {
  double mTempo = 120.0;        // beats per minute
  double mSamplePos = -1.0;     // samples since the start of the song, -1 unknown
  double mPPQPos = -1.0;        // quarter notes since the start, -1 unknown
  double mLastBar = -1.0;       // quarter-note position of the last bar, -1 unknown
  double mCycleStart = -1.0;    // loop start in quarter notes, -1 unknown
  double mCycleEnd = -1.0;      // loop end in quarter notes, -1 unknown
  int mNumerator = 4;           // time signature numerator
  int mDenominator = 4;         // time signature denominator
  bool mTransportIsRunning = false;  // host is playing
  bool mTransportLoopEnabled = false; // host loops
};
