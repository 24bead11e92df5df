#include "platform/audiounit/ComponentServices.h"

void SetComponentInstanceStorage(ComponentInstance ci, void* storage) {
  if (ci) ci->storage = storage;
}

void* GetComponentInstanceStorage(ComponentInstance ci) {
  return ci ? ci->storage : nullptr;
}

OSStatus GetComponentInfo(ComponentInstance ci, ComponentDescription* outDesc) {
  if (!ci) return badComponentInstance;
  if (!outDesc) return kAudio_ParamError;
  *outDesc = ci->description;
  return noErr;
}

ComponentResult CallComponentDispatch(ComponentInstance ci, ComponentParameters* params) {
  if (!ci || !ci->entry) return badComponentInstance;
  if (!params) return kAudio_ParamError;
  return ci->entry(params, ci->storage);
}

OSStatus AUEventListenerNotify(void* inSendingListener, void* inSendingObject, const AudioUnitEvent* inEvent) {
  (void)inSendingListener;
  (void)inSendingObject;
  if (!inEvent) return kAudio_ParamError;
  // Both argument kinds begin with the unit, so either member names it.
  const AudioUnit unit = inEvent->mEventType == kAudioUnitEvent_PropertyChange
                             ? inEvent->mArgument.mProperty.mAudioUnit
                             : inEvent->mArgument.mParameter.mAudioUnit;
  if (!unit) return badComponentInstance;
  if (unit->services.eventNotify) unit->services.eventNotify(unit->services.context, inEvent);
  return noErr;
}
