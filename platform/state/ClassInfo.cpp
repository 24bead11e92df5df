/*
 * Builds and checks the class-info dictionary that holds a unit's saved state, and moves it to and
 * from XML text and files. MakeClassInfo writes the four identity integers, the preset name and
 * the parameter bytes. ReadClassInfo is its counterpart: it refuses, with a readable reason, any
 * dictionary whose keys are missing, mistyped, out of 32-bit range, from another component or of
 * the wrong data length. IntValue builds the per-key problem text and Refuse pairs it with the
 * error code. Parsing is left to PlistFile.
 */
#include "platform/state/ClassInfo.h"

#include <fstream>

#include "platform/plist/PlistFile.h"

namespace {

// The integer value of key, if it is an integer that fits 32 bits (signed or
// unsigned); otherwise false, with what is wrong in *problem.
bool IntValue(plist_t dict, const char* key, int64_t* out, std::string* problem) {
  const auto fail = [&](const char* what) {
    *problem = std::string("\"") + key + "\" " + what;
    return false;
  };
  plist_t node = plist_dict_get_item(dict, key);
  if (!node) return fail("missing");
  if (plist_get_node_type(node) != PLIST_UINT) return fail("is not an integer");
  uint64_t v = 0;
  plist_get_uint_val(node, &v);
  const int64_t s = static_cast<int64_t>(v);  // negative integers are stored two's complement
  // Example: MakeClassInfo stores version -1 as 2^64-1, which reads back here as -1 and passes. A
  // code of 0xFFFFFFFF, stored unsigned, passes at the upper bound.
  if (s < INT32_MIN || s > static_cast<int64_t>(UINT32_MAX)) return fail("does not fit in 32 bits");
  *out = s;
  return true;
}

// Compares as uint32, so a value read back in signed or unsigned form matches: -1 and 4294967295
// both equal code 0xFFFFFFFF.
bool SameCode(int64_t value, OSType code) { return static_cast<uint32_t>(value) == code; }

// reason may be null. Every refusal returns the same code and only the text differs.
OSStatus Refuse(std::string* reason, const std::string& why) {
  if (reason) *reason = why;
  return kAudioUnitErr_InvalidPropertyValue;
}

}  // namespace

plist_t MakeClassInfo(const ClassInfoIdentity& id, const char* name, const uint8_t* data, size_t size) {
  plist_t dict = plist_new_dict();
  if (!dict) return nullptr;
  // Sign-extends through int64 before the unsigned store, so a negative version survives the round
  // trip through IntValue.
  plist_dict_set_item(dict, "version", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(id.version))));
  plist_dict_set_item(dict, "type", plist_new_uint(id.type));
  plist_dict_set_item(dict, "subtype", plist_new_uint(id.subtype));
  plist_dict_set_item(dict, "manufacturer", plist_new_uint(id.manufacturer));
  // A null name is written as an empty string, so the "name" key that ReadClassInfo requires is
  // always present.
  plist_dict_set_item(dict, "name", plist_new_string(name ? name : ""));
  plist_dict_set_item(dict, "data", plist_new_data(reinterpret_cast<const char*>(data), size));
  return dict;
}

OSStatus ReadClassInfo(plist_t dict, const ClassInfoIdentity& expect, size_t dataSize, ClassInfoContents* out,
                       std::string* reason) {
  if (!dict || plist_get_node_type(dict) != PLIST_DICT) return Refuse(reason, "state is not a dictionary");
  int64_t version = 0, type = 0, subtype = 0, manufacturer = 0;
  std::string problem;
  // The || chain stops at the first failing key, so problem names only that key.
  if (!IntValue(dict, "version", &version, &problem) || !IntValue(dict, "type", &type, &problem) ||
      !IntValue(dict, "subtype", &subtype, &problem) || !IntValue(dict, "manufacturer", &manufacturer, &problem))
    return Refuse(reason, problem);
  plist_t name = plist_dict_get_item(dict, "name");
  if (!name || plist_get_node_type(name) != PLIST_STRING) return Refuse(reason, "\"name\" missing or not a string");
  // The name's type is checked before the identity, so a malformed name is reported even for
  // another component's state.
  if (!SameCode(type, expect.type) || !SameCode(subtype, expect.subtype) ||
      !SameCode(manufacturer, expect.manufacturer))
    return Refuse(reason, "state belongs to another component");
  plist_t data = plist_dict_get_item(dict, "data");
  if (!data || plist_get_node_type(data) != PLIST_DATA) return Refuse(reason, "\"data\" missing or not data");
  uint64_t len = 0;
  const char* bytes = plist_get_data_ptr(data, &len);
  // The length must equal dataSize exactly: with 16 expected and 12 stored the reason is "holds 12
  // bytes, not 16". The null-pointer test matters only for nonempty data.
  if (len != dataSize || (len > 0 && !bytes))
    return Refuse(reason, "\"data\" holds " + std::to_string(len) + " bytes, not " + std::to_string(dataSize));

  // With out null the call only validates.
  if (out) {
    uint64_t nameLen = 0;
    const char* text = plist_get_string_ptr(name, &nameLen);
    // nameLen bounds the copy, so the name keeps its exact stored length.
    out->name.assign(text ? text : "", text ? static_cast<size_t>(nameLen) : 0);
    out->data.assign(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + len);
  }
  return noErr;
}

std::string ClassInfoToXml(plist_t dict) {
  if (!dict) return {};
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(dict, &xml, &len);
  // A failed conversion leaves xml null and yields an empty string, which callers treat as
  // failure.
  std::string text = xml ? std::string(xml, len) : std::string();
  if (xml) plist_to_xml_free(xml);
  return text;
}

plist_t ClassInfoFromXml(const std::string& text, std::string* problem) { return PlistFromBytes(text, problem); }

bool WriteClassInfoFile(plist_t dict, const std::string& path, std::string* error) {
  const std::string xml = ClassInfoToXml(dict);
  // Empty text is the ClassInfoToXml failure signal, and this includes a null dict.
  if (xml.empty()) {
    if (error) *error = "state cannot be written as a property list";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
  out.close();
  // Tested after close, so a failure to open, to write or to flush on close all end up here.
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

plist_t ReadClassInfoFile(const std::string& path, std::string* problem) { return ReadPlistFile(path, problem); }
