#include "host/ExistingFile.h"

#include <cerrno>
#include <cstring>

namespace bmhost {

struct stat ExistingFile(const std::string& name, ExitCode code, const std::string& what) {
  struct stat st{};
  if (stat(name.c_str(), &st) == 0) return st;
  const int err = errno;
  const std::string named = what + " '" + name + "'";
  if (err == ENOENT || err == ENOTDIR) throw HostError(code, named + " does not exist");
  throw HostError(code, named + " cannot be read: " + std::strerror(err));
}

}  // namespace bmhost
