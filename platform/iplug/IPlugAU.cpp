// IPlugAU: construction, the two dispatchers, the lifecycle requests,
// parameters and the events posted to the host.

#include "platform/iplug/IPlugAU.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/audiounit/AudioUnitCalls.h"
#include "platform/audiounit/ComponentServices.h"
#include "platform/audiounit/Immortal.h"
#include "platform/graphics/IGraphics.h"

namespace {

// Instances of this module that are open, so that the view dispatcher only
// ever treats the storage of one of them as a plug-in. Neither object is ever
// destroyed: a host may close its last instance from the exit handlers, after
// function-local statics made later than its holder are gone.
std::mutex& LiveMutex() {
  static Immortal<std::mutex> m;
  return m.Get();
}
std::set<const void*>& LiveInstances() {
  static Immortal<std::set<const void*>> live;
  return live.Get();
}
bool IsLive(const void* plug) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return LiveInstances().count(plug) != 0;
}

// Serialises the input connection requests of this module's instances, so
// that two requests cannot each pass the cycle test and together close a
// cycle. Re-entrant: a property listener may connect another unit. Never
// destroyed, like the registry above.
std::recursive_mutex& ConnectionMutex() {
  static Immortal<std::recursive_mutex> m;
  return m.Get();
}

// A request that sets the input connection of element 0.
bool IsInputConnectionRequest(const ComponentParameters* p) {
  return p->what == kAudioUnitSetPropertySelect &&
         GetComponentParam<AudioUnitPropertyID>(p, 0) == kAudioUnitProperty_MakeConnection &&
         GetComponentParam<AudioUnitScope>(p, 1) == kAudioUnitScope_Input &&
         GetComponentParam<AudioUnitElement>(p, 2) == 0;
}

// True when `unit` pulling from `source` would close a cycle: following the
// input connections upstream from source reaches unit, or a unit already
// passed. Each upstream unit is asked for its connection through its own
// dispatcher; a unit that does not answer ends the chain.
bool ClosesCycle(AudioUnit unit, AudioUnit source) {
  std::vector<AudioUnit> passed;
  for (AudioUnit u = source; u; ) {
    if (u == unit || std::find(passed.begin(), passed.end(), u) != passed.end()) return true;
    passed.push_back(u);
    AudioUnitConnection upstream{nullptr, 0, 0};
    uint32_t size = sizeof upstream;
    if (AudioUnitGetProperty(u, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, &upstream, &size) !=
            noErr ||
        size != sizeof upstream)
      return false;
    u = upstream.sourceAudioUnit;
  }
  return false;
}

// Arguments each request needs, or -1 for a selector the dispatcher does not know.
int RequiredParams(int16_t what) {
  switch (what) {
    case kComponentOpenSelect: return 1;
    case kComponentCloseSelect: return 1;
    case kComponentCanDoSelect: return 1;
    case kComponentVersionSelect: return 0;
    case kAudioUnitInitializeSelect: return 0;
    case kAudioUnitUninitializeSelect: return 0;
    case kAudioUnitGetPropertyInfoSelect: return 5;
    case kAudioUnitGetPropertySelect: return 5;
    case kAudioUnitSetPropertySelect: return 5;
    case kAudioUnitGetParameterSelect: return 4;
    case kAudioUnitSetParameterSelect: return 5;
    case kAudioUnitResetSelect: return 2;
    case kAudioUnitAddPropertyListenerSelect: return 3;
    case kAudioUnitRemovePropertyListenerSelect: return 2;
    case kAudioUnitRemovePropertyListenerWithUserDataSelect: return 3;
    case kAudioUnitRenderSelect: return 5;
    case kAudioUnitAddRenderNotifySelect: return 2;
    case kAudioUnitRemoveRenderNotifySelect: return 2;
    case kAudioUnitScheduleParametersSelect: return 2;
    case kMusicDeviceMIDIEventSelect: return 4;
    case kMusicDeviceSysExSelect: return 2;
    case kMusicDeviceStartNoteSelect: return 5;
    case kMusicDeviceStopNoteSelect: return 3;
    default: return -1;
  }
}

// The view component's per-instance record.
struct CarbonViewRecord {
  ComponentInstance viewCI;  // the view component's own instance
  IPlugAU* plug;             // the plug-in whose editor it shows, once known; not owned
};

}  // namespace

IPlugAUEditorHooks& IPlugAU::EditorHooks() {
  static IPlugAUEditorHooks hooks;
  return hooks;
}

void IPlugAU::SetEditorHooks(const IPlugAUEditorHooks& hooks) { EditorHooks() = hooks; }

IPlugAU::IPlugAU(IPlugInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
                 const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
                 int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                 int /*plugScChans: no side-chain element is built*/)
    : IPlugBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
                latency, plugDoesMidi, plugDoesChunks, plugIsInst),
      mInstanceInfo(instanceInfo),
      mInPtrs(static_cast<size_t>(NInChannels()), nullptr),
      mOutPtrs(static_cast<size_t>(NOutChannels()), nullptr) {
  // The render buffers exist from here on: a render request may come before
  // Initialize, and the render path allocates nothing.
  if (!AllocateBuffers(GetBlockSize())) throw std::bad_alloc();
}

IPlugAU::~IPlugAU() = default;

// ---- Component dispatcher ----

ComponentResult IPlugAU::IPlugAUEntry(ComponentParameters* params, void* pPlug) {
  if (!params) return kAudio_ParamError;
  const int need = RequiredParams(params->what);
  if (need < 0) return badComponentSelector;
  if (params->paramCount < need) return kAudio_ParamError;

  if (params->what == kComponentOpenSelect) {
    ComponentInstance ci = GetComponentParam<ComponentInstance>(params, 0);
    if (!ci) return badComponentInstance;
    // The bundle the host loaded this module from is known before the
    // plug-in is made: its constructor loads the editor's bitmaps from it.
    if (const OSStatus noted = NoteInstanceBundle(ci); noted != noErr) return noted;
    const ComponentResult opened = OpenInstance(ci);
    if (opened != noErr) ForgetInstanceBundle(ci);
    return opened;
  }

  auto* plug = static_cast<IPlugAU*>(pPlug);
  if (!plug) return badComponentInstance;

  if (params->what == kComponentCloseSelect) {
    {
      std::lock_guard<std::mutex> lock(LiveMutex());
      LiveInstances().erase(plug);
    }
    ComponentInstance ci = plug->mCI;
    SetComponentInstanceStorage(ci, nullptr);
    plug->DisconnectInputs();
    delete plug;
    ForgetInstanceBundle(ci);
    return noErr;
  }

  try {
    if (IsInputConnectionRequest(params)) return plug->DispatchInputConnection(params);
    WDL_MutexLock lock(&plug->mMutex);
    return plug->Dispatch(params);
  } catch (const std::bad_alloc&) {
    return kAudio_MemFullError;
  } catch (...) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
}

// Makes the plug-in for the instance being opened and stores it there.
ComponentResult IPlugAU::OpenInstance(ComponentInstance ci) {
  IPlugAU* plug = nullptr;
  try {
    plug = MakePlug();
  } catch (const std::bad_alloc&) {
    return kAudio_MemFullError;
  } catch (...) {
    return kAudioUnitErr_FailedInitialization;
  }
  if (!plug) return kAudioUnitErr_FailedInitialization;
  try {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveInstances().insert(plug);
  } catch (...) {
    delete plug;
    return kAudio_MemFullError;
  }
  plug->mHost = kHostUnknown;
  plug->OnHostIdentified();
  plug->PruneUninitializedPresets();
  plug->mCI = ci;
  SetComponentInstanceStorage(ci, plug);
  return noErr;
}

// The cycle test asks the upstream units for their connections before this
// instance's lock is taken: a render of a unit further down holds that unit's
// lock while it waits for this one, and the test may have to ask that unit.
ComponentResult IPlugAU::DispatchInputConnection(ComponentParameters* p) {
  std::lock_guard<std::recursive_mutex> connecting(ConnectionMutex());
  const auto* data = GetComponentParam<const void*>(p, 3);
  if (data && GetComponentParam<uint32_t>(p, 4) >= sizeof(AudioUnitConnection)) {
    AudioUnitConnection conn;
    std::memcpy(&conn, data, sizeof conn);
    if (conn.sourceAudioUnit && ClosesCycle(mCI, conn.sourceAudioUnit)) return kAudioUnitErr_InvalidPropertyValue;
  }
  WDL_MutexLock lock(&mMutex);
  return Dispatch(p);
}

ComponentResult IPlugAU::Dispatch(ComponentParameters* p) {
  switch (p->what) {
    case kComponentCanDoSelect:
      return RequiredParams(GetComponentParam<int16_t>(p, 0)) >= 0 ? 1 : 0;
    case kComponentVersionSelect:
      return GetEffectVersion();
    case kAudioUnitInitializeSelect:
      return DoInitialize();
    case kAudioUnitUninitializeSelect:
      return DoUninitialize();
    case kAudioUnitResetSelect:
      DoReset();
      return noErr;

    case kAudioUnitGetPropertyInfoSelect: {
      auto* outSize = GetComponentParam<uint32_t*>(p, 3);
      auto* outWritable = GetComponentParam<uint8_t*>(p, 4);
      uint32_t size = 0;
      bool writable = false;
      const OSStatus r = GetProperty(GetComponentParam<AudioUnitPropertyID>(p, 0),
                                     GetComponentParam<AudioUnitScope>(p, 1),
                                     GetComponentParam<AudioUnitElement>(p, 2), &size, &writable, nullptr);
      if (r != noErr) return r;
      if (outSize) *outSize = size;
      if (outWritable) *outWritable = writable ? 1 : 0;
      return noErr;
    }
    case kAudioUnitGetPropertySelect: {
      const auto id = GetComponentParam<AudioUnitPropertyID>(p, 0);
      const auto scope = GetComponentParam<AudioUnitScope>(p, 1);
      const auto element = GetComponentParam<AudioUnitElement>(p, 2);
      void* data = GetComponentParam<void*>(p, 3);
      auto* ioSize = GetComponentParam<uint32_t*>(p, 4);
      if (!ioSize) return kAudio_ParamError;
      uint32_t size = 0;
      bool writable = false;
      OSStatus r = GetProperty(id, scope, element, &size, &writable, nullptr);
      if (r != noErr) return r;
      if (!data) {  // asks for the size only
        *ioSize = size;
        return noErr;
      }
      if (*ioSize < size) return kAudio_ParamError;
      r = GetProperty(id, scope, element, &size, &writable, data);
      if (r == noErr) *ioSize = size;
      return r;
    }
    case kAudioUnitSetPropertySelect: {
      const auto id = GetComponentParam<AudioUnitPropertyID>(p, 0);
      const auto scope = GetComponentParam<AudioUnitScope>(p, 1);
      const auto element = GetComponentParam<AudioUnitElement>(p, 2);
      const OSStatus r = SetProperty(id, scope, element, GetComponentParam<uint32_t>(p, 4),
                                     GetComponentParam<const void*>(p, 3));
      if (r == noErr) NotifyPropertyListeners(id, scope, element);
      return r;
    }

    case kAudioUnitGetParameterSelect:
      return GetParamProc(GetComponentParam<AudioUnitParameterID>(p, 0),
                          GetComponentParam<AudioUnitParameterValue*>(p, 3));
    case kAudioUnitSetParameterSelect:
      return SetParamProc(GetComponentParam<AudioUnitParameterID>(p, 0),
                          GetComponentParam<AudioUnitParameterValue>(p, 3));
    case kAudioUnitScheduleParametersSelect: {
      const auto* events = GetComponentParam<const AudioUnitParameterEvent*>(p, 0);
      const auto n = GetComponentParam<uint32_t>(p, 1);
      if (!events && n > 0) return kAudio_ParamError;
      // Every event takes effect at once: an immediate one with its value,
      // a ramp with its end value. The first failure is reported.
      OSStatus first = noErr;
      for (uint32_t i = 0; i < n; ++i) {
        const AudioUnitParameterEvent& e = events[i];
        const AudioUnitParameterValue v =
            e.eventType == kParameterEvent_Ramped ? e.eventValues.ramp.endValue : e.eventValues.immediate.value;
        const OSStatus r = SetParamProc(e.parameter, v);
        if (first == noErr) first = r;
      }
      return first;
    }

    case kAudioUnitAddPropertyListenerSelect: {
      const auto proc = GetComponentParam<AudioUnitPropertyListenerProc>(p, 1);
      if (!proc) return kAudio_ParamError;
      mPropertyListeners.push_back({GetComponentParam<AudioUnitPropertyID>(p, 0), proc, GetComponentParam<void*>(p, 2)});
      return noErr;
    }
    case kAudioUnitRemovePropertyListenerSelect:
    case kAudioUnitRemovePropertyListenerWithUserDataSelect: {
      const auto id = GetComponentParam<AudioUnitPropertyID>(p, 0);
      const auto proc = GetComponentParam<AudioUnitPropertyListenerProc>(p, 1);
      const bool matchUser = p->what == kAudioUnitRemovePropertyListenerWithUserDataSelect;
      void* user = matchUser ? GetComponentParam<void*>(p, 2) : nullptr;
      std::erase_if(mPropertyListeners, [&](const PropertyListener& l) {
        return l.propID == id && l.proc == proc && (!matchUser || l.userData == user);
      });
      return noErr;
    }

    case kAudioUnitAddRenderNotifySelect: {
      const auto proc = GetComponentParam<AURenderCallback>(p, 0);
      if (!proc) return kAudio_ParamError;
      mRenderNotify.push_back({proc, GetComponentParam<void*>(p, 1)});
      return noErr;
    }
    case kAudioUnitRemoveRenderNotifySelect: {
      const auto proc = GetComponentParam<AURenderCallback>(p, 0);
      void* refCon = GetComponentParam<void*>(p, 1);
      std::erase_if(mRenderNotify, [&](const RenderNotify& n) { return n.proc == proc && n.refCon == refCon; });
      return noErr;
    }

    case kAudioUnitRenderSelect:
      return RenderProc(GetComponentParam<AudioUnitRenderActionFlags*>(p, 0),
                        GetComponentParam<const AudioTimeStamp*>(p, 1), GetComponentParam<uint32_t>(p, 2),
                        GetComponentParam<uint32_t>(p, 3), GetComponentParam<AudioBufferList*>(p, 4));

    // Music-device requests reach the plug-in's MIDI hooks and are accepted.
    case kMusicDeviceMIDIEventSelect: {
      IMidiMsg msg;
      msg.mStatus = static_cast<uint8_t>(GetComponentParam<uint32_t>(p, 0));
      msg.mData1 = static_cast<uint8_t>(GetComponentParam<uint32_t>(p, 1));
      msg.mData2 = static_cast<uint8_t>(GetComponentParam<uint32_t>(p, 2));
      msg.mOffset = static_cast<int>(GetComponentParam<uint32_t>(p, 3));
      ProcessMidiMsg(&msg);
      return noErr;
    }
    case kMusicDeviceSysExSelect: {
      ISysEx sysex;
      sysex.mData = GetComponentParam<const uint8_t*>(p, 0);
      sysex.mSize = static_cast<int>(GetComponentParam<uint32_t>(p, 1));
      ProcessSysEx(&sysex);
      return noErr;
    }
    case kMusicDeviceStartNoteSelect: {
      if (auto* noteID = GetComponentParam<NoteInstanceID*>(p, 2)) *noteID = 0;
      return noErr;
    }
    case kMusicDeviceStopNoteSelect:
      return noErr;

    default:
      return badComponentSelector;
  }
}

// ---- View dispatcher ----

ComponentResult IPlugAU::IPlugAUCarbonViewEntry(ComponentParameters* params, void* pView) {
  if (!params) return kAudio_ParamError;
  auto* view = static_cast<CarbonViewRecord*>(pView);
  switch (params->what) {
    case kComponentOpenSelect: {
      if (params->paramCount < 1) return kAudio_ParamError;
      ComponentInstance ci = GetComponentParam<ComponentInstance>(params, 0);
      if (!ci) return badComponentInstance;
      auto* rec = new (std::nothrow) CarbonViewRecord{ci, nullptr};
      if (!rec) return kAudio_MemFullError;
      SetComponentInstanceStorage(ci, rec);
      return noErr;
    }
    case kAudioUnitCarbonViewCreateSelect: {
      if (!view) return badComponentInstance;
      if (params->paramCount < 6) return kAudio_ParamError;
      auto* plug = static_cast<IPlugAU*>(GetComponentInstanceStorage(GetComponentParam<AudioUnit>(params, 0)));
      if (!plug || !IsLive(plug)) plug = nullptr;
      view->plug = plug;
      if (!plug || !plug->GetGUI()) return badComponentSelector;
      // The editor has no Carbon form: no control is made.
      if (auto* outControl = GetComponentParam<ControlRef*>(params, 5)) *outControl = nullptr;
      return noErr;
    }
    case kComponentCloseSelect: {
      if (!view) return badComponentInstance;
      IPlugAU* plug = view->plug;
      if (plug && IsLive(plug) && plug->GetGUI() && EditorHooks().closeEditor) EditorHooks().closeEditor(plug->GetGUI());
      SetComponentInstanceStorage(view->viewCI, nullptr);
      delete view;
      return noErr;
    }
    default:
      return badComponentSelector;
  }
}

// ---- Lifecycle ----

OSStatus IPlugAU::DoInitialize() {
  if (!LegalIO(mInFormatChannels, mOutFormatChannels)) return kAudioUnitErr_FormatNotSupported;
  UpdateInputConnections();
  SetOutputChannelConnections(0, NOutChannels(), false);
  SetOutputChannelConnections(0, OutputFormatChannels(), true);
  OnParamReset();
  OnActivate(true);
  mInitialized = true;
  mPulledValid = false;
  return noErr;
}

OSStatus IPlugAU::DoUninitialize() {
  if (mInitialized) OnActivate(false);
  mInitialized = false;
  mPulledValid = false;
  return noErr;
}

void IPlugAU::DoReset() {
  mPulledValid = false;
  Reset();
}

void IPlugAU::UpdateInputConnections() {
  SetInputChannelConnections(0, NInChannels(), false);
  if (HasInputSource()) SetInputChannelConnections(0, InputFormatChannels(), true);
}

void IPlugAU::DisconnectInputs() {
  mInput = InputSource{};
  UpdateInputConnections();
}

// ---- Parameters ----

OSStatus IPlugAU::GetParamProc(AudioUnitParameterID id, AudioUnitParameterValue* pValue) {
  const IParam* param = ParamForId(id);
  if (!param) return kAudioUnitErr_InvalidParameter;
  if (!pValue) return kAudio_ParamError;
  *pValue = static_cast<AudioUnitParameterValue>(param->Value());
  return noErr;
}

// Stores the value clamped to the range (not stepped), hands the editor its
// normalised position, then calls OnParamChange. A value that is not finite
// is refused and the old value stays.
OSStatus IPlugAU::SetParamProc(AudioUnitParameterID id, AudioUnitParameterValue value) {
  IParam* param = ParamForId(id);
  if (!param) return kAudioUnitErr_InvalidParameter;
  if (!param->Set(static_cast<double>(value))) return kAudioUnitErr_InvalidParameterValue;
  const int idx = static_cast<int>(id);
  if (IGraphics* gui = GetGUI()) gui->SetParameterFromPlug(idx, param->GetNormalized(), true);
  OnParamChange(idx);
  return noErr;
}

// ---- Events ----

void IPlugAU::PostParamEvent(AudioUnitEventType type, int idx) {
  if (!mCI || idx < 0) return;
  AudioUnitEvent e{};
  e.mEventType = type;
  e.mArgument.mParameter.mAudioUnit = mCI;
  e.mArgument.mParameter.mParameterID = static_cast<AudioUnitParameterID>(idx);
  e.mArgument.mParameter.mScope = kAudioUnitScope_Global;
  e.mArgument.mParameter.mElement = 0;
  AUEventListenerNotify(nullptr, nullptr, &e);
}

void IPlugAU::BeginInformHostOfParamChange(int idx) {
  PostParamEvent(kAudioUnitEvent_BeginParameterChangeGesture, idx);
}

void IPlugAU::InformHostOfParamChange(int idx, double normalizedValue) {
  (void)normalizedValue;  // the host reads the value itself
  PostParamEvent(kAudioUnitEvent_ParameterValueChange, idx);
}

void IPlugAU::EndInformHostOfParamChange(int idx) { PostParamEvent(kAudioUnitEvent_EndParameterChangeGesture, idx); }

void IPlugAU::NotifyPropertyListeners(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element) {
  // By index: a listener may add or remove listeners.
  for (size_t i = 0; i < mPropertyListeners.size(); ++i) {
    const PropertyListener l = mPropertyListeners[i];
    if (l.propID == id) l.proc(l.userData, mCI, id, scope, element);
  }
}
