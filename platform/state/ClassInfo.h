#pragma once
// The saved state of a unit (the class-info property): a property-list
// dictionary with the keys
//   "version"       integer, the component's version
//   "type", "subtype", "manufacturer"  integers, the component's codes
//   "name"          string, the name of the current preset
//   "data"          data, the serialised parameter values
// and its XML form (.aupreset files).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <plist/plist.h>

#include "platform/audiounit/AUTypes.h"

// The values that identify whose state a dictionary is.
struct ClassInfoIdentity {
  int32_t version;       // component version
  OSType type;           // component type ('aufx')
  OSType subtype;        // component subtype
  OSType manufacturer;   // component manufacturer
};

// The contents of a dictionary that passed every check.
struct ClassInfoContents {
  std::string name;           // preset name
  std::vector<uint8_t> data;  // parameter bytes
};

// A new dictionary (owned by the caller, plist_free) or null when no memory is had.
plist_t MakeClassInfo(const ClassInfoIdentity& id, const char* name, const uint8_t* data, size_t size);

// Checks a dictionary against the running component: every key present with
// its type, type/subtype/manufacturer equal to `expect`, "data" of exactly
// dataSize bytes. Returns noErr and fills *out, or an Audio Unit error code
// (kAudioUnitErr_InvalidPropertyValue) with the reason in *reason.
OSStatus ReadClassInfo(plist_t dict, const ClassInfoIdentity& expect, size_t dataSize, ClassInfoContents* out,
                       std::string* reason);

// XML property-list text of a node; empty on failure.
std::string ClassInfoToXml(plist_t dict);
// The node an XML (or binary) property list holds; null when it holds none,
// or when it is larger, nests deeper or holds more than a list may
// (PlistFile.h), with what is wrong in *problem, worded to follow a file name
// ("is not a property list").
plist_t ClassInfoFromXml(const std::string& text, std::string* problem = nullptr);

// Writes the XML form; on failure returns false and says why in *error.
bool WriteClassInfoFile(plist_t dict, const std::string& path, std::string* error);
// Reads a file of either form, as ClassInfoFromXml reads text; on failure
// returns null with what is wrong in *problem, worded to follow the file's
// name ("is larger than 16 MiB", "cannot be read: Permission denied").
plist_t ReadClassInfoFile(const std::string& path, std::string* problem);
