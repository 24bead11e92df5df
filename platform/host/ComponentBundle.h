#pragma once
// A loaded component bundle: its registration (Contents/Info.plist) and its
// shared library (Contents/Linux/<CFBundleExecutable>), opened with
// dlopen(RTLD_NOW | RTLD_LOCAL), with both dispatchers resolved. The library
// stays loaded while any holder of the bundle lives; instances opened from it
// must be closed before the last holder lets go.

#include <memory>
#include <string>

#include "platform/audiounit/ComponentCall.h"
#include "platform/audiounit/ComponentRegistration.h"

class ComponentBundle {
public:
  // Loads the bundle at bundlePath. On failure returns null and says why in
  // *error: missing folder or file, bad property list, missing key, a type
  // other than 'aufx', a library that does not load, a missing symbol.
  static std::shared_ptr<ComponentBundle> Load(const std::string& bundlePath, std::string* error);

  ~ComponentBundle();
  ComponentBundle(const ComponentBundle&) = delete;
  ComponentBundle& operator=(const ComponentBundle&) = delete;

  const ComponentRegistration& Registration() const { return mRegistration; }
  ComponentEntryProc Entry() const { return mEntry; }          // the component dispatcher
  ComponentEntryProc ViewEntry() const { return mViewEntry; }  // the view dispatcher

private:
  ComponentBundle() = default;

  ComponentRegistration mRegistration;   // what Info.plist says
  void* mLibrary = nullptr;              // dlopen handle
  ComponentEntryProc mEntry = nullptr;
  ComponentEntryProc mViewEntry = nullptr;
};
