#include "host/FileRights.h"

#include <linux/capability.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace bmhost {

namespace {

// The user id the kernel checks file access with. setfsuid() answers with the
// current one and changes nothing when given an id that is no id.
uid_t FileSystemUid() { return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))); }

// True when `capability` is in the process's effective set, in its own user
// namespace.
bool HasEffectiveCapability(unsigned capability) {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned word = capability / 32;
  return word < _LINUX_CAPABILITY_U32S_3 && (data[word].effective & (1u << (capability % 32))) != 0;
}

// The number a one-line file of /proc/sys holds, or `otherwise`.
unsigned long NumberIn(const char* path, unsigned long otherwise) {
  std::FILE* f = std::fopen(path, "re");
  if (!f) return otherwise;
  unsigned long value = otherwise;
  if (std::fscanf(f, "%lu", &value) != 1) value = otherwise;
  std::fclose(f);
  return value;
}

// `id` against the ranges of `mapFile` (/proc/self/uid_map or gid_map: "first
// id inside, first id outside, count" a line) and the overflow id in `overflowFile`.
bool KnownHere(unsigned long id, const char* mapFile, const char* overflowFile) {
  std::FILE* f = std::fopen(mapFile, "re");
  if (!f) return true;
  constexpr unsigned long kEveryId = 4294967295ul;
  bool known = false, everything = false;
  unsigned long inside, outside, count;
  while (std::fscanf(f, "%lu %lu %lu", &inside, &outside, &count) == 3) {
    if (inside == 0 && outside == 0 && count == kEveryId) everything = true;
    if (id >= inside && id - inside < count) known = true;
  }
  std::fclose(f);
  if (everything) return true;
  return known && id != NumberIn(overflowFile, 65534);
}

}  // namespace

bool UserKnownHere(uid_t id) { return KnownHere(id, "/proc/self/uid_map", "/proc/sys/kernel/overflowuid"); }

bool GroupKnownHere(gid_t id) { return KnownHere(id, "/proc/self/gid_map", "/proc/sys/kernel/overflowgid"); }

bool StickyFolderLetsReplace(const struct stat& folder, const struct stat& file) {
  if ((folder.st_mode & S_ISVTX) == 0) return true;
  const uid_t me = FileSystemUid();
  if ((file.st_uid == me && UserKnownHere(file.st_uid)) || (folder.st_uid == me && UserKnownHere(folder.st_uid)))
    return true;
  // CAP_FOWNER counts only over a file whose owner and group the process's
  // user namespace knows.
  return HasEffectiveCapability(CAP_FOWNER) && UserKnownHere(file.st_uid) && GroupKnownHere(file.st_gid);
}

}  // namespace bmhost
