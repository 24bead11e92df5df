#include "host/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace bmhost {

namespace {

constexpr int kMaxLinks = 40;  // as many links as the kernel follows in one name

// The name made absolute, links, "." and ".." resolved through the folders
// that exist, and "." and ".." resolved lexically in the rest. The name is made
// absolute first: weakly_canonical leaves a relative name relative when none of
// its leading parts exists, and "n.wav" would then differ from "./n.wav".
std::filesystem::path Normal(const std::filesystem::path& name) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  if (ec) return name.lexically_normal();
  std::filesystem::path p = std::filesystem::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : p;
}

}  // namespace

std::filesystem::path FollowLinks(const std::filesystem::path& name, std::error_code& ec) {
  ec.clear();
  std::filesystem::path p = name;
  for (int links = 0;; ++links) {
    struct stat st{};
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Normal(p);
    if (links == kMaxLinks) {
      ec = std::error_code(ELOOP, std::generic_category());
      return name;
    }
    const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec) return name;
    // A relative link is relative to the folder holding it. The folder part is
    // kept as it is (not simplified) so that ".." after a linked folder means
    // what the kernel takes it to mean.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa{}, sb{};
  const bool hasA = stat(a.c_str(), &sa) == 0;
  const bool hasB = stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA || hasB) return false;
  std::error_code ea, eb;
  const std::filesystem::path ta = FollowLinks(a, ea);
  const std::filesystem::path tb = FollowLinks(b, eb);
  if (ea || eb) return Normal(a) == Normal(b);
  return ta == tb;
}

bool IsStandardOutput(const std::filesystem::path& name) {
  struct stat file{}, out{};
  if (name.empty() || stat(name.c_str(), &file) != 0 || fstat(STDOUT_FILENO, &out) != 0) return false;
  return file.st_dev == out.st_dev && file.st_ino == out.st_ino;
}

}  // namespace bmhost
