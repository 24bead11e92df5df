/*
 * Drives one Audio Unit instance through its bundle's entry procedure. Open fills the instance
 * record, opens the component and installs InputThunk as the unit's input. The property, parameter
 * and request wrappers turn result codes into HostStatus messages. Render publishes the caller's
 * input in mPendingInputs only while AudioUnitRender runs, so InputThunk can copy it into the
 * buffers the unit pulls. State travels as class-info property lists, optionally through files,
 * and EventThunk passes parameter events to the listener.
 */
#include "platform/host/AUHost.h"

#include <cstring>

#include "platform/audiounit/AudioUnitCalls.h"
#include "platform/state/ClassInfo.h"

namespace {

// Suffix for failure messages: code -50 gives " (result -50)".
std::string CodeText(OSStatus code) { return " (result " + std::to_string(code) + ")"; }

}  // namespace

AUHost::AUHost(std::shared_ptr<const ComponentBundle> bundle) : mBundle(std::move(bundle)) {}

std::unique_ptr<AUHost> AUHost::Open(std::shared_ptr<const ComponentBundle> bundle, HostStatus* status) {
  // Lets callers pass a null status and still go through every step.
  HostStatus scratch;
  if (!status) status = &scratch;
  if (!bundle || !bundle->Entry()) {
    *status = {badComponentInstance, "no component bundle"};
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<AUHost> host(new AUHost(std::move(bundle)));
  host->mRecord = std::make_unique<ComponentInstanceRecord>();
  ComponentInstanceRecord& rec = *host->mRecord;
  rec.entry = host->mBundle->Entry();
  rec.storage = nullptr;
  rec.description = host->mBundle->Registration().description;
  // EventThunk gets the host back through this context; the host lives on the heap, so its address
  // holds for the whole instance.
  rec.services.context = host.get();
  rec.services.eventNotify = &AUHost::EventThunk;
  // Both pointers point into strings of mBundle, which the host keeps alive for as long as the
  // record exists.
  rec.bundle.root = host->mBundle->Root().c_str();
  rec.bundle.identifier = host->mBundle->Registration().bundleIdentifier.c_str();

  // Unit() is the record's own address, so the component sees the fields filled above.
  const ComponentResult r = CallComponentOpen(host->Unit());
  if (r != noErr) {
    *status = {r, "the component refused to open" + CodeText(r)};
    return nullptr;
  }
  // Set before ConnectInput: if connecting fails, returning null destroys the host and the
  // destructor still closes the component.
  host->mOpen = true;
  *status = host->ConnectInput(true);
  if (!status->ok()) return nullptr;
  return host;
}

AUHost::~AUHost() {
  if (mOpen) CallComponentClose(Unit());
}

// Builds messages like "Initialize failed (result -50)"; noErr gives an empty status.
HostStatus AUHost::Check(OSStatus code, const char* what) const {
  if (code == noErr) return {};
  return {code, std::string(what) + " failed" + CodeText(code)};
}

HostStatus AUHost::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                               uint32_t* ioSize) {
  const OSStatus r = AudioUnitGetProperty(Unit(), id, scope, element, data, ioSize);
  if (r == noErr) return {};
  return {r, "getting property " + std::to_string(id) + " failed" + CodeText(r)};
}

HostStatus AUHost::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               const void* data, uint32_t size) {
  const OSStatus r = AudioUnitSetProperty(Unit(), id, scope, element, data, size);
  if (r == noErr) return {};
  return {r, "setting property " + std::to_string(id) + " failed" + CodeText(r)};
}

HostStatus AUHost::SetSampleRate(double rate) {
  return Set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate);
}

HostStatus AUHost::SetMaximumFramesPerSlice(uint32_t frames) {
  return Set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames);
}

HostStatus AUHost::SetStreamFormat(AudioUnitScope scope, uint32_t channels, double rate) {
  return Set(kAudioUnitProperty_StreamFormat, scope, 0, CanonicalStreamFormat(rate, channels));
}

HostStatus AUHost::SetChannels(uint32_t nIn, uint32_t nOut, double rate) {
  HostStatus s = SetStreamFormat(kAudioUnitScope_Input, nIn, rate);
  // The output format is only set when the input succeeded; the first failure is returned.
  if (s) s = SetStreamFormat(kAudioUnitScope_Output, nOut, rate);
  return s;
}

HostStatus AUHost::SetBypass(bool bypass) {
  return Set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, static_cast<uint32_t>(bypass ? 1 : 0));
}

HostStatus AUHost::SetOfflineRender(bool offline) {
  return Set(kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0, static_cast<uint32_t>(offline ? 1 : 0));
}

HostStatus AUHost::Initialize() { return Check(AudioUnitInitialize(Unit()), "Initialize"); }
HostStatus AUHost::Uninitialize() { return Check(AudioUnitUninitialize(Unit()), "Uninitialize"); }
HostStatus AUHost::Reset() { return Check(AudioUnitReset(Unit(), kAudioUnitScope_Global, 0), "Reset"); }
int32_t AUHost::Version() { return CallComponentVersion(Unit()); }

HostStatus AUHost::GetParameter(AudioUnitParameterID id, AudioUnitParameterValue* out) {
  const OSStatus r = AudioUnitGetParameter(Unit(), id, kAudioUnitScope_Global, 0, out);
  if (r == noErr) return {};
  return {r, "getting parameter " + std::to_string(id) + " failed" + CodeText(r)};
}

HostStatus AUHost::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
  const OSStatus r = AudioUnitSetParameter(Unit(), id, kAudioUnitScope_Global, 0, value, 0);
  if (r == noErr) return {};
  return {r, "setting parameter " + std::to_string(id) + " failed" + CodeText(r)};
}

HostStatus AUHost::ConnectInput(bool connected) {
  // Removing the input installs a null procedure with a null refCon.
  const AURenderCallbackStruct cb{connected ? &AUHost::InputThunk : nullptr, connected ? this : nullptr};
  return Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, cb);
}

OSStatus AUHost::InputThunk(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, uint32_t bus,
                            uint32_t nFrames, AudioBufferList* ioData) {
  (void)flags;
  (void)ts;
  (void)bus;
  auto* self = static_cast<AUHost*>(refCon);
  if (!self || !ioData) return kAudio_ParamError;
  // Channels are bounded both by the list and by its fixed capacity; a channel past nIn, or a null
  // one, reads as silence.
  for (uint32_t ch = 0; ch < ioData->mNumberBuffers && ch < kAudioBufferListCapacity; ++ch) {
    AudioBuffer& buf = ioData->mBuffers[ch];
    const float* src = (self->mPendingInputs && ch < self->mPendingInputCount) ? self->mPendingInputs[ch] : nullptr;
    // Each buffer must hold nFrames floats: 256 frames needs at least 1024 bytes.
    if (buf.mDataByteSize < nFrames * sizeof(float) || (nFrames > 0 && !buf.mData)) return kAudio_ParamError;
    if (nFrames == 0) continue;
    // memmove, since the caller's input and output buffers may alias.
    if (src)
      std::memmove(buf.mData, src, nFrames * sizeof(float));
    else
      std::memset(buf.mData, 0, nFrames * sizeof(float));
  }
  return noErr;
}

HostStatus AUHost::Render(const float* const* inputs, uint32_t nIn, float* const* outputs, uint32_t nOut,
                          uint32_t nFrames) {
  // The output list has room for kAudioBufferListCapacity buffers only.
  if (nOut > kAudioBufferListCapacity || (nOut > 0 && !outputs)) return {kAudio_ParamError, "bad output channels"};
  if (nIn > 0 && !inputs) return {kAudio_ParamError, "bad input channels"};
  // Every output channel of a block needs a buffer: the unit's own buffers are copied into them.
  for (uint32_t ch = 0; ch < nOut && nFrames > 0; ++ch)
    if (!outputs[ch]) return {kAudio_ParamError, "output channel " + std::to_string(ch) + " has no buffer"};
  // Each caller channel becomes a mono buffer the unit can write into directly.
  AudioBufferList out{};
  out.mNumberBuffers = nOut;
  for (uint32_t ch = 0; ch < nOut; ++ch) {
    out.mBuffers[ch].mNumberChannels = 1;
    out.mBuffers[ch].mDataByteSize = nFrames * sizeof(float);
    out.mBuffers[ch].mData = outputs[ch];
  }
  // Only the sample time is filled, and the flags say so.
  AudioTimeStamp ts{};
  ts.mSampleTime = mSampleTime;
  ts.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  // The input pointers are visible to InputThunk only during this render call.
  mPendingInputs = inputs;
  mPendingInputCount = nIn;
  const OSStatus r = AudioUnitRender(Unit(), &flags, &ts, 0, nFrames, &out);
  // Cleared whether or not the render succeeded, so a later pull outside Render reads silence.
  mPendingInputs = nullptr;
  mPendingInputCount = 0;
  if (r != noErr) return {r, "Render failed" + CodeText(r)};
  // A unit may answer with its own buffers; copy them into the caller's.
  for (uint32_t ch = 0; ch < nOut && nFrames > 0; ++ch)
    if (out.mBuffers[ch].mData != outputs[ch])
      std::memmove(outputs[ch], out.mBuffers[ch].mData, nFrames * sizeof(float));
  // Advances only after a successful render: two 512-frame blocks make the next stamp 1024.
  mSampleTime += nFrames;
  return {};
}

HostStatus AUHost::SaveState(PlistHandle* out) {
  if (!out) return {kAudio_ParamError, "no place for the state"};
  plist_t state = nullptr;
  // The property hands back a pointer to a new dictionary, so the size is that of a pointer.
  uint32_t size = sizeof(state);
  HostStatus s = GetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
  if (!s) return s;
  // The handle now owns the dictionary and frees it with plist_free.
  out->reset(state);
  return {};
}

HostStatus AUHost::RestoreState(plist_t state) {
  // The address of the pointer is passed; the dictionary stays with the caller.
  return SetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof(state));
}

HostStatus AUHost::SaveStateFile(const std::string& path) {
  PlistHandle state;
  HostStatus s = SaveState(&state);
  if (!s) return s;
  std::string error;
  // A write failure reports the writer's own message.
  if (!WriteClassInfoFile(static_cast<plist_t>(state.get()), path, &error)) return {kAudioUnitErr_InvalidFile, error};
  return {};
}

HostStatus AUHost::RestoreStateFile(const std::string& path) {
  std::string problem;
  PlistHandle state(ReadClassInfoFile(path, &problem));
  // A read failure names the file and the reader's problem.
  if (!state) return {kAudioUnitErr_InvalidFile, path + " " + problem};
  HostStatus s = RestoreState(static_cast<plist_t>(state.get()));
  // Keeps the unit's code but names the file in the message.
  if (!s) s.message = path + ": the unit refused the state" + CodeText(s.code);
  return s;
}

void AUHost::EventThunk(void* context, const AudioUnitEvent* event) {
  auto* self = static_cast<AUHost*>(context);
  if (!self || !event || !self->mListener) return;
  // Only the value change and the two gesture events (0 to 2) reach the listener.
  if (event->mEventType > kAudioUnitEvent_EndParameterChangeGesture) return;
  const AudioUnitParameter& p = event->mArgument.mParameter;
  self->mListener(ParameterEvent{event->mEventType, p.mParameterID, p.mScope, p.mElement});
}

HostStatus AUHost::CreateCarbonView(ControlRef* outControl) {
  if (!mBundle->ViewEntry()) return {badComponentInstance, "the bundle has no view component"};
  // A zeroed record on the stack: the view component lives only for this call.
  ComponentInstanceRecord view{};
  view.entry = mBundle->ViewEntry();
  view.description = mBundle->Registration().description;
  // Same description as the unit's, but typed as a Carbon view component.
  view.description.componentType = kAudioUnitCarbonViewComponentType;
  // Shares the unit's services and bundle, so the view component gets the same context and bundle
  // without looking again.
  view.services = mRecord->services;
  view.bundle = mRecord->bundle;
  const ComponentResult opened = CallComponentOpen(&view);
  if (opened != noErr) return {opened, "the view component refused to open" + CodeText(opened)};
  const Float32Point origin{0.0f, 0.0f};
  const OSStatus r = AudioUnitCarbonViewCreate(&view, Unit(), nullptr, nullptr, &origin, &origin, outControl);
  // Closed whatever the create request returned; its result decides the status.
  CallComponentClose(&view);
  return Check(r, "creating the view");
}
