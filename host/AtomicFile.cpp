#include "host/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/HostError.h"

namespace bmhost {

namespace {

// Mode a newly created file would get: 0666 less the process umask. The umask can
// only be read by setting it, so it is put back at once.
mode_t DefaultFileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path destination) : mDestination(std::move(destination)) {
  std::filesystem::path folder = mDestination.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = mDestination.filename().string();
  if (name.empty()) Fail("is not a file name", 0);

  std::string pattern = (folder / ("." + name + ".tmp-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  mFd = mkostemp(buf.data(), O_CLOEXEC);
  if (mFd < 0) Fail("cannot be created", errno);
  mTempPath = buf.data();

  // Keep the permissions of a file being replaced; a new file gets the usual ones.
  struct stat st{};
  const mode_t mode = (stat(mDestination.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                          ? (st.st_mode & 07777)
                          : DefaultFileMode();
  fchmod(mFd, mode);
}

AtomicFile::~AtomicFile() {
  if (mFd >= 0) close(mFd);
  if (!mCommitted && !mTempPath.empty()) unlink(mTempPath.c_str());
}

void AtomicFile::Write(std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(mFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot be written", errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void AtomicFile::Commit() {
  if (mFd >= 0) {
    if (fsync(mFd) != 0 && errno != EINVAL) Fail("cannot be written", errno);
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0) Fail("cannot be written", errno);
  }
  if (rename(mTempPath.c_str(), mDestination.c_str()) != 0) Fail("cannot be replaced", errno);
  mCommitted = true;
}

void AtomicFile::Fail(const std::string& what, int err) const {
  std::string message = "output file '" + mDestination.string() + "' " + what;
  if (err != 0) message += ": " + std::string(std::strerror(err));
  throw HostError(ExitCode::kOutput, message);
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
  AtomicFile file(path);
  file.Write(text);
  file.Commit();
}

}  // namespace bmhost
