#pragma once
// The component instance record shared by a host and the components it loads,
// and the services a component calls on it. A component module links its own
// copy of these functions (they are not exported from it), and everything
// they need is reached through the record: the services work from inside a
// shared library that resolves no symbol from the host executable.

#include <string>

#include "platform/audiounit/AUTypes.h"
#include "platform/audiounit/ComponentCall.h"

// Callbacks through which a component reaches its host.
struct ComponentHostServices {
  void* context;  // host's own pointer, handed back to each callback
  // Receives what the component posts with AUEventListenerNotify; may be null.
  void (*eventNotify)(void* context, const AudioUnitEvent* event);
};

// The bundle a host loaded the component from, as the host holds it: `root`
// names the bundle folder through the descriptor the host opened it by
// (/proc/self/fd/<n>), so that it never leads to another folder put in its
// place, and `identifier` is the CFBundleIdentifier the host read from its
// Info.plist. Both null when the host hands over no bundle. The host keeps
// the strings (and the descriptor) until after the close request.
struct ComponentBundleRef {
  const char* root;
  const char* identifier;
};

// One open component instance. The host creates it, fills every field but
// `storage`, and keeps it alive until after the close request.
struct ComponentInstanceRecord {
  ComponentEntryProc entry;           // the component's dispatcher
  void* storage;                      // the component's per-instance object, set at open
  ComponentDescription description;   // the registration the instance was opened from
  ComponentHostServices services;     // host callbacks
  ComponentBundleRef bundle;          // the bundle the component was loaded from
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

// The loaded bundles of this module: what the hosts handed over with the
// instances that are open. A component notes its instance's bundle when the
// instance opens, before it reads anything of its bundle, and forgets it when
// the instance closes.
//
// NoteInstanceBundle answers noErr (also when the record hands over no
// bundle, which notes nothing), or kAudio_MemFullError, or
// badComponentInstance for a null instance.
OSStatus NoteInstanceBundle(ComponentInstance ci);
void ForgetInstanceBundle(ComponentInstance ci);

// The bundle this module was loaded from, as handed over with the most
// recently opened instance that is still open and was handed one: its root
// and identifier. False, with both left as they are, when no open instance
// was handed a bundle (a component opened by a host that hands over none, or
// built into the program): then the module must find its bundle itself.
bool FindInstanceBundle(std::string* root, std::string* identifier);
