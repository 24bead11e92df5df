#pragma once
// Audio file input and 32-bit float WAV output through libsndfile.

#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "host/AtomicFile.h"
#include "host/AudioSource.h"
#include "host/FileDescriptor.h"
#include "host/FileIdentity.h"
#include "host/Interrupt.h"

namespace bmhost {

// Reads any file libsndfile understands (WAV in any sample format, AIFF, FLAC, ...)
// as 32-bit float; integer samples are scaled so that full scale is 1. The
// file is opened once, by its name, and libsndfile reads the descriptor. An
// interrupt ends a read that waits for a FIFO's writer at once.
class WavReader final : public AudioSource {
 public:
  // Throws HostError(kInput) when the file is missing or not readable audio,
  // HostError(kInterrupted) when an interrupt ends a wait for a FIFO's writer.
  explicit WavReader(const std::filesystem::path& path);
  ~WavReader() override;
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  int Channels() const override { return mInfo.channels; }
  int SampleRate() const override { return mInfo.samplerate; }
  int64_t Frames() const override { return mInfo.frames; }
  int Read(float* const* channels, int maxFrames) override;

  // The file read.
  FileId Id() const { return mId; }

 private:
  std::filesystem::path mPath;      // for messages
  FileDescriptor mFd;               // the file, open for reading
  FileId mId;                       // which file that is
  std::unique_ptr<ReadsEndOnInterrupt> mEndsOnInterrupt;  // while mFd is read; goes before mFd closes
  SNDFILE* mFile = nullptr;         // open file
  SF_INFO mInfo{};                  // its format
  std::vector<float> mInterleaved;  // read buffer, frames x channels
};

// Writes a WAV file of 32-bit float samples into an AtomicFile.
// The caller commits the AtomicFile after Close().
class WavWriter {
 public:
  // Throws HostError(kOutput) when the stream cannot be opened.
  WavWriter(AtomicFile& file, int channels, int sampleRate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends frames from channels[0..channels-1]; throws HostError(kOutput) on failure.
  void Write(const float* const* channels, int frames);
  // Completes the header; throws HostError(kOutput) on failure.
  void Close();

 private:
  [[noreturn]] void Fail() const;

  AtomicFile& mTarget;              // where the bytes go
  SNDFILE* mFile = nullptr;         // open stream, null after Close()
  int mChannels;                    // channel count of every frame
  std::vector<float> mInterleaved;  // write buffer, frames x channels
};

}  // namespace bmhost
