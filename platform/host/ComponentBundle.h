#pragma once
// A loaded component bundle: its registration (Contents/Info.plist) and its
// shared library (Contents/Linux/<CFBundleExecutable>), opened with
// dlopen(RTLD_NOW | RTLD_LOCAL), with both dispatchers resolved. The bundle
// folder is opened once, by the name given; the registration, the library and
// whatever the component later reads of its bundle are reached through that
// descriptor, which the bundle holds: a folder renamed or put in its place
// afterwards changes nothing. The library stays loaded while any holder of the
// bundle lives; instances opened from it must be closed before the last
// holder lets go.

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/audiounit/ComponentCall.h"
#include "platform/audiounit/ComponentRegistration.h"

class ComponentBundle {
public:
  // Loads the bundle folder open as `folder` (a descriptor, O_PATH will do;
  // it stays the caller's, the bundle holds a duplicate of its own). bundlePath
  // is the name the folder goes by in the registration and in messages. On
  // failure returns null and says why in *error: not a folder, missing file,
  // bad property list, missing key, a type other than 'aufx', a library that
  // does not load, a missing symbol.
  static std::shared_ptr<ComponentBundle> Load(int folder, const std::string& bundlePath, std::string* error);
  // The same for the bundle at bundlePath, opened by that name.
  static std::shared_ptr<ComponentBundle> Load(const std::string& bundlePath, std::string* error);

  ~ComponentBundle();
  ComponentBundle(const ComponentBundle&) = delete;
  ComponentBundle& operator=(const ComponentBundle&) = delete;

  const ComponentRegistration& Registration() const { return mRegistration; }
  ComponentEntryProc Entry() const { return mEntry; }          // the component dispatcher
  ComponentEntryProc ViewEntry() const { return mViewEntry; }  // the view dispatcher

  // A name of the bundle folder that reaches it through the held descriptor
  // (/proc/self/fd/<n>), valid as long as this bundle lives.
  const std::string& Root() const { return mRoot; }
  // True when `path` leads to the folder this bundle was loaded from (the
  // same device and inode), whatever name it goes by.
  bool HoldsFolder(const std::string& path) const;
  // The address of an exported symbol of the loaded library; null when it has none.
  void* Symbol(const std::string& name) const;

private:
  ComponentBundle() = default;

  ComponentRegistration mRegistration;   // what Info.plist says
  int mFolder = -1;                      // the bundle folder, O_PATH
  dev_t mFolderDevice = 0;               // ... its device
  ino_t mFolderInode = 0;                // ... and inode
  std::string mRoot;                     // /proc/self/fd/<mFolder>
  void* mLibrary = nullptr;              // dlopen handle
  ComponentEntryProc mEntry = nullptr;
  ComponentEntryProc mViewEntry = nullptr;
};
