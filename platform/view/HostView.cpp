/*
 * Opens a unit's editor view. It asks the unit for its Cocoa view property, then finds the named
 * factory symbol in one of two ways: in the host's already-loaded bundle, or through another
 * bundle's registration and its executable if that is already in memory. It then checks the
 * factory's layout version and calls it. Each failure returns null through Fail, which fills
 * status with a code and an "editor view:" message.
 */
#include "platform/view/HostView.h"

#include <dlfcn.h>

#include <string>

#include "platform/audiounit/AUStrings.h"
#include "platform/audiounit/ComponentRegistration.h"
#include "platform/view/ViewFactory.h"

namespace {

std::unique_ptr<View> Fail(HostStatus* status, OSStatus code, const std::string& message) {
  if (status) *status = HostStatus{code, "editor view: " + message};
  return nullptr;
}

}  // namespace

std::unique_ptr<View> OpenCocoaView(AUHost& host, RunLoop* runLoop, HostStatus* status, float proposedWidth,
                                    float proposedHeight) {
  // Reset first, so a success leaves a default status.
  if (status) *status = HostStatus{};
  AudioUnitCocoaViewInfo info{nullptr, nullptr};
  uint32_t size = sizeof info;
  HostStatus asked = host.GetProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, &size);
  // Both strings are copied before being released, and they are released whether or not the
  // property call succeeded.
  const std::string bundlePath = info.mCocoaAUViewBundleLocation ? info.mCocoaAUViewBundleLocation : "";
  const std::string className = info.mCocoaAUViewClass ? info.mCocoaAUViewClass : "";
  AUStringRelease(info.mCocoaAUViewBundleLocation);
  AUStringRelease(info.mCocoaAUViewClass);
  if (!asked.ok()) return Fail(status, asked.code, "the unit names no view (" + asked.message + ")");
  if (bundlePath.empty() || className.empty()) return Fail(status, kAudioUnitErr_InvalidPropertyValue, "empty answer");

  // The factory in the library of the bundle named, among the loaded ones
  // only. The host's own bundle (the same folder, by device and inode,
  // whatever name the unit gives it) is the one it loaded and read already.
  const AUCocoaViewFactory* factory = nullptr;
  std::string shownPath = bundlePath;
  if (host.Bundle().HoldsFolder(bundlePath)) {
    // Messages then name the host's registered path rather than the path the unit gave.
    shownPath = host.Registration().bundlePath;
    factory = static_cast<const AUCocoaViewFactory*>(host.Bundle().Symbol(className));
  } else {
    ComponentRegistration reg;
    std::string error;
    if (!ReadComponentRegistration(bundlePath, &reg, &error)) return Fail(status, badComponentInstance, error);
    // RTLD_NOLOAD returns a handle only to a library already loaded and never loads one, so a
    // bundle not yet in the process is refused.
    void* library = dlopen(reg.executablePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!library) return Fail(status, badComponentInstance, "bundle " + bundlePath + " is not loaded");
    factory = static_cast<const AUCocoaViewFactory*>(dlsym(library, className.c_str()));
    dlclose(library);  // the host's own handle keeps the library loaded
  }
  if (!factory) return Fail(status, badComponentInstance, "no view factory " + className + " in " + shownPath);
  // Both checks come before the call, so a factory of another layout is never invoked.
  if (factory->version != AUCocoaViewFactory::kVersion || !factory->uiViewForAudioUnit)
    return Fail(status, badComponentInstance, "view factory " + className + " has another layout");

  // The proposed size is passed through as given, 0 by default.
  std::unique_ptr<View> view(factory->uiViewForAudioUnit(host.Unit(), proposedWidth, proposedHeight, runLoop));
  if (!view) return Fail(status, badComponentInstance, "the unit made no view");
  return view;
}
