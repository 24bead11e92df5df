#pragma once
// Code run as an ordinary user. Root may enter any folder, replace any file
// and link to any file; a test of what an ordinary user meets runs its body
// in a child process that has given up root for the nobody user. Also other
// sets of rights: nobody holding one capability, root going without one, and
// root of a user namespace that knows no other user.

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <functional>
#include <optional>
#include <string>

// The user id and group id of "nobody" on Debian.
inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

// A user and group that are neither root nor nobody, with no name.
inline constexpr uid_t kThirdUid = 54321;
inline constexpr gid_t kThirdGid = 54321;

// Gives up root for nobody; true when done (or when not root to begin with).
inline bool BecomeNobody() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobodyGid) == 0 && setuid(kNobodyUid) == 0;
}

// Gives up root for nobody, a member of `group` besides nogroup; true when done.
inline bool BecomeNobodyInGroup(gid_t group) {
  return geteuid() == 0 && setgroups(1, &group) == 0 && setgid(kNobodyGid) == 0 && setuid(kNobodyUid) == 0;
}

// Puts `capability` in or takes it out of the process's effective, permitted
// and inheritable sets, leaving the others as they are unless `only`, when it
// is the one capability held; true when done.
inline bool SetCapability(int capability, bool held, bool only = false) {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (!only && syscall(SYS_capget, &header, data) != 0) return false;
  __user_cap_data_struct& d = data[capability / 32];
  const __u32 bit = 1u << (capability % 32);
  for (__u32* set : {&d.effective, &d.permitted, &d.inheritable}) *set = held ? (*set | bit) : (*set & ~bit);
  return syscall(SYS_capset, &header, data) == 0;
}

// Root going without `capability`, also in the programs it starts (it leaves
// the bounding set); true when done.
inline bool GoWithout(int capability) {
  return geteuid() == 0 && prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) == 0 && SetCapability(capability, false);
}

// Gives up root for nobody holding `capability` alone, also in the programs it
// starts (an ambient capability); true when done.
inline bool BecomeNobodyHolding(int capability) {
  return geteuid() == 0 && prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) == 0 && BecomeNobody() &&
         SetCapability(capability, true, true) && prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, capability, 0, 0) == 0;
}

// Makes the process root of a user namespace of its own whose user and group
// ids are `map` ("inside outside count" a line, the same for both): every
// other user and group shows as the overflow id there, and the capabilities it
// holds there reach no file of theirs. A helper process left behind in the
// namespace the process came from writes the map. True when done; not allowed
// everywhere (in a chroot, say, or where user namespaces are off).
inline bool BecomeRootOfOwnUserNamespace(const char* map = "0 0 1") {
  if (geteuid() != 0) return false;
  int go[2];
  if (pipe(go) != 0) return false;
  const pid_t process = getpid();
  const pid_t helper = fork();
  if (helper < 0) return false;
  if (helper == 0) {
    close(go[1]);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(1);
    bool done = true;
    for (const char* which : {"uid_map", "gid_map"}) {
      const std::string file = "/proc/" + std::to_string(process) + "/" + which;
      const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
      done = done && fd >= 0 && write(fd, map, std::strlen(map)) == static_cast<ssize_t>(std::strlen(map));
      if (fd >= 0) close(fd);
    }
    _exit(done ? 0 : 1);
  }
  close(go[0]);
  const bool unshared = unshare(CLONE_NEWUSER) == 0;
  if (unshared && write(go[1], "x", 1) != 1) return false;
  close(go[1]);
  int status = 0;
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
  }
  return unshared && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same, then nobody there (65534, which `map` must hold).
inline bool BecomeNobodyOfOwnUserNamespace(const char* map) {
  return BecomeRootOfOwnUserNamespace(map) && setgroups(0, nullptr) == 0 && setgid(kNobodyGid) == 0 &&
         setuid(kNobodyUid) == 0;
}

// What `body` returns, run in a child process that has taken the rights
// `become` gives (and returned true); nullopt when `become` failed or the
// child did not finish. The test process must have no other threads.
inline std::optional<std::string> InChildAs(const std::function<bool()>& become,
                                            const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(fds[0]);
    if (!become()) _exit(2);
    const std::string said = body();
    _exit(write(fds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 3);
  }
  close(fds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return said;
}

// What `body` returns, run in a child process as an ordinary user; nullopt when
// the child could not give up root or did not finish.
inline std::optional<std::string> InChildAsOrdinaryUser(const std::function<std::string()>& body) {
  return InChildAs(BecomeNobody, body);
}
