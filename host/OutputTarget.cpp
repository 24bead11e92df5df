#include "host/OutputTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "host/FileRights.h"
#include "host/HostError.h"
#include "host/StandardStreams.h"

namespace bmhost {

namespace {

constexpr int kMaxLinks = 40;  // as many links as the kernel follows in one name

// A name's folder part and its last part: "a/b/c" -> ("a/b", "c"),
// "c" -> (".", "c"), "/c" -> ("/", "c"), "a/" -> ("a", "").
std::pair<std::string, std::string> Split(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {".", name};
  std::string folder = name.substr(0, slash);
  if (folder.empty()) folder = "/";
  return {folder, name.substr(slash + 1)};
}

// The folder `path` names, seen from `from` (ignored for an absolute path);
// invalid with errno set when the kernel cannot follow it.
FileDescriptor OpenFolder(int from, const std::string& path) {
  return FileDescriptor(openat(from, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// What the link `leaf` in `folder` holds; false with errno set when it cannot be read.
bool ReadLink(int folder, const std::string& leaf, std::string* text) {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlinkat(folder, leaf.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      text->assign(buf.data(), static_cast<std::size_t>(n));
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

OutputTarget OutputTarget::Resolve(const std::string& name) {
  OutputTarget t;
  t.mName = name;
  t.mShown = name;
  auto [folderPath, leaf] = Split(name);
  if (leaf.empty()) t.Fail("is not a file name", 0);
  FileDescriptor folder = OpenFolder(AT_FDCWD, folderPath);
  if (!folder.Valid()) t.Fail("cannot be created", errno);

  // What the kernel reaches through the whole name, every link followed.
  struct stat st{};
  if (fstatat(folder.Get(), leaf.c_str(), &st, 0) == 0) {
    if (S_ISDIR(st.st_mode)) t.Fail("is a directory", 0);
    t.mFile = IdOf(st);
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      if (IdOfDescriptor(fd) == t.mFile) {
        // A descriptor closed when the run started is refused here, before
        // any other output is made.
        RequireWritableStandardDescriptor(fd);
        t.mKind = Kind::kStandard;
        t.mStandardFd = fd;
        return t;
      }
    }
    if (!S_ISREG(st.st_mode)) {
      t.mKind = Kind::kInPlace;
      t.mFolder = std::move(folder);
      t.mLeaf = std::move(leaf);
      return t;
    }
  } else if (errno != ENOENT) {
    // Following the links one by one finds where it fails, for the message.
    const int err = errno;
    t.FollowLinks(std::move(folder), std::move(leaf));
    t.Fail("cannot be opened", err);
  }
  t.FollowLinks(std::move(folder), std::move(leaf));
  return t;
}

// Follows links from `leaf` in `folder` to a name that is not a link, which
// must be the file the kernel reached (mFile), or nothing where it reached none.
void OutputTarget::FollowLinks(FileDescriptor folder, std::string leaf) {
  std::optional<FileId> reached;
  for (int links = 0;; ++links) {
    struct stat st{};
    if (fstatat(folder.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) Fail("cannot be opened", errno);
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      reached = IdOf(st);
      break;
    }
    if (links == kMaxLinks) Fail("cannot be opened", ELOOP);
    std::string text;
    if (!ReadLink(folder.Get(), leaf, &text)) Fail("cannot be opened", errno);
    // A relative link is relative to the folder that holds it.
    const std::size_t slash = mShown.rfind('/');
    mShown = text.front() == '/' || slash == std::string::npos ? text : mShown.substr(0, slash + 1) + text;
    auto [nextFolder, nextLeaf] = Split(text);
    if (nextLeaf.empty()) Fail("is not a file name", 0);
    FileDescriptor next = OpenFolder(folder.Get(), nextFolder);
    if (!next.Valid()) Fail("cannot be created", errno);
    folder = std::move(next);
    leaf = std::move(nextLeaf);
  }
  if (reached != mFile) Fail("cannot be opened: its links lead elsewhere than the system follows them", 0);
  const std::optional<FileId> folderId = IdOfDescriptor(folder.Get());
  if (!folderId) Fail("cannot be opened", errno);
  mKind = Kind::kReplaced;
  mFolderId = *folderId;
  mFolder = std::move(folder);
  mLeaf = std::move(leaf);
  if (!MayReplace()) FailNotReplaceable();
}

bool OutputTarget::MayReplace() const {
  struct stat folder{}, file{};
  if (fstat(mFolder.Get(), &folder) != 0 || fstatat(mFolder.Get(), mLeaf.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
    return true;  // no file to replace, or one that the steps to come report on
  return StickyFolderLetsReplace(folder, file);
}

void OutputTarget::FailNotReplaceable() const { Fail("cannot be replaced: another user's file in a sticky folder", 0); }

bool OutputTarget::SameAs(const OutputTarget& other) const {
  if (mFile || other.mFile) return mFile && other.mFile && *mFile == *other.mFile;
  return mFolderId == other.mFolderId && mLeaf == other.mLeaf;
}

std::string OutputTarget::FolderPath() const { return Split(mShown).first; }

std::string OutputTarget::Describe() const {
  std::string text = "output file '" + mName + "'";
  if (mShown != mName) text += " (a link to '" + mShown + "')";
  return text;
}

void OutputTarget::Fail(const std::string& what, int err) const {
  std::string message = Describe() + " " + what;
  if (err != 0) message += ": " + std::string(std::strerror(err));
  throw HostError(ExitCode::kOutput, message);
}

}  // namespace bmhost
