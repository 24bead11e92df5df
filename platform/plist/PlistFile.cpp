/*
 * Reads property lists from paths, descriptors or byte buffers under a file-size bound. Bytes are
 * read up to one past kMaxPlistFileBytes. PlistFromBytes then sends them, by their first bytes, to
 * the binary or XML reader, both of which fill one PlistBuilder. A refused list gives null and,
 * when a string is passed, a sentence from PlistProblemText naming the bound passed or what is
 * malformed. ReadPlistFile goes through ReadPlistFileAt with the current directory.
 */
#include "platform/plist/PlistFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/plist/BinaryPlistReader.h"
#include "platform/plist/PlistBuilder.h"
#include "platform/plist/XmlPlistReader.h"

namespace {

bool Refuse(std::string* problem, std::string what)
{
  // problem may be null for callers that want only the result.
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
  // The loop runs until end of file or until limit + 1 bytes are held. For example, limit 10 reads
  // at most 11 bytes, and 11 bytes mean too large.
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

std::string PlistProblemText(PlistProblem problem, const std::string& detail)
{
  switch (problem) {
    case PlistProblem::kNone: break;
    // Shifting right by 20 turns bytes into whole MiB, rounded down.
    case PlistProblem::kFileTooLarge: return "is larger than " + std::to_string(kMaxPlistFileBytes >> 20) + " MiB";
    case PlistProblem::kTooDeep: return "nests values more than " + std::to_string(kMaxPlistDepth) + " levels deep";
    case PlistProblem::kTooManyValues: return "holds more than " + std::to_string(kMaxPlistValues) + " values";
    case PlistProblem::kTooLarge:
      return "expands to more than " + std::to_string(kMaxPlistBytes >> 20) + " MiB of strings and data";
    case PlistProblem::kTooManyReferences:
      return "holds more than " + std::to_string(kMaxPlistReferenceBytes >> 20) +
             " MiB of strings with character references, counting a string once per reference";
    case PlistProblem::kTooManyKeys:
      return "holds more than " + std::to_string(kMaxPlistKeyBytes >> 20) +
             " MiB of dictionary keys, counting a dictionary's keys once per key";
    case PlistProblem::kMalformed: return detail.empty() ? "is not a property list" : "is not a property list: " + detail;
  }
  // kNone has no text, so it gives an empty string.
  return {};
}

plist_t PlistFromBytes(std::string_view bytes, std::string* problem, PlistProblem* kind)
{
  PlistBuilder builder;
  // From ReadPlistFrom, at most one byte past the bound arrives, which is enough to be refused
  // here without the whole file having been read.
  if (bytes.size() > kMaxPlistFileBytes) {
    builder.Fail(PlistProblem::kFileTooLarge);
  } else if (bytes.empty()) {
    builder.Fail(PlistProblem::kMalformed, "it is empty");
  } else if (bytes.size() >= 8 && bytes.substr(0, 8) == "bplist00") {
    ReadBinaryPlist(bytes, builder);
  } else if (bytes.find('\0') != std::string_view::npos) {
    // No XML text holds a NUL byte: UTF-16 text, for one, which is not read.
    builder.Fail(PlistProblem::kMalformed);
  } else {
    ReadXmlPlist(bytes, builder);
  }
  // kind is also set when reading succeeds, to kNone.
  if (kind) *kind = builder.Problem();
  if (builder.Problem() != PlistProblem::kNone) {
    Refuse(problem, PlistProblemText(builder.Problem(), builder.Detail()));
    return nullptr;
  }
  return builder.Take();
}

plist_t ReadPlistFrom(int fd, std::string* problem)
{
  std::string bytes;
  // On a read error ReadAtMost has already filled problem.
  if (!ReadAtMost(fd, kMaxPlistFileBytes, &bytes, problem)) return nullptr;
  return PlistFromBytes(bytes, problem);
}

plist_t ReadPlistFile(const std::string& path, std::string* problem)
{
  // AT_FDCWD makes a relative path resolve against the current directory.
  return ReadPlistFileAt(AT_FDCWD, path, problem);
}

plist_t ReadPlistFileAt(int folder, const std::string& path, std::string* problem)
{
  // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY keeps a terminal device
  // from becoming the controlling terminal.
  const int fd = openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Refuse(problem, std::string("cannot be read: ") + std::strerror(errno));
    return nullptr;
  }
  plist_t list = ReadPlistFrom(fd, problem);
  // The descriptor is closed whatever the outcome, once the whole read is done.
  close(fd);
  return list;
}
