/*
 * Opens an existing file by name and takes its stat from the descriptor that open returned,
 * turning each failure into a HostError with the caller's exit code.
 */
#include "host/ExistingFile.h"

#include <cerrno>
#include <cstring>

#include "host/Interrupt.h"

namespace bmhost {

void ThrowIfInterrupted(const std::string& name, const std::string& what) {
  if (InterruptRequested())
    throw HostError(ExitCode::kInterrupted, "interrupted while waiting to read " + what + " '" + name + "'");
}

ExistingFile OpenExisting(const std::string& name, int flags, ExitCode code, const std::string& what) {
  const std::string named = what + " '" + name + "'";
  ExistingFile file;
  // The loop below retries open while a signal interrupts it with EINTR, and stops by throwing
  // once ThrowIfInterrupted sees a recorded interrupt.
  int fd;
  while ((fd = open(name.c_str(), flags | O_CLOEXEC)) < 0 && errno == EINTR) ThrowIfInterrupted(name, what);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) throw HostError(code, named + " does not exist");
    throw HostError(code, named + " cannot be read: " + std::strerror(err));
  }
  // Giving the descriptor to file first means a throw from fstat closes it as file unwinds.
  file.fd.Reset(fd);
  if (fstat(fd, &file.st) != 0) throw HostError(code, named + " cannot be read: " + std::strerror(errno));
  return file;
}

}  // namespace bmhost
