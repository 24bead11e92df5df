#pragma once
// The host's side of the editor view: asks the unit for its Cocoa view
// (property 31: bundle location and factory class name), finds the factory
// by that name in the bundle's loaded library and has it make the view. The
// host's own bundle is recognised by its folder (device and inode) and not
// read again; another bundle's registration is read from its Info.plist.

#include <memory>

#include "platform/host/AUHost.h"
#include "platform/view/View.h"

class RunLoop;

// The view of the unit's editor, its redraw timer on runLoop (the loop of
// the calling thread, which must drive it). The view must be destroyed
// before the unit is closed. Null on failure, with the reason in *status:
// the property's error, a bundle that is not loaded, no factory of that
// name, a factory of another layout version, or a unit without an editor.
std::unique_ptr<View> OpenCocoaView(AUHost& host, RunLoop* runLoop, HostStatus* status,
                                    float proposedWidth = 0.0f, float proposedHeight = 0.0f);
