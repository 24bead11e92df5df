#pragma once
// Which file a name leads to: symbolic links followed, and whether two names
// lead to one file however each is spelled.

#include <filesystem>
#include <system_error>

namespace bmhost {

// Follows symbolic links from `name` until a name that is not a link, whether
// or not a file stands there, and returns that name made absolute with "." and
// ".." resolved. A name that is not a link is returned the same way. Sets ec
// (ELOOP after 40 links, or the error of reading a link) and returns `name`
// when the chain cannot be followed.
std::filesystem::path FollowLinks(const std::filesystem::path& name, std::error_code& ec);

// True when a and b lead to one file: the same file on disk (device and inode,
// so hard links and links count), or, where neither exists yet, the same place
// once links, "." and ".." are resolved.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// True when `name` leads to the file standard output is open on (a pipe
// through /dev/stdout, say); false for an empty name or a closed standard output.
bool IsStandardOutput(const std::filesystem::path& name);

}  // namespace bmhost
