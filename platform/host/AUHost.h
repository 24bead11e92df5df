#pragma once
// A host for one Audio Unit effect instance: opens it through the bundle's
// dispatcher, configures it, renders planar 32-bit buffers through it, saves
// and restores its state and passes its parameter events on.
//
// No member throws. Every request returns a HostStatus: the unit's result
// code (noErr on success) and, on failure, a message naming the request.
// An AUHost is used from one thread at a time, apart from the unit's own
// requests, which the unit serialises.

#include <functional>
#include <memory>
#include <string>

#include <plist/plist.h>

#include "platform/audiounit/AUTypes.h"
#include "platform/audiounit/ComponentServices.h"
#include "platform/host/ComponentBundle.h"

struct HostStatus {
  OSStatus code = noErr;  // the unit's (or this host's) result code
  std::string message;    // what failed; empty on success
  bool ok() const { return code == noErr; }
  explicit operator bool() const { return ok(); }
};

// Owning holder of a property-list node.
struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

class AUHost {
public:
  // One event the unit posted (value change 0, begin gesture 1, end gesture 2).
  struct ParameterEvent {
    AudioUnitEventType type;         // kAudioUnitEvent_*
    AudioUnitParameterID parameter;  // parameter id
    AudioUnitScope scope;            // scope of the parameter
    AudioUnitElement element;        // element of the parameter
  };
  using ParameterListener = std::function<void(const ParameterEvent&)>;

  // Opens one instance of the bundle's component, handing the bundle over in
  // the instance record (its root through the bundle's descriptor and its
  // identifier), so that the component does not look for it or read its
  // Info.plist again. Null on failure, with the reason in *status (the open
  // request's code, or badComponentInstance).
  static std::unique_ptr<AUHost> Open(std::shared_ptr<const ComponentBundle> bundle, HostStatus* status);

  ~AUHost();  // closes the instance
  AUHost(const AUHost&) = delete;
  AUHost& operator=(const AUHost&) = delete;

  AudioUnit Unit() const { return mRecord.get(); }  // for the AudioUnit* request functions
  const ComponentRegistration& Registration() const { return mBundle->Registration(); }
  const ComponentBundle& Bundle() const { return *mBundle; }  // the bundle the instance came from

  // ---- Properties ----
  HostStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         uint32_t* ioSize);
  HostStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         uint32_t size);
  template <class T>
  HostStatus Get(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T* out) {
    uint32_t size = sizeof(T);
    return GetProperty(id, scope, element, out, &size);
  }
  template <class T>
  HostStatus Set(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const T& value) {
    return SetProperty(id, scope, element, &value, sizeof(T));
  }

  HostStatus SetSampleRate(double rate);                     // property 2, global scope
  HostStatus SetMaximumFramesPerSlice(uint32_t frames);      // property 14
  // Canonical 32-bit float format with `channels` channels on the input or output scope.
  HostStatus SetStreamFormat(AudioUnitScope scope, uint32_t channels, double rate);
  HostStatus SetChannels(uint32_t nIn, uint32_t nOut, double rate);  // both stream formats
  HostStatus SetBypass(bool bypass);                          // property 21
  HostStatus SetOfflineRender(bool offline);                  // property 37

  // ---- Requests ----
  HostStatus Initialize();
  HostStatus Uninitialize();
  HostStatus Reset();
  int32_t Version();  // the version request's answer

  HostStatus GetParameter(AudioUnitParameterID id, AudioUnitParameterValue* out);
  HostStatus SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);

  // Renders nFrames through the unit: the unit pulls the planar input through
  // this host's render callback and writes nOut planar output channels. The
  // sample time advances by nFrames per call. Input and output may alias. A
  // null input channel reads as silence; a null output channel is refused
  // unless nFrames is 0.
  HostStatus Render(const float* const* inputs, uint32_t nIn, float* const* outputs, uint32_t nOut, uint32_t nFrames);
  // Installs (true) or removes (false) this host's render callback as the
  // unit's input; it is installed when the instance is opened.
  HostStatus ConnectInput(bool connected);

  // ---- Saved state ----
  HostStatus SaveState(PlistHandle* out);                 // class-info dictionary
  HostStatus RestoreState(plist_t state);                 // the dictionary is not taken over
  HostStatus SaveStateFile(const std::string& path);      // XML property list (.aupreset)
  HostStatus RestoreStateFile(const std::string& path);

  // ---- Events ----
  // Receives each parameter event the unit posts, on the thread that caused it.
  void SetParameterListener(ParameterListener listener) { mListener = std::move(listener); }

  // ---- View component ----
  // Opens the bundle's view component, asks it to create its view for this
  // unit (no window), closes it again. *outControl receives the control.
  HostStatus CreateCarbonView(ControlRef* outControl);

private:
  AUHost(std::shared_ptr<const ComponentBundle> bundle);

  static void EventThunk(void* context, const AudioUnitEvent* event);
  static OSStatus InputThunk(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts,
                             uint32_t bus, uint32_t nFrames, AudioBufferList* ioData);
  HostStatus Check(OSStatus code, const char* what) const;

  std::shared_ptr<const ComponentBundle> mBundle;    // keeps the library loaded
  std::unique_ptr<ComponentInstanceRecord> mRecord;  // the instance
  bool mOpen = false;                                // open request succeeded
  ParameterListener mListener;                       // receives parameter events
  const float* const* mPendingInputs = nullptr;      // input of the render in progress
  uint32_t mPendingInputCount = 0;                   // channels at mPendingInputs
  double mSampleTime = 0.0;                          // time stamp of the next render
};
