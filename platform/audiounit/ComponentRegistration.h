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
  std::string bundlePath;            // the bundle folder (…/X.component)
  std::string bundleIdentifier;      // CFBundleIdentifier
  std::string executable;            // CFBundleExecutable
  std::string executablePath;        // bundlePath/Contents/Linux/executable
  ComponentDescription description;  // type, subtype, manufacturer; flags 0
  std::string name;                  // name listed to users
  int32_t version;                   // 0xMMMMmmbb
  std::string entryPoint;            // symbol of the component dispatcher
  std::string viewEntryPoint;        // symbol of the view dispatcher
};

// Reads and checks the registration of the bundle at bundlePath. On failure
// returns false and says why in *error (missing file, unreadable property
// list, missing or mistyped key, bad four-character code).
bool ReadComponentRegistration(const std::string& bundlePath, ComponentRegistration* out, std::string* error);

// The four-character code spelt by text; false unless text has exactly four bytes.
bool FourCharCodeFromString(const std::string& text, OSType* out);
std::string FourCharCodeToString(OSType code);

// The bundle folder of the shared library that contains `address`, when that
// library lies at <bundle>/Contents/Linux/<file>; false otherwise.
bool LocateModuleBundle(const void* address, std::string* bundlePath);
