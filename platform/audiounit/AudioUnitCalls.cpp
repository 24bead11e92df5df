/*
 * Turns each component and Audio Unit request into a call through its instance's dispatcher. Call
 * packs the selector and the arguments into one request record, in the order the function lists
 * them. CallComponentDispatch then hands that record, with the instance's storage, to the entry
 * procedure. The dispatcher reads argument i back by position, so the order here and the order it
 * reads must agree. Every function returns the dispatcher's result unchanged, or
 * badComponentInstance when the instance or its entry is null.
 */
#include "platform/audiounit/AudioUnitCalls.h"

namespace {

// Each argument becomes one word of the record. More than kComponentMaxParams of them fails to
// compile, so eight is the most a request can carry.
template <class... Args>
ComponentResult Call(ComponentInstance ci, int16_t what, Args... args) {
  // The record is a local, so it exists only until the dispatcher returns.
  ComponentParameters p = MakeComponentParameters(what, args...);
  // A null instance, or one without an entry, gives badComponentInstance without calling anything.
  return CallComponentDispatch(ci, &p);
}

}  // namespace

// Open and close carry the instance itself as argument 0, which the dispatcher can read back as a
// ComponentInstance.
ComponentResult CallComponentOpen(ComponentInstance ci) { return Call(ci, kComponentOpenSelect, ci); }
ComponentResult CallComponentClose(ComponentInstance ci) { return Call(ci, kComponentCloseSelect, ci); }
// The int16_t selector is sign-extended to a full word. For example, -1 becomes an all-ones word,
// and reading it back as int16_t truncates it to -1 again.
ComponentResult CallComponentCanDo(ComponentInstance ci, int16_t selector) {
  return Call(ci, kComponentCanDoSelect, selector);
}
// No arguments, so paramCount is 0.
ComponentResult CallComponentVersion(ComponentInstance ci) { return Call(ci, kComponentVersionSelect); }

OSStatus AudioUnitInitialize(AudioUnit unit) { return Call(unit, kAudioUnitInitializeSelect); }
OSStatus AudioUnitUninitialize(AudioUnit unit) { return Call(unit, kAudioUnitUninitializeSelect); }
// Scope goes as word 0 and element as word 1.
OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element) {
  return Call(unit, kAudioUnitResetSelect, scope, element);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, uint32_t* outDataSize, uint8_t* outWritable) {
  // Only the addresses travel, so the dispatcher writes the size and the writable flag where the
  // caller holds them.
  return Call(unit, kAudioUnitGetPropertyInfoSelect, id, scope, element, outDataSize, outWritable);
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* outData, uint32_t* ioDataSize) {
  return Call(unit, kAudioUnitGetPropertySelect, id, scope, element, outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* inData, uint32_t inDataSize) {
  return Call(unit, kAudioUnitSetPropertySelect, id, scope, element, inData, inDataSize);
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue) {
  return Call(unit, kAudioUnitGetParameterSelect, id, scope, element, outValue);
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value,
                               uint32_t bufferOffsetInFrames) {
  // ToWord accepts only pointers, integers, enums and float, so AudioUnitParameterValue must be
  // one of these; a float goes as its 32-bit pattern. bufferOffsetInFrames follows as word 4.
  return Call(unit, kAudioUnitSetParameterSelect, id, scope, element, value, bufferOffsetInFrames);
}

OSStatus AudioUnitScheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events, uint32_t numEvents) {
  // Only the array's address is packed, not its events, so the array must stay valid for the whole
  // dispatch.
  return Call(unit, kAudioUnitScheduleParametersSelect, events, numEvents);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                      void* userData) {
  // The listener procedure goes as a function-pointer word; the remove forms below pass the same
  // id and proc to match it.
  return Call(unit, kAudioUnitAddPropertyListenerSelect, id, proc, userData);
}

OSStatus AudioUnitRemovePropertyListener(AudioUnit unit, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc) {
  return Call(unit, kAudioUnitRemovePropertyListenerSelect, id, proc);
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc, void* userData) {
  return Call(unit, kAudioUnitRemovePropertyListenerWithUserDataSelect, id, proc, userData);
}

OSStatus AudioUnitAddRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon) {
  return Call(unit, kAudioUnitAddRenderNotifySelect, proc, refCon);
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon) {
  return Call(unit, kAudioUnitRemoveRenderNotifySelect, proc, refCon);
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                         uint32_t inOutputBusNumber, uint32_t inNumberFrames, AudioBufferList* ioData) {
  // Five arguments, words 0 to 4. The flags, time stamp and buffer list are passed by address and
  // stay where the caller holds them.
  return Call(unit, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames, ioData);
}

OSStatus MusicDeviceMIDIEvent(AudioUnit unit, uint32_t status, uint32_t data1, uint32_t data2,
                              uint32_t offsetSampleFrame) {
  // The status, the two data bytes and the frame offset each take a full word.
  return Call(unit, kMusicDeviceMIDIEventSelect, status, data1, data2, offsetSampleFrame);
}

OSStatus MusicDeviceSysEx(AudioUnit unit, const uint8_t* data, uint32_t length) {
  return Call(unit, kMusicDeviceSysExSelect, data, length);
}

OSStatus MusicDeviceStartNote(AudioUnit unit, MusicDeviceInstrumentID instrument, MusicDeviceGroupID group,
                              NoteInstanceID* outNoteInstanceID, uint32_t offsetSampleFrame, const void* noteParams) {
  return Call(unit, kMusicDeviceStartNoteSelect, instrument, group, outNoteInstanceID, offsetSampleFrame, noteParams);
}

OSStatus MusicDeviceStopNote(AudioUnit unit, MusicDeviceGroupID group, NoteInstanceID noteInstanceID,
                             uint32_t offsetSampleFrame) {
  return Call(unit, kMusicDeviceStopNoteSelect, group, noteInstanceID, offsetSampleFrame);
}

OSStatus AudioUnitCarbonViewCreate(ComponentInstance view, AudioUnit editAU, WindowRef window, ControlRef parentControl,
                                   const Float32Point* location, const Float32Point* size, ControlRef* outControl) {
  // Dispatched to the view instance, not to editAU, which travels as argument 0. Its six arguments
  // are the most any request here uses.
  return Call(view, kAudioUnitCarbonViewCreateSelect, editAU, window, parentControl, location, size, outControl);
}
