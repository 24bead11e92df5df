#pragma once
// Mounts made by a test in a mount namespace of the test process's own, so
// that they vanish with the process whatever becomes of the test; the
// programs it starts inherit them.

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

// Moves this process into a mount namespace of its own, whose mounts do not
// reach the one it came from. False, with the reason in *why, where that is
// not allowed (no CAP_SYS_ADMIN). Call before the process starts threads.
inline bool OwnMountNamespace(std::string* why) {
  if (unshare(CLONE_NEWNS) != 0) {
    *why = std::string("cannot make a mount namespace: ") + std::strerror(errno);
    return false;
  }
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *why = std::string("cannot make the mounts private: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Makes `to` show `from` (a folder or a file); false with the reason in *why.
inline bool BindMount(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why) {
  if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0) return true;
  *why = "cannot bind " + from.string() + " to " + to.string() + ": " + std::strerror(errno);
  return false;
}
