#include "platform/graphics/BundleResources.h"

#include <filesystem>
#include <optional>
#include <plist/plist.h>
#include <vector>

#include "platform/audiounit/ComponentRegistration.h"
#include "platform/audiounit/ComponentServices.h"
#include "platform/plist/PlistFile.h"
#include "platform/wdl/WDL_Mutex.h"

namespace fs = std::filesystem;

namespace {

struct Bundle {
  std::string root;        // the bundle folder
  std::string identifier;  // its CFBundleIdentifier
};

struct Registry {
  WDL_Mutex mutex;               // guards everything below
  std::vector<Bundle> added;     // registered bundles, in order
  bool ownLooked = false;        // the bundle holding this module has been looked for
  bool ownFound = false;         // ... and found
  Bundle own;                    // the bundle holding this module
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The module's own bundle: the one its host handed over with the open
// instances, as the host read it; when the host handed over none, the bundle
// that holds this module's library, by its Info.plist, looked for once.
std::optional<Bundle> OwnBundle(Registry& r) {
  Bundle handed;
  if (FindInstanceBundle(&handed.root, &handed.identifier)) return handed;
  if (!r.ownLooked) {
    r.ownLooked = true;
    std::string root;
    if (LocateModuleBundle(reinterpret_cast<const void*>(&TheRegistry), &root)) {
      r.own.root = root;
      r.own.identifier = BundleResources::ReadBundleIdentifier(root);
      r.ownFound = !r.own.identifier.empty();
    }
  }
  if (!r.ownFound) return std::nullopt;
  return r.own;
}

}  // namespace

std::string BundleResources::ReadBundleIdentifier(const std::string& root) {
  plist_t plist = ReadPlistFile((fs::path(root) / "Contents" / "Info.plist").string());
  if (!plist) return {};
  std::string id;
  if (plist_get_node_type(plist) == PLIST_DICT) {
    plist_t node = plist_dict_get_item(plist, "CFBundleIdentifier");
    if (node && plist_get_node_type(node) == PLIST_STRING) {
      uint64_t len = 0;
      const char* text = plist_get_string_ptr(node, &len);
      if (text) id.assign(text, static_cast<std::size_t>(len));
    }
  }
  plist_free(plist);
  return id;
}

bool BundleResources::RegisterBundle(const std::string& root) {
  const std::string id = ReadBundleIdentifier(root);
  if (id.empty()) return false;
  Registry& r = TheRegistry();
  WDL_MutexLock lock(&r.mutex);
  r.added.push_back(Bundle{root, id});
  return true;
}

void BundleResources::UnregisterBundle(const std::string& root) {
  Registry& r = TheRegistry();
  WDL_MutexLock lock(&r.mutex);
  std::erase_if(r.added, [&](const Bundle& b) { return b.root == root; });
}

bool BundleResources::FindBundle(const std::string& bundleID, std::string* root) {
  if (bundleID.empty()) return false;
  Registry& r = TheRegistry();
  WDL_MutexLock lock(&r.mutex);
  for (const Bundle& b : r.added)
    if (b.identifier == bundleID) {
      *root = b.root;
      return true;
    }
  if (const std::optional<Bundle> own = OwnBundle(r); own && own->identifier == bundleID) {
    *root = own->root;
    return true;
  }
  return false;
}

bool BundleResources::FindResource(const std::string& bundleID, const std::string& name, const std::string& type,
                                   std::string* path) {
  path->clear();
  std::string root;
  if (name.empty() || !FindBundle(bundleID, &root)) return false;
  const fs::path file = fs::path(root) / "Contents" / "Resources" / (type.empty() ? name : name + "." + type);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  *path = file.string();
  return true;
}
