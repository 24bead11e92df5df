#include "platform/plist/PlistFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/plist/PlistShape.h"

namespace {

bool Refuse(std::string* problem, std::string what)
{
  if (problem) *problem = std::move(what);
  return false;
}

// Reads at most limit + 1 bytes from fd into *bytes, so that a larger file is
// seen as larger without being read whole.
bool ReadAtMost(int fd, std::size_t limit, std::string* bytes, std::string* problem)
{
  struct stat st{};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    bytes->reserve(std::min(static_cast<std::size_t>(st.st_size), limit + 1));
  char block[65536];
  bool ok = true;
  while (bytes->size() <= limit) {
    const ssize_t n = read(fd, block, std::min(sizeof block, limit + 1 - bytes->size()));
    if (n == 0) break;
    if (n < 0) {
      ok = Refuse(problem, std::string("cannot be read: ") + std::strerror(errno));
      break;
    }
    bytes->append(block, static_cast<std::size_t>(n));
  }
  return ok;
}

}  // namespace

plist_t PlistFromBytes(std::string_view bytes, std::string* problem)
{
  if (bytes.size() > kMaxPlistFileBytes) {
    Refuse(problem, "is larger than " + std::to_string(kMaxPlistFileBytes >> 20) + " MiB");
    return nullptr;
  }
  const PlistShape shape = bytes.empty() ? PlistShape::kMalformed : CheckPlistShape(bytes.data(), bytes.size());
  if (shape != PlistShape::kWithinLimits) {
    Refuse(problem, PlistShapeProblem(shape));
    return nullptr;
  }
  plist_t node = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
  if (!node) Refuse(problem, PlistShapeProblem(PlistShape::kMalformed));
  return node;
}

plist_t ReadPlistFrom(int fd, std::string* problem)
{
  std::string bytes;
  if (!ReadAtMost(fd, kMaxPlistFileBytes, &bytes, problem)) return nullptr;
  return PlistFromBytes(bytes, problem);
}

plist_t ReadPlistFile(const std::string& path, std::string* problem)
{
  return ReadPlistFileAt(AT_FDCWD, path, problem);
}

plist_t ReadPlistFileAt(int folder, const std::string& path, std::string* problem)
{
  const int fd = openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Refuse(problem, std::string("cannot be read: ") + std::strerror(errno));
    return nullptr;
  }
  plist_t list = ReadPlistFrom(fd, problem);
  close(fd);
  return list;
}
