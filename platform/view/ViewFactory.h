#pragma once
// The view factory "class" a component exports under the class name that its
// Cocoa view property gives: our stand-in for a class a host instantiates to
// make the editor's view. The host finds it by name in the bundle's loaded
// library, checks the version and calls uiViewForAudioUnit.

#include <cstdint>

#include "platform/audiounit/AUTypes.h"

class RunLoop;
class View;

struct AUCocoaViewFactory {
  static constexpr std::uint32_t kVersion = 1;

  std::uint32_t version;    // kVersion for this layout
  const char* description;  // what the factory calls itself
  // Makes the view of the unit's editor; the proposed size is not used. The
  // view's timer rides on runLoop, the loop of the calling (host) thread.
  // The caller owns the view and destroys it on that thread, before the unit
  // is closed or the library unloaded. Null when the unit has no editor.
  View* (*uiViewForAudioUnit)(AudioUnit unit, float width, float height, RunLoop* runLoop);
};
