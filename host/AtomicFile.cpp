#include "host/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/FileRights.h"
#include "host/HostError.h"
#include "host/Interrupt.h"
#include "host/StandardStreams.h"

namespace bmhost {

namespace {

// Mode a newly created file would get: 0666 less the process umask. The umask can
// only be read by setting it, so it is put back at once.
mode_t DefaultFileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// Six characters to make a name unique.
std::string RandomSuffix() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet (early at boot): the clock and a count, a name taken being tried again anyway.
    static std::uint64_t count = 0;
    const std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ (++count << 40);
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (8 * i));
  }
  std::string suffix;
  for (const unsigned char b : bytes) suffix += kChars[b % (sizeof kChars - 1)];
  return suffix;
}

// Longest name the folder's file system takes (an O_PATH descriptor will do:
// the answer comes from fstatfs()); 255, the usual one, when it does not say.
std::size_t LongestName(int folder) {
  const long longest = fpathconf(folder, _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

// The start of a hidden name of ours beside `leaf` in `folder`:
// "." + leaf + tag, to which MakeUniqueName adds six characters. When that
// would be longer than the folder takes, leaf is cut short (at the start of a
// UTF-8 character where one lies within three bytes, and never to nothing),
// so that any name the file system takes can be written.
std::string HiddenStem(int folder, const std::string& leaf, const std::string& tag) {
  constexpr std::size_t kSuffix = 6;
  const std::size_t overhead = 1 + tag.size() + kSuffix;
  const std::size_t longest = LongestName(folder);
  std::size_t keep = leaf.size();
  if (overhead + keep > longest) {
    keep = longest > overhead + 1 ? longest - overhead : 1;
    // leaf[keep], the first byte left out, continues a character: cut before
    // the byte that starts it.
    const auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(leaf[i]) & 0xC0) == 0x80; };
    std::size_t cut = keep;
    while (cut > 1 && keep - cut < 3 && continues(cut)) --cut;
    if (!continues(cut)) keep = cut;
  }
  return "." + leaf.substr(0, keep) + tag;
}

// Makes a new name stem + six characters with make(name), which returns false
// with errno set when it fails; another name is tried while the one tried
// exists. The name made, or empty with errno set.
template <class Make>
std::string MakeUniqueName(const std::string& stem, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + RandomSuffix();
    if (make(name)) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

// An unnamed read-write file in the system's temporary folder, gone when closed;
// -1 with errno set when none can be made.
int OpenSpoolFile() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  // A file system without unnamed files: a named one, removed at once.
  std::string pattern = (folder / "brindlemoor-spool-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int named = mkostemp(buf.data(), O_CLOEXEC);
  if (named >= 0) unlink(buf.data());
  return named;
}

// Writes all of [p, p + n) to fd; false with errno set on failure.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t done = write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR && !InterruptRequested()) continue;
      return false;
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

AtomicFile::AtomicFile(const std::filesystem::path& name) : AtomicFile(OutputTarget::Resolve(name.string())) {}

AtomicFile::AtomicFile(OutputTarget target) : mTarget(std::move(target)) {
  switch (mTarget.GetKind()) {
    case OutputTarget::Kind::kReplaced: OpenTemporary(); break;
    case OutputTarget::Kind::kInPlace: OpenInPlace(); break;
    case OutputTarget::Kind::kStandard: OpenStandardStream(); break;
  }
}

AtomicFile::~AtomicFile() {
  if (mFd >= 0) close(mFd);
  if (mStreamFd >= 0) close(mStreamFd);
  if (!mCommitted && !mTempName.empty()) unlinkat(mTarget.Folder(), mTempName.c_str(), 0);
}

std::filesystem::path AtomicFile::TemporaryPath() const {
  if (mTempName.empty()) return {};
  return std::filesystem::path(mTarget.FolderPath()) / mTempName;
}

// Opens a file that is not regular where it stands. A FIFO blocks here until
// it has a reader.
void AtomicFile::OpenInPlace() {
  int fd;
  while ((fd = openat(mTarget.Folder(), mTarget.Leaf().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0 &&
         errno == EINTR) {
    if (InterruptRequested())
      throw HostError(ExitCode::kInterrupted, "interrupted while waiting to write '" + Destination() + "'");
  }
  if (fd < 0) mTarget.Fail("cannot be opened", errno);
  struct stat st{};
  if (fstat(fd, &st) != 0 || !mTarget.Is(IdOf(st))) {
    close(fd);
    mTarget.Fail("was replaced by another file while it was being opened", 0);
  }
  if (lseek(fd, 0, SEEK_CUR) >= 0) {
    mKind = Kind::kInPlace;
    mFd = fd;
    return;
  }
  mKind = Kind::kSpooled;
  mStreamFd = fd;
  mFd = OpenSpoolFile();
  if (mFd < 0) mTarget.Fail("cannot be spooled in the temporary folder", errno);
}

void AtomicFile::OpenStandardStream() {
  mKind = Kind::kSpooled;
  mStreamFd = fcntl(mTarget.StandardDescriptor(), F_DUPFD_CLOEXEC, 0);
  if (mStreamFd < 0) mTarget.Fail("cannot be opened", errno);
  mFd = OpenSpoolFile();
  if (mFd < 0) mTarget.Fail("cannot be spooled in the temporary folder", errno);
}

// The temporary file is the process's own, readable by no one else, until it
// is complete (MatchReplacedFile).
void AtomicFile::OpenTemporary() {
  mKind = Kind::kReplaced;
  const int folder = mTarget.Folder();
  mTempName = MakeUniqueName(HiddenStem(folder, mTarget.Leaf(), ".tmp-"), [&](const std::string& name) {
    mFd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return mFd >= 0;
  });
  if (mTempName.empty()) mTarget.Fail("cannot be created", errno);
}

// Gives the complete temporary file the owner, group and permissions of the
// file it is to replace, as the shell's ">" keeps them, as far as the process
// may (root may give a file away; an ordinary user may at most set the group
// to one of its own): what is not allowed is left as it is, silently. A
// set-user-ID or set-group-ID bit is carried over only when both the owner
// and the group are the old file's, and only after they have been set, since
// changing them clears those bits. A new file gets the usual permissions.
void AtomicFile::MatchReplacedFile() {
  struct stat old{};
  if (fstatat(mTarget.Folder(), mTarget.Leaf().c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode)) {
    fchmod(mFd, DefaultFileMode());
    return;
  }
  constexpr mode_t kSetIds = S_ISUID | S_ISGID;
  const mode_t mode = old.st_mode & 07777;
  fchmod(mFd, mode & ~kSetIds);
  struct stat now{};
  if (fstat(mFd, &now) != 0) return;
  // An id the user namespace does not know shows as the overflow id, which
  // would give the file to whoever that is here.
  const uid_t owner = UserKnownHere(old.st_uid) ? old.st_uid : now.st_uid;
  const gid_t group = GroupKnownHere(old.st_gid) ? old.st_gid : now.st_gid;
  if ((now.st_uid != owner || now.st_gid != group) && fchown(mFd, owner, group) != 0 && now.st_gid != group)
    fchown(mFd, static_cast<uid_t>(-1), group);
  if ((mode & kSetIds) != 0 && fstat(mFd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid)
    fchmod(mFd, mode);
}

void AtomicFile::Write(std::string_view text) {
  if (!WriteAll(mFd, text.data(), text.size())) mTarget.Fail("cannot be written", errno);
}

void AtomicFile::CopySpoolToTarget() {
  if (lseek(mFd, 0, SEEK_SET) != 0) mTarget.Fail("cannot be written", errno);
  std::vector<char> buf(size_t{1} << 16);
  for (;;) {
    const ssize_t n = read(mFd, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      mTarget.Fail("cannot be written", errno);
    }
    if (!WriteAll(mStreamFd, buf.data(), static_cast<size_t>(n))) {
      const int err = errno;
      if (err == EINTR)
        throw HostError(ExitCode::kInterrupted, "interrupted; '" + Destination() + "' incomplete");
      // Standard output or error whose reader has gone ends the run as text
      // written there does; a FIFO named as the output is an output error.
      if (mTarget.GetKind() == OutputTarget::Kind::kStandard) EndRunIfReaderGone(err);
      mTarget.Fail("cannot be written", err);
    }
  }
}

void AtomicFile::Finish() {
  if (mFinished) return;
  if (mKind == Kind::kSpooled) {
    CopySpoolToTarget();
    const int fd = mStreamFd;
    mStreamFd = -1;
    if (close(fd) != 0) mTarget.Fail("cannot be written", errno);
  }
  if (mFd >= 0) {
    if (mKind == Kind::kReplaced) MatchReplacedFile();
    if (mKind != Kind::kSpooled && fsync(mFd) != 0 && errno != EINVAL) mTarget.Fail("cannot be written", errno);
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0) mTarget.Fail("cannot be written", errno);
  }
  mFinished = true;
}

void AtomicFile::Commit() { CommitTogether({this}); }

namespace {

// One file about to take its place by a rename.
struct Replacement {
  AtomicFile* file;
  int folder;         // where its target and temporary file are
  std::string leaf;   // the target's name there
  bool existed;       // a file stood under the name
  std::string kept;   // a second name of that file, or empty
};

// Puts back the files replaced before `failed`, last first; removes every kept
// name that is left. Returns what could not be undone, for the message.
std::string RollBack(std::vector<Replacement>& done, std::size_t failed) {
  std::string notes;
  for (std::size_t i = failed; i-- > 0;) {
    Replacement& r = done[i];
    const std::string name = "'" + r.file->Destination() + "'";
    if (!r.kept.empty()) {
      if (renameat(r.folder, r.kept.c_str(), r.folder, r.leaf.c_str()) == 0)
        r.kept.clear();
      else
        notes += "; " + name + " was replaced and its content before is in '" + r.kept + "' beside it";
    } else if (!r.existed) {
      unlinkat(r.folder, r.leaf.c_str(), 0);
    } else {
      notes += "; " + name + " was replaced all the same";
    }
  }
  for (std::size_t i = failed; i < done.size(); ++i)
    if (!done[i].kept.empty()) unlinkat(done[i].folder, done[i].kept.c_str(), 0);
  return notes;
}

}  // namespace

void CommitTogether(std::initializer_list<AtomicFile*> files) {
  for (AtomicFile* f : files)
    if (f && f->Replaces()) f->Finish();
  // A file that has become one the process may not replace stops the commit
  // before any stream gets its content (and is looked at again before it is kept).
  for (AtomicFile* f : files)
    if (f && f->Replaces() && !f->mCommitted && !f->mTarget.MayReplace()) f->mTarget.FailNotReplaceable();
  for (AtomicFile* f : files)
    if (f) f->Finish();
  if (InterruptRequested()) throw HostError(ExitCode::kInterrupted, "interrupted; no file was replaced");

  std::vector<Replacement> renames;
  for (AtomicFile* f : files) {
    if (!f || !f->Replaces() || f->mCommitted) continue;
    Replacement r{f, f->mTarget.Folder(), f->mTarget.Leaf(), false, {}};
    struct stat st{};
    r.existed = fstatat(r.folder, r.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A second name the process could not remove again is never made: a file
    // that has become another user's in a sticky folder stops the commit here.
    if (r.existed && !f->mTarget.MayReplace()) {
      for (const Replacement& made : renames)
        if (!made.kept.empty()) unlinkat(made.folder, made.kept.c_str(), 0);
      f->mTarget.FailNotReplaceable();
    }
    if (r.existed)
      r.kept = MakeUniqueName(HiddenStem(r.folder, r.leaf, ".old-"), [&](const std::string& name) {
        return linkat(r.folder, r.leaf.c_str(), r.folder, name.c_str(), 0) == 0;
      });
    renames.push_back(std::move(r));
  }
  // What can be put back goes first, so that a failure later can be undone.
  std::stable_partition(renames.begin(), renames.end(),
                        [](const Replacement& r) { return !r.existed || !r.kept.empty(); });

  for (std::size_t i = 0; i < renames.size(); ++i) {
    AtomicFile& f = *renames[i].file;
    if (renameat(renames[i].folder, f.mTempName.c_str(), renames[i].folder, renames[i].leaf.c_str()) != 0) {
      const int err = errno;
      const std::string notes = RollBack(renames, i);
      throw HostError(ExitCode::kOutput,
                      f.mTarget.Describe() + " cannot be replaced: " + std::strerror(err) + notes);
    }
    f.mCommitted = true;
  }
  for (Replacement& r : renames)
    if (!r.kept.empty()) unlinkat(r.folder, r.kept.c_str(), 0);
  for (AtomicFile* f : files)
    if (f) f->mCommitted = true;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
  AtomicFile file(path);
  file.Write(text);
  file.Commit();
}

}  // namespace bmhost
