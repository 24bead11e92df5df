#pragma once
// Finding a loaded bundle by its identifier, and a resource inside it.
//
// A bundle is a folder <root>/Contents with an Info.plist that names its
// CFBundleIdentifier and resources under Contents/Resources. The bundles
// known are any registered with RegisterBundle, searched first in the order
// added, and this module's own: the one its host handed over with the open
// instances (FindInstanceBundle: the root reaches the folder through the
// host's descriptor, and its Info.plist is not read again), or, when the
// host handed over none, the one holding this module's shared library (when
// it lies at <root>/Contents/Linux/<file>), by its Info.plist.

#include <string>

namespace BundleResources {

// Adds the bundle at root, reading its identifier from Contents/Info.plist.
// False (nothing added) when the file cannot be read or names no identifier.
bool RegisterBundle(const std::string& root);
// Forgets a bundle registered with this root.
void UnregisterBundle(const std::string& root);

// The root of the known bundle with this identifier; false when none has it
// (an empty identifier finds none).
bool FindBundle(const std::string& bundleID, std::string* root);

// The path of resource <name>.<type> of the bundle with this identifier:
// <root>/Contents/Resources/<name>.<type>, when that file exists. False (and
// *path left empty) when the bundle, the name or the file is missing.
bool FindResource(const std::string& bundleID, const std::string& name, const std::string& type,
                  std::string* path);

// The identifier that the Info.plist of the bundle at root declares; empty
// when it cannot be read.
std::string ReadBundleIdentifier(const std::string& root);

}  // namespace BundleResources
