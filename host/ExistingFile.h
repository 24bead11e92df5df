#pragma once
// A file the host reads, opened once by its name: everything the run learns of
// it (what it is, which file it is, what it holds) comes from the descriptor,
// so that it never meets another file under the same name.

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "host/FileDescriptor.h"
#include "host/HostError.h"

namespace bmhost {

struct ExistingFile {
  FileDescriptor fd;  // open with the flags asked for
  struct stat st{};   // what fstat says of it
};

// Opens `name` (links followed) with `flags` (O_CLOEXEC is added). Throws
// HostError(code) naming it as `what` ("input file"): "<what> 'name' does not
// exist" when nothing stands there, "<what> 'name' cannot be read: <reason>"
// when it cannot be opened (a folder on the way that may not be entered, say).
// Opening a FIFO waits for its writer; an interrupt ends the wait with
// HostError(kInterrupted) "interrupted while waiting to read <what> 'name'".
ExistingFile OpenExisting(const std::string& name, int flags, ExitCode code, const std::string& what);

// Throws HostError(kInterrupted) "interrupted while waiting to read <what>
// 'name'" when an interrupt has come: a read that failed or ended early was
// ended by it.
void ThrowIfInterrupted(const std::string& name, const std::string& what);

}  // namespace bmhost
