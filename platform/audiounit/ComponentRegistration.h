#pragma once
// The registration a component bundle carries beside its code, read from
// <bundle>/Contents/Info.plist:
//   CFBundleIdentifier   reverse-domain identifier of the bundle
//   CFBundleExecutable   file name of the shared library in Contents/Linux/
//   AudioComponent       dictionary: type, subtype, manufacturer (four-character
//                        strings), name (string), version (integer), entry and
//                        viewEntry (the exported dispatcher symbols)

#include <cstdint>
#include <string>

#include "platform/audiounit/AUTypes.h"

struct ComponentRegistration {
  std::string bundlePath;            // the bundle folder (…/X.component), as named by the caller
  std::string bundleIdentifier;      // CFBundleIdentifier
  std::string executable;            // CFBundleExecutable
  std::string executablePath;        // bundlePath/Contents/Linux/executable
  ComponentDescription description;  // type, subtype, manufacturer; flags 0
  std::string name;                  // name listed to users
  int32_t version;                   // 0xMMMMmmbb
  std::string entryPoint;            // symbol of the component dispatcher
  std::string viewEntryPoint;        // symbol of the view dispatcher
};

// Reads and checks the registration of the bundle folder open as `folder` (a
// descriptor, O_PATH will do; it stays the caller's): Contents/Info.plist is
// opened relative to it. bundlePath is the name the folder goes by in
// *out and in every message. On failure returns false and says why in *error
// ("not a bundle folder: <bundlePath>", missing file, unreadable property
// list, missing or mistyped key, bad four-character code). Opening an
// Info.plist that is a FIFO waits for its writer; a signal that interrupts the
// wait ends it with "... Interrupted system call".
bool ReadComponentRegistration(int folder, const std::string& bundlePath, ComponentRegistration* out,
                               std::string* error);
// The same for the bundle at bundlePath, opened by that name.
bool ReadComponentRegistration(const std::string& bundlePath, ComponentRegistration* out, std::string* error);

// The bundle folder at bundlePath opened for the forms above (O_PATH,
// close-on-exec; the caller closes it). -1 when it cannot be opened, with
// "not a bundle folder: <bundlePath>" in *error.
int OpenBundleFolder(const std::string& bundlePath, std::string* error);

// The four-character code spelt by text; false unless text has exactly four bytes.
bool FourCharCodeFromString(const std::string& text, OSType* out);
std::string FourCharCodeToString(OSType code);

// The bundle folder of the shared library that contains `address`, when that
// library lies at <bundle>/Contents/Linux/<file>; false otherwise.
bool LocateModuleBundle(const void* address, std::string* bundlePath);
