/*
 * Reads a component bundle's Contents/Info.plist through an open folder descriptor and fills a
 * ComponentRegistration. It checks each required key's presence and type, and stops at the first
 * problem with a message in *error. StringValue and CodeValue do the per-key checks, converting
 * the type, subtype and manufacturer through FourCharCodeFromString. The path overload opens the
 * folder with OpenBundleFolder around the descriptor form. LocateModuleBundle goes the other way,
 * from a loaded library's address back to its bundle.
 */
#include "platform/audiounit/ComponentRegistration.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/plist/PlistFile.h"

namespace fs = std::filesystem;

namespace {

// Frees the plist tree through its root when the PlistPtr leaves scope, so every early return
// releases it.
struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Rejects a missing key, a non-string value and an empty string. where prefixes the message, e.g.
// "Info.plist: missing key \"CFBundleExecutable\"".
bool StringValue(plist_t dict, const char* key, std::string* out, std::string* error, const char* where) {
  plist_t node = plist_dict_get_item(dict, key);
  if (!node) {
    *error = std::string(where) + ": missing key \"" + key + "\"";
    return false;
  }
  if (plist_get_node_type(node) != PLIST_STRING) {
    *error = std::string(where) + ": key \"" + key + "\" is not a string";
    return false;
  }
  uint64_t len = 0;
  const char* s = plist_get_string_ptr(node, &len);
  // A null pointer from libplist counts as empty (len is ignored), so it fails the check below.
  out->assign(s ? s : "", s ? static_cast<size_t>(len) : 0);
  if (out->empty()) {
    *error = std::string(where) + ": key \"" + key + "\" is empty";
    return false;
  }
  return true;
}

bool CodeValue(plist_t dict, const char* key, OSType* out, std::string* error) {
  std::string text;
  if (!StringValue(dict, key, &text, error, "AudioComponent")) return false;
  if (!FourCharCodeFromString(text, out)) {
    *error = std::string("AudioComponent: \"") + key + "\" is not a four-character code: \"" + text + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool FourCharCodeFromString(const std::string& text, OSType* out) {
  if (text.size() != 4) return false;
  OSType code = 0;
  // Bytes enter most-significant first, so "abcd" gives 0x61626364. Size counts bytes, so a
  // non-ASCII character takes several of the four.
  for (unsigned char c : text) code = (code << 8) | c;
  *out = code;
  return true;
}

std::string FourCharCodeToString(OSType code) {
  std::string s(4, ' ');
  // The inverse: byte 0 comes from bits 24 to 31. A zero byte stays in the string as '\0', so the
  // size is always 4.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  return s;
}

int OpenBundleFolder(const std::string& bundlePath, std::string* error) {
  // O_PATH needs no read permission and also opens non-folders; the directory check comes later,
  // in fstat.
  const int folder = open(bundlePath.c_str(), O_PATH | O_CLOEXEC);
  if (folder < 0 && error) *error = "not a bundle folder: " + bundlePath;
  return folder;
}

bool ReadComponentRegistration(const std::string& bundlePath, ComponentRegistration* out, std::string* error) {
  const int folder = OpenBundleFolder(bundlePath, error);
  if (folder < 0) return false;
  const bool read = ReadComponentRegistration(folder, bundlePath, out, error);
  // Closed whatever the read returned, since the descriptor form never closes it.
  close(folder);
  return read;
}

bool ReadComponentRegistration(int folder, const std::string& bundlePath, ComponentRegistration* out,
                               std::string* error) {
  std::string scratch;
  // With scratch in place, every later write to *error needs no null check.
  if (!error) error = &scratch;
  if (!out) {
    *error = "no place for the registration";
    return false;
  }
  struct stat st{};
  if (fstat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "not a bundle folder: " + bundlePath;
    return false;
  }
  // Used only in messages; the read itself goes relative to folder.
  const std::string plistPath = (fs::path(bundlePath) / "Contents" / "Info.plist").string();
  std::string problem;
  PlistPtr root(ReadPlistFileAt(folder, "Contents/Info.plist", &problem));
  const plist_t rootNode = static_cast<plist_t>(root.get());
  if (!rootNode) {
    *error = plistPath + " " + problem;
    return false;
  }
  if (plist_get_node_type(rootNode) != PLIST_DICT) {
    *error = plistPath + " is not a property list dictionary";
    return false;
  }

  // Filled locally and moved out only at the end, so *out is left untouched on any failure.
  ComponentRegistration reg{};
  reg.bundlePath = bundlePath;
  if (!StringValue(rootNode, "CFBundleIdentifier", &reg.bundleIdentifier, error, "Info.plist")) return false;
  if (!StringValue(rootNode, "CFBundleExecutable", &reg.executable, error, "Info.plist")) return false;
  // A plain name keeps executablePath directly inside Contents/Linux.
  if (reg.executable.find('/') != std::string::npos || reg.executable == "." || reg.executable == "..") {
    *error = "Info.plist: CFBundleExecutable must be a plain file name: \"" + reg.executable + "\"";
    return false;
  }
  reg.executablePath = (fs::path(bundlePath) / "Contents" / "Linux" / reg.executable).string();

  plist_t comp = plist_dict_get_item(rootNode, "AudioComponent");
  if (!comp || plist_get_node_type(comp) != PLIST_DICT) {
    *error = "Info.plist: missing dictionary \"AudioComponent\"";
    return false;
  }
  if (!CodeValue(comp, "type", &reg.description.componentType, error)) return false;
  if (!CodeValue(comp, "subtype", &reg.description.componentSubType, error)) return false;
  if (!CodeValue(comp, "manufacturer", &reg.description.componentManufacturer, error)) return false;
  if (!StringValue(comp, "name", &reg.name, error, "AudioComponent")) return false;
  if (!StringValue(comp, "entry", &reg.entryPoint, error, "AudioComponent")) return false;
  // viewEntry is required just as entry is.
  if (!StringValue(comp, "viewEntry", &reg.viewEntryPoint, error, "AudioComponent")) return false;
  plist_t version = plist_dict_get_item(comp, "version");
  if (!version || plist_get_node_type(version) != PLIST_UINT) {
    *error = "AudioComponent: missing integer \"version\"";
    return false;
  }
  uint64_t v = 0;
  plist_get_uint_val(version, &v);
  // Must fit int32_t: 0x7fffffff passes, 0x80000000 is rejected.
  if (v > 0x7fffffffu) {
    *error = "AudioComponent: \"version\" out of range";
    return false;
  }
  reg.version = static_cast<int32_t>(v);
  *out = std::move(reg);
  return true;
}

bool LocateModuleBundle(const void* address, std::string* bundlePath) {
  Dl_info info{};
  // dladdr returns 0 when the address lies in no loaded object.
  if (!bundlePath || !dladdr(address, &info) || !info.dli_fname) return false;
  std::error_code ec;
  // Resolves symbolic links, so a linked library is judged by where it really lies; ec is set if
  // the file is gone.
  const fs::path lib = fs::canonical(info.dli_fname, ec);
  if (ec) return false;
  const fs::path linuxDir = lib.parent_path();
  const fs::path contents = linuxDir.parent_path();
  // E.g. /x/Y.component/Contents/Linux/lib.so gives /x/Y.component.
  if (linuxDir.filename() != "Linux" || contents.filename() != "Contents") return false;
  *bundlePath = contents.parent_path().string();
  return true;
}
