#include "platform/audiounit/ComponentServices.h"

#include <list>
#include <mutex>
#include <new>

#include "platform/audiounit/Immortal.h"

namespace {

// One open instance's bundle, as its host handed it over.
struct InstanceBundle {
  ComponentInstance ci;
  std::string root;
  std::string identifier;
};

// The bundles of this module's open instances, oldest first. A list, so that
// nothing of it stays on the heap once the last instance is closed; never
// destroyed, so that a close from the exit handlers still finds it.
struct InstanceBundles {
  std::mutex mutex;  // guards `open`
  std::list<InstanceBundle> open;
};

InstanceBundles& TheInstanceBundles() {
  static Immortal<InstanceBundles> bundles;
  return bundles.Get();
}

}  // namespace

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

OSStatus NoteInstanceBundle(ComponentInstance ci) {
  if (!ci) return badComponentInstance;
  if (!ci->bundle.root || !ci->bundle.identifier) return noErr;
  InstanceBundles& b = TheInstanceBundles();
  try {
    std::list<InstanceBundle> noted;
    noted.push_back(InstanceBundle{ci, ci->bundle.root, ci->bundle.identifier});
    std::lock_guard<std::mutex> lock(b.mutex);
    b.open.splice(b.open.end(), noted);
  } catch (const std::bad_alloc&) {
    return kAudio_MemFullError;
  }
  return noErr;
}

void ForgetInstanceBundle(ComponentInstance ci) {
  InstanceBundles& b = TheInstanceBundles();
  std::list<InstanceBundle> gone;  // freed after the lock is left
  std::lock_guard<std::mutex> lock(b.mutex);
  for (auto it = b.open.begin(); it != b.open.end();) {
    const auto next = std::next(it);
    if (it->ci == ci) gone.splice(gone.end(), b.open, it);
    it = next;
  }
}

bool FindInstanceBundle(std::string* root, std::string* identifier) {
  InstanceBundles& b = TheInstanceBundles();
  std::lock_guard<std::mutex> lock(b.mutex);
  if (b.open.empty()) return false;
  const InstanceBundle& latest = b.open.back();
  std::string r = latest.root, id = latest.identifier;
  if (root) *root = std::move(r);
  if (identifier) *identifier = std::move(id);
  return true;
}
