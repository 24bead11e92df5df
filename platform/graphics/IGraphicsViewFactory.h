#pragma once
// The component side of the view factory: makes the view of the editor of
// the plug-in that an Audio Unit instance holds, and serves the Audio Unit
// layer's editor requests (bundle location, closing the view).

#include "platform/view/ViewFactory.h"

// The plug-in stored in the unit; if it has an editor, the view that the
// editor's OpenWindow makes with no parent, its timer on runLoop (the
// calling thread's own loop when null). Otherwise null.
View* IPlugAUViewForAudioUnit(AudioUnit unit, float width, float height, RunLoop* runLoop);

// Lets the Audio Unit layer find bundles through BundleResources and close
// an editor's view when the view component closes. Returns true.
bool IPlugAUInstallEditorHooks();

// Defines the exported factory object `symbol` (the view-factory class name
// that the plug-in gives its instance information) with its description,
// and installs the editor hooks when the module loads.
#define IPLUG_EXPORT_VIEW_FACTORY(symbol, descriptionText)                                            \
  extern "C" __attribute__((visibility("default"))) const AUCocoaViewFactory symbol;                   \
  extern "C" const AUCocoaViewFactory symbol = {AUCocoaViewFactory::kVersion, descriptionText,         \
                                               &IPlugAUViewForAudioUnit};                             \
  [[maybe_unused]] static const bool symbol##HooksInstalled = IPlugAUInstallEditorHooks()
