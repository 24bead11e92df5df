#pragma once
// A file the host is about to read, checked for being there before it is opened.

#include <sys/stat.h>

#include <string>

#include "host/HostError.h"

namespace bmhost {

// What stat() says of the file `name` leads to (links followed). Throws
// HostError(code) naming it as `what` ("input file"): "<what> 'name' does not
// exist" when nothing stands there, "<what> 'name' cannot be read: <reason>"
// when the name cannot be followed (a folder on the way that may not be
// entered, say).
struct stat ExistingFile(const std::string& name, ExitCode code, const std::string& what);

}  // namespace bmhost
