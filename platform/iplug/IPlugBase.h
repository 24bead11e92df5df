#pragma once
// Format-independent plug-in base: the component description, parameters,
// presets, channel configurations, the instance lock and the hooks a plug-in
// overrides. A format class (IPlugAU) derives from it and talks to the host.

#include <vector>

#include "platform/iplug/IParam.h"
#include "platform/iplug/IPlugStructs.h"
#include "platform/wdl/WDL_Mutex.h"

class IGraphics;  // platform/graphics/IGraphics.h

enum EHost { kHostUninit = -1, kHostUnknown = 0 };

class IPlugBase {
public:
  static constexpr int kMaxEffectNameLen = 128;  // bytes of each name field, terminator included
  static constexpr int kMaxPresetNameLen = 256;  // bytes of a preset name, terminator included
  static constexpr double kDefaultSampleRate = 44100.0;
  // Highest rate accepted, in Hz: a second of frames still counts in a signed
  // 32-bit integer, so a plug-in may turn any span of up to a second at the
  // current rate into an int.
  static constexpr double kMaxSampleRate = 2147483647.0;
  static constexpr int kDefaultBlockSize = 1024;

  // One input/output configuration; -1 is never stored (unreadable counts are 0).
  struct ChannelIO {
    int mIn;   // input channels
    int mOut;  // output channels
  };

  // One preset slot.
  struct IPreset {
    bool mInitialized = false;         // filled by MakeDefaultPreset
    char mName[kMaxPresetNameLen];     // shown to the host
    ByteChunk mChunk;                  // serialised parameter values
  };

  virtual ~IPlugBase();
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // ---- Hooks a plug-in may override (framework defaults noted) ----
  virtual void Reset();                                     // nothing
  virtual void OnParamChange(int paramIdx);                 // nothing
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);  // copy in to out
  virtual void ProcessSingleReplacing(float** inputs, float** outputs, int nFrames);    // copy in to out
  virtual void OnGUIOpen() {}
  virtual void OnGUIClose() {}
  virtual void OnIdle() {}
  virtual void OnActivate(bool active) { (void)active; }
  virtual void ProcessMidiMsg(IMidiMsg* pMsg) { (void)pMsg; }
  virtual void ProcessSysEx(ISysEx* pSysEx) { (void)pSysEx; }
  virtual bool MidiNoteName(int noteNumber, char* noteName);  // empty name, false
  virtual bool SerializeState(ByteChunk* pChunk) { return SerializeParams(pChunk); }
  virtual int UnserializeState(ByteChunk* pChunk, int startPos) { return UnserializeParams(pChunk, startPos); }
  // True when the serialised parameters equal the incoming bytes.
  virtual bool CompareState(const unsigned char* incomingState, int startPos);
  virtual void OnWindowResize() {}
  virtual bool HostRequestingAboutBox() { return false; }
  virtual void OnHostIdentified() {}
  virtual void PopupHostContextMenuForParam(int paramIdx, int x, int y) { (void)paramIdx; (void)x; (void)y; }

  // A control moved: under the lock, SetNormalized, tell the host, OnParamChange.
  virtual void SetParameterFromGUI(int idx, double normalizedValue);
  // Host notifications; the format class implements them, here they do nothing.
  virtual void BeginInformHostOfParamChange(int idx) { (void)idx; }
  virtual void InformHostOfParamChange(int idx, double normalizedValue) { (void)idx; (void)normalizedValue; }
  virtual void EndInformHostOfParamChange(int idx) { (void)idx; }
  virtual void InformHostOfProgramChange() {}

  virtual bool IsRenderingOffline() { return false; }
  virtual int GetSamplePos() { return 0; }
  virtual double GetTempo() { return 0.0; }
  virtual void GetTimeSig(int* pNum, int* pDenom);  // 0/0
  virtual void GetTime(ITimeInfo* pTimeInfo) { (void)pTimeInfo; }
  virtual EHost GetHost() { return mHost; }
  virtual void ResizeGraphics(int w, int h) { (void)w; (void)h; }
  virtual void HostSpecificInit() {}
  // Under the lock: hands each parameter's normalised value to the editor,
  // prepares its drawing surface and keeps it (owned). Null: nothing.
  virtual void AttachGraphics(IGraphics* pGraphics);
  virtual void SetLatency(int samples) { mLatency = samples; }
  virtual bool SendMidiMsg(IMidiMsg* pMsg) { (void)pMsg; return false; }
  virtual bool SendSysEx(ISysEx* pSysEx) { (void)pSysEx; return false; }
  // Hands every parameter's normalised value to the editor, if one is attached.
  virtual void RedrawParamControls();
  virtual void DirtyPTCompareState() {}
  virtual void PresetsChangedByHost() {}
  virtual void SetBlockSize(int blockSize);  // sizes below 1 are ignored

  // ---- Parameters ----
  IParam* GetParam(int idx);  // null outside 0..NParams()-1
  const IParam* GetParam(int idx) const;
  int NParams() const { return static_cast<int>(mParams.size()); }
  // Under the lock: OnParamChange(i) for i = 0 .. NParams()-1 in order.
  void OnParamReset();

  // ---- Presets ----
  // Fills the first nPresets unfilled slots (fewer if fewer are left) with
  // the current parameter values, named `name` (null: "Default"). Throws
  // std::bad_alloc when the values cannot be recorded for lack of memory;
  // that slot then stays unfilled.
  void MakeDefaultPreset(const char* name = 0, int nPresets = 1);
  // Removes every slot that is still unfilled; keeps the current index valid.
  void PruneUninitializedPresets();
  // Valid index of a filled slot: restore its values and make it current.
  // Anything else: no change, false.
  bool RestorePreset(int idx);
  // As above for the first filled slot of that name.
  bool RestorePreset(const char* name);
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  // The slot's name; "" outside the list.
  const char* GetPresetName(int idx) const;
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  const IPreset* GetPreset(int idx) const;

  // ---- Saved state ----
  // Appends every value in index order as a little-endian double (under the
  // lock). False when no memory is had (the chunk is then as before).
  bool SerializeParams(ByteChunk* pChunk);
  // Reads NParams() doubles from startPos. If the chunk is too short or holds
  // a non-finite value, changes nothing and returns -1. Otherwise, under the
  // lock, stores each value clamped to its range, calls OnParamChange for
  // every index in order, redraws the controls and returns the position after.
  int UnserializeParams(ByteChunk* pChunk, int startPos);

  // ---- Configuration ----
  // A rate above 0 and at most kMaxSampleRate is stored; anything else (also
  // NaN and infinity) is refused (false) and the rate stays as it was.
  bool SetSampleRate(double sampleRate);
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }

  int NInChannels() const { return static_cast<int>(mInChannelConnected.size()); }
  int NOutChannels() const { return static_cast<int>(mOutChannelConnected.size()); }
  int NChannelIO() const { return static_cast<int>(mChannelIO.size()); }
  // The idx-th configuration; false outside the list.
  bool GetChannelIO(int idx, int* pNIn, int* pNOut) const;
  // True when a configuration matches both counts; -1 (not set) matches any.
  bool LegalIO(int nIn, int nOut) const;
  // Marks channels idx .. idx+n-1 connected or not (clipped to the channels).
  void SetInputChannelConnections(int idx, int n, bool connected);
  void SetOutputChannelConnections(int idx, int n, bool connected);
  bool IsInChannelConnected(int chIdx) const;
  bool IsOutChannelConnected(int chIdx) const;
  int NInChansConnected() const;
  int NOutChansConnected() const;

  // ---- Description ----
  const char* GetEffectName() const { return mEffectName; }
  const char* GetProductName() const { return mProductName; }
  const char* GetMfrName() const { return mMfrName; }
  int GetEffectVersion() const { return mVersion; }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  bool DoesMIDI() const { return mDoesMIDI; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool IsInst() const { return mIsInst; }

  IGraphics* GetGUI() { return mGraphics; }

protected:
  IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
            const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency,
            bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst);

  // True when the chunk holds NParams() finite doubles from startPos: what
  // UnserializeParams accepts.
  bool ParamsChunkIsValid(const ByteChunk& chunk, int startPos) const;

  // Deletes the attached editor (if any) and forgets it.
  void DeleteGraphics();

  WDL_Mutex mMutex;  // the re-entrant instance lock

  EHost mHost = kHostUninit;  // host as identified by the format class

private:
  // The framework's default block: each output channel copies its input.
  template <typename Sample>
  void PassThrough(Sample** inputs, Sample** outputs, int nFrames) const;

  char mEffectName[kMaxEffectNameLen];   // effect name, truncated
  char mProductName[kMaxEffectNameLen];  // product name, truncated
  char mMfrName[kMaxEffectNameLen];      // maker name, truncated
  int mVersion;                          // 0xMMMMmmbb
  int mUniqueID;                         // subtype code
  int mMfrID;                            // manufacturer code
  int mLatency;                          // latency in samples
  bool mDoesMIDI;                        // takes MIDI
  bool mStateChunks;                     // state as one opaque chunk
  bool mIsInst;                          // instrument

  double mSampleRate = kDefaultSampleRate;  // current rate in Hz
  int mBlockSize = kDefaultBlockSize;       // most frames in one block

  std::vector<IParam> mParams;             // parameters by index
  std::vector<IPreset> mPresets;           // preset slots
  int mCurrentPresetIdx = 0;               // preset last selected

  std::vector<ChannelIO> mChannelIO;       // configurations in text order
  std::vector<bool> mInChannelConnected;   // per input channel: host connected it
  std::vector<bool> mOutChannelConnected;  // per output channel: host connected it

  IGraphics* mGraphics = nullptr;          // attached editor, owned
};
