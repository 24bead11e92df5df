#pragma once
// Property lists read from files or bytes, XML or binary, every one within the
// bounds of PlistLimits.h, counted as the tree is built (PlistBuilder.h): what
// a file holds can neither exhaust memory nor overflow the stack, and is read
// in time close to that of a plain list of its size.

#include <cstddef>
#include <string>
#include <string_view>

#include <plist/plist.h>

#include "platform/plist/PlistLimits.h"

// The list the bytes hold (owned by the caller, plist_free), or null with what
// is wrong in *problem, worded to follow the name of a file (PlistProblemText):
// "is larger than 16 MiB", a bound passed, or "is not a property list: line
// 3: mismatched tag"; and in *kind which. A list that begins with "bplist00"
// is binary; any other is XML. Text holding a NUL byte (UTF-16, for one) is
// "not a property list".
plist_t PlistFromBytes(std::string_view bytes, std::string* problem = nullptr, PlistProblem* kind = nullptr);

// The list read from fd, from where it stands to its end, as PlistFromBytes
// reads bytes; null with what is wrong in *problem, also "cannot be read:
// <reason>". The descriptor stays the caller's. A signal that interrupts a
// read (of a FIFO whose writer has not written yet, say) ends it with
// "Interrupted system call", so that the caller can act on it.
plist_t ReadPlistFrom(int fd, std::string* problem = nullptr);

// The list the file at path holds, read as PlistFromBytes reads bytes; null
// with what is wrong in *problem, also "cannot be read: <reason>". A signal
// that interrupts the open or a read (of a FIFO with no writer yet, say) ends
// it with "Interrupted system call", so that the caller can act on it.
plist_t ReadPlistFile(const std::string& path, std::string* problem = nullptr);

// The same for the file at path below the folder open as `folder` (a relative
// path; AT_FDCWD for the working folder), as openat finds it.
plist_t ReadPlistFileAt(int folder, const std::string& path, std::string* problem = nullptr);
