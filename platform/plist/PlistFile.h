#pragma once
// Property lists read from files or bytes, XML or binary, every one through the
// same bound on its size and the shape check (PlistShape.h) before the parser
// sees it: what a file holds can neither exhaust memory nor overflow the stack,
// and takes the parser time close to that of a plain list of its size.

#include <cstddef>
#include <string>
#include <string_view>

#include <plist/plist.h>

// The most bytes a property list may have (16 MiB). A saved state is a few
// hundred bytes and a bundle's Info.plist a few kilobytes; a larger file is
// refused without being read whole.
constexpr std::size_t kMaxPlistFileBytes = std::size_t{1} << 24;

// The list the bytes hold (owned by the caller, plist_free), or null with what
// is wrong in *problem, worded to follow the name of a file: "is larger than
// 16 MiB", the shape's problem, or "is not a property list".
plist_t PlistFromBytes(std::string_view bytes, std::string* problem = nullptr);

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
