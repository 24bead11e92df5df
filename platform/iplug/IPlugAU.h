#pragma once
// The Audio Unit (version 2) side of a plug-in: the component dispatcher and
// the view dispatcher that a plug-in's exported entry points hand every
// request to, the properties, parameters, render path and saved state.
//
// Every request but open and close runs under the instance lock. No exception
// leaves either dispatcher: a failure is answered with a result code.

#include <cstdint>
#include <vector>

#include "platform/audiounit/AUTypes.h"
#include "platform/audiounit/ComponentCall.h"
#include "platform/iplug/IPlugBase.h"
#include "platform/wdl/WDL_HeapBuf.h"
#include "platform/wdl/WDL_String.h"

// Process-wide hooks through which the editor library serves the view
// requests. A null member keeps the built-in behaviour.
struct IPlugAUEditorHooks {
  // Path of the installed bundle whose identifier is bundleID; false when
  // none is found. Built in: the bundle holding this module, when its
  // Info.plist declares that identifier.
  bool (*locateBundle)(const char* bundleID, WDL_String* outPath) = nullptr;
  // Closes the editor's open view (view component close). Built in: nothing.
  void (*closeEditor)(IGraphics* editor) = nullptr;
};

class IPlugAU : public IPlugBase {
public:
  // Also sizes the render buffers for the default block size; throws
  // std::bad_alloc when they get no memory.
  IPlugAU(IPlugInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
          const char* effectName, const char* productName, const char* mfrName,
          int vendorVersion, int uniqueID, int mfrID, int latency,
          bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int plugScChans);
  ~IPlugAU() override;

  // The component dispatcher: pPlug is the instance storage (unused by open).
  static ComponentResult IPlugAUEntry(ComponentParameters* params, void* pPlug);
  // The view component dispatcher: pView is the view record.
  static ComponentResult IPlugAUCarbonViewEntry(ComponentParameters* params, void* pView);

  static void SetEditorHooks(const IPlugAUEditorHooks& hooks);

  bool IsRenderingOffline() override { return mIsOffline; }
  // Post parameter events (value change 0, begin 1, end 2) for this
  // instance, global scope, element 0, through AUEventListenerNotify.
  void BeginInformHostOfParamChange(int idx) override;
  void InformHostOfParamChange(int idx, double normalizedValue) override;
  void EndInformHostOfParamChange(int idx) override;

  const IPlugInstanceInfo& GetInstanceInfo() const { return mInstanceInfo; }
  ComponentInstance GetComponentInstance() const { return mCI; }
  bool IsInitialized() const { return mInitialized; }
  bool IsBypassed() const { return mBypassed; }

private:
  // Where the input of element 0 comes from.
  struct InputSource {
    AURenderCallbackStruct callback{nullptr, nullptr};  // render callback, or none
    AudioUnitConnection connection{nullptr, 0, 0};      // upstream unit, or none
  };
  struct PropertyListener {
    AudioUnitPropertyID propID;
    AudioUnitPropertyListenerProc proc;
    void* userData;
  };
  struct RenderNotify {
    AURenderCallback proc;
    void* refCon;
  };

  static IPlugAUEditorHooks& EditorHooks();
  // Path of the bundle with that identifier, through the hook or built in.
  static bool LocateBundle(const char* bundleID, WDL_String* outPath);

  // The open request's work once the instance's bundle is noted: makes the
  // plug-in and stores it in the instance.
  static ComponentResult OpenInstance(ComponentInstance ci);
  ComponentResult Dispatch(ComponentParameters* params);
  // Setting the input connection: refused (invalid property value) when the
  // source's chain of input connections leads back to this unit; otherwise
  // dispatched as any other request.
  ComponentResult DispatchInputConnection(ComponentParameters* params);

  // Property requests. pData null asks only for size and writability.
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                       uint32_t* pDataSize, bool* pWritable, void* pData);
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                       uint32_t dataSize, const void* pData);
  void NotifyPropertyListeners(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);

  // The parameter that a host id (or the element of a parameter property)
  // names; null when there is none.
  IParam* ParamForId(uint32_t id) { return id <= INT32_MAX ? GetParam(static_cast<int>(id)) : nullptr; }

  OSStatus GetParamProc(AudioUnitParameterID id, AudioUnitParameterValue* pValue);
  OSStatus SetParamProc(AudioUnitParameterID id, AudioUnitParameterValue value);

  OSStatus DoInitialize();
  OSStatus DoUninitialize();
  void DoReset();

  OSStatus GetClassInfo(void* pData);
  OSStatus SetClassInfo(const void* pData);
  OSStatus SetStreamFormat(AudioUnitScope scope, const AudioStreamBasicDescription& format);

  OSStatus RenderProc(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                      uint32_t inOutputBusNumber, uint32_t inNumberFrames, AudioBufferList* ioData);
  OSStatus PullInput(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                     uint32_t nFrames);
  // Sizes every render buffer for maxFrames frames; false (sizes kept) on failure.
  bool AllocateBuffers(int maxFrames);
  int InputFormatChannels() const { return mInFormatChannels > 0 ? mInFormatChannels : NInChannels(); }
  int OutputFormatChannels() const { return mOutFormatChannels > 0 ? mOutFormatChannels : NOutChannels(); }
  void PostParamEvent(AudioUnitEventType type, int idx);
  bool HasInputSource() const { return mInput.callback.inputProc || mInput.connection.sourceAudioUnit; }
  // Marks input channels 0 .. InputFormatChannels()-1 connected while element
  // 0 has a source, and none otherwise.
  void UpdateInputConnections();
  void DisconnectInputs();

  IPlugInstanceInfo mInstanceInfo;   // bundle identifier and view-factory class
  ComponentInstance mCI = nullptr;   // the component instance, set at open

  bool mInitialized = false;  // between Initialize and Uninitialize
  bool mBypassed = false;     // host set the bypass state
  bool mIsOffline = false;    // host renders offline

  int mInFormatChannels = -1;   // input stream channels; -1 until the host sets a format
  int mOutFormatChannels = -1;  // output stream channels; -1 until the host sets a format

  InputSource mInput;                              // input element 0
  std::vector<PropertyListener> mPropertyListeners;
  std::vector<RenderNotify> mRenderNotify;

  // Render buffers, sized for mBufferFrames frames; allocated outside the render path.
  int mBufferFrames = 0;
  WDL_HeapBuf mInFloat;    // pulled input, one run of mBufferFrames floats per input channel
  WDL_HeapBuf mOutFloat;   // output for host buffers without memory, per output channel
  WDL_HeapBuf mInDouble;   // 64-bit input handed to the plug-in
  WDL_HeapBuf mOutDouble;  // 64-bit output from the plug-in
  std::vector<double*> mInPtrs;   // NInChannels() pointers into mInDouble
  std::vector<double*> mOutPtrs;  // NOutChannels() pointers into mOutDouble
  AudioBufferList mPulled{};      // the input buffers of the last pull

  // Input is pulled once per time stamp.
  bool mPulledValid = false;     // mPulled holds the input for the stamp below
  double mPulledSampleTime = 0;  // sample time of the last pull
  uint32_t mPulledFrames = 0;    // frames of the last pull
};

IPlugAU* MakePlug();  // defined by each plug-in
