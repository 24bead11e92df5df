#pragma once
// Which file is which: the device and inode a descriptor or a stat() names,
// the same however the file was reached (links, hard links, other mounts of
// the same folder).

#include <sys/stat.h>

#include <optional>

namespace bmhost {

struct FileId {
  dev_t dev = 0;  // device the file lives on
  ino_t ino = 0;  // its inode there
  bool operator==(const FileId&) const = default;
};

inline FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }

// The file fd is open on; nullopt when fd is not open.
inline std::optional<FileId> IdOfDescriptor(int fd) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return std::nullopt;
  return IdOf(st);
}

}  // namespace bmhost
