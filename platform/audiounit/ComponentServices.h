#pragma once
// The component instance record shared by a host and the components it loads,
// and the services a component calls on it. A component module links its own
// copy of these functions (they are not exported from it), and everything
// they need is reached through the record: the services work from inside a
// shared library that resolves no symbol from the host executable.

#include "platform/audiounit/AUTypes.h"
#include "platform/audiounit/ComponentCall.h"

// Callbacks through which a component reaches its host.
struct ComponentHostServices {
  void* context;  // host's own pointer, handed back to each callback
  // Receives what the component posts with AUEventListenerNotify; may be null.
  void (*eventNotify)(void* context, const AudioUnitEvent* event);
};

// One open component instance. The host creates it, fills every field but
// `storage`, and keeps it alive until after the close request.
struct ComponentInstanceRecord {
  ComponentEntryProc entry;           // the component's dispatcher
  void* storage;                      // the component's per-instance object, set at open
  ComponentDescription description;   // the registration the instance was opened from
  ComponentHostServices services;     // host callbacks
};

// Instance storage: the component keeps its object here at open; every later
// request arrives with it.
void SetComponentInstanceStorage(ComponentInstance ci, void* storage);
void* GetComponentInstanceStorage(ComponentInstance ci);  // null for a null instance

// The registration of the running instance: type, subtype, manufacturer.
OSStatus GetComponentInfo(ComponentInstance ci, ComponentDescription* outDesc);

// Passes one request to the instance's dispatcher with its storage.
ComponentResult CallComponentDispatch(ComponentInstance ci, ComponentParameters* params);

// Posts a parameter or property event to the host that opened the unit the
// event names. inSendingListener and inSendingObject are not used.
OSStatus AUEventListenerNotify(void* inSendingListener, void* inSendingObject, const AudioUnitEvent* inEvent);
