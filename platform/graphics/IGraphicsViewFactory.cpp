#include "platform/graphics/IGraphicsViewFactory.h"

#include <string>

#include "platform/audiounit/ComponentServices.h"
#include "platform/graphics/BundleResources.h"
#include "platform/graphics/IGraphicsMac.h"
#include "platform/iplug/IPlugAU.h"
#include "platform/view/RunLoop.h"

namespace {

// The Cocoa view property names the bundle that BundleResources knows by the
// identifier: the module's own or one registered.
bool LocateBundle(const char* bundleID, WDL_String* outPath) {
  std::string root;
  if (!outPath || !BundleResources::FindBundle(bundleID ? bundleID : "", &root)) return false;
  outPath->Set(root.c_str());
  return outPath->GetLength() == int(root.size());
}

// Closing the view component closes the editor's open view.
void CloseEditor(IGraphics* editor) {
  if (auto* mac = dynamic_cast<IGraphicsMac*>(editor)) mac->CloseWindow();
}

}  // namespace

bool IPlugAUInstallEditorHooks() {
  IPlugAUEditorHooks hooks;
  hooks.locateBundle = &LocateBundle;
  hooks.closeEditor = &CloseEditor;
  IPlugAU::SetEditorHooks(hooks);
  return true;
}

View* IPlugAUViewForAudioUnit(AudioUnit unit, float, float, RunLoop* runLoop) {
  auto* plug = static_cast<IPlugAU*>(GetComponentInstanceStorage(unit));
  if (!plug) return nullptr;
  auto* gui = dynamic_cast<IGraphicsMac*>(plug->GetGUI());
  if (!gui) return nullptr;
  // Nothing may leave for the host: a failure makes no view.
  try {
    ScopedCurrentRunLoop current(runLoop ? runLoop : CurrentRunLoop());
    return gui->OpenWindow(nullptr);
  } catch (...) {
    return nullptr;
  }
}
