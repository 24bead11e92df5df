#include "host/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/FileIdentity.h"
#include "host/HostError.h"
#include "host/Interrupt.h"

namespace bmhost {

namespace {

// Mode a newly created file would get: 0666 less the process umask. The umask can
// only be read by setting it, so it is put back at once.
mode_t DefaultFileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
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

AtomicFile::AtomicFile(std::filesystem::path destination)
    : mDestination(std::move(destination)), mTarget(mDestination) {
  if (mDestination.filename().empty()) Fail("is not a file name", 0);

  struct stat st{};
  if (stat(mDestination.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Fail("is a directory", 0);
    if (!S_ISREG(st.st_mode) && OpenInPlace()) return;
  }
  struct stat link{};
  if (lstat(mDestination.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // Replace the file the link leads to, not the link; a link to nothing
    // creates its target.
    std::error_code ec;
    mTarget = FollowLinks(mDestination, ec);
    if (ec) Fail("cannot be opened", ec.value());
  }
  OpenTemporary();
}

AtomicFile::~AtomicFile() {
  if (mFd >= 0) close(mFd);
  if (mStreamFd >= 0) close(mStreamFd);
  if (!mCommitted && !mTempPath.empty()) unlink(mTempPath.c_str());
}

// Opens a file that is not regular where it stands. A FIFO blocks here until
// it has a reader. False when the name turned out to hold a regular file after all.
bool AtomicFile::OpenInPlace() {
  int fd;
  while ((fd = open(mDestination.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0 && errno == EINTR) {
    if (InterruptRequested())
      throw HostError(ExitCode::kInterrupted, "interrupted while waiting to write '" + mDestination.string() + "'");
  }
  if (fd < 0) Fail("cannot be opened", errno);
  struct stat st{};
  if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  if (lseek(fd, 0, SEEK_CUR) >= 0) {
    mKind = Kind::kInPlace;
    mFd = fd;
    return true;
  }
  mKind = Kind::kSpooled;
  mStreamFd = fd;
  mFd = OpenSpoolFile();
  if (mFd < 0) Fail("cannot be spooled in the temporary folder", errno);
  return true;
}

void AtomicFile::OpenTemporary() {
  mKind = Kind::kReplaced;
  std::filesystem::path folder = mTarget.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = mTarget.filename().string();
  if (name.empty()) Fail("is not a file name", 0);

  std::string pattern = (folder / ("." + name + ".tmp-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  mFd = mkostemp(buf.data(), O_CLOEXEC);
  if (mFd < 0) Fail("cannot be created", errno);
  mTempPath = buf.data();

  // Keep the permissions of a file being replaced; a new file gets the usual ones.
  struct stat st{};
  const mode_t mode =
      (stat(mTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? (st.st_mode & 07777) : DefaultFileMode();
  fchmod(mFd, mode);
}

void AtomicFile::Write(std::string_view text) {
  if (!WriteAll(mFd, text.data(), text.size())) Fail("cannot be written", errno);
}

void AtomicFile::CopySpoolToTarget() {
  if (lseek(mFd, 0, SEEK_SET) != 0) Fail("cannot be written", errno);
  std::vector<char> buf(size_t{1} << 16);
  for (;;) {
    const ssize_t n = read(mFd, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot be written", errno);
    }
    if (!WriteAll(mStreamFd, buf.data(), static_cast<size_t>(n))) {
      if (errno == EINTR)
        throw HostError(ExitCode::kInterrupted, "interrupted; '" + mDestination.string() + "' incomplete");
      Fail("cannot be written", errno);
    }
  }
}

void AtomicFile::Finish() {
  if (mFinished) return;
  if (mKind == Kind::kSpooled) {
    CopySpoolToTarget();
    const int fd = mStreamFd;
    mStreamFd = -1;
    if (close(fd) != 0) Fail("cannot be written", errno);
  }
  if (mFd >= 0) {
    if (mKind != Kind::kSpooled && fsync(mFd) != 0 && errno != EINVAL) Fail("cannot be written", errno);
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0) Fail("cannot be written", errno);
  }
  mFinished = true;
}

void AtomicFile::Commit() {
  Finish();
  if (mKind == Kind::kReplaced && rename(mTempPath.c_str(), mTarget.c_str()) != 0)
    Fail("cannot be replaced", errno);
  mCommitted = true;
}

void CommitTogether(std::initializer_list<AtomicFile*> files) {
  for (AtomicFile* f : files)
    if (f && f->Replaces()) f->Finish();
  for (AtomicFile* f : files)
    if (f) f->Finish();
  for (AtomicFile* f : files)
    if (f) f->Commit();
}

void AtomicFile::Fail(const std::string& what, int err) const {
  std::string message = "output file '" + mDestination.string() + "'";
  if (mTarget != mDestination) message += " (a link to '" + mTarget.string() + "')";
  message += " " + what;
  if (err != 0) message += ": " + std::string(std::strerror(err));
  throw HostError(ExitCode::kOutput, message);
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
  AtomicFile file(path);
  file.Write(text);
  file.Commit();
}

}  // namespace bmhost
