#pragma once
// Files that are not regular files, for tests of what writes to them: a FIFO
// with a reader, and character devices that the code under test can never
// replace, whatever it does.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

// For its life, the signal is ignored, as the command-line host ignores
// SIGPIPE: a write to a FIFO whose reader has gone then fails with EPIPE
// instead of ending the process. The action before is put back at the end.
class IgnoredSignal {
 public:
  explicit IgnoredSignal(int signal) : mSignal(signal) {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigaction(mSignal, &ignore, &mBefore);
  }
  ~IgnoredSignal() { sigaction(mSignal, &mBefore, nullptr); }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

 private:
  int mSignal;
  struct sigaction mBefore {};
};

// A FIFO and a thread that reads everything written to it, from the moment a
// writer opens it until the last writer closes it (or, told to, one that
// closes it again at once without reading). The reader is released at
// the end even when the code under test has put something else in the FIFO's
// place.
class FifoReader {
 public:
  enum class Reads { kAll, kNothing };

  explicit FifoReader(std::filesystem::path path, Reads reads = Reads::kAll) : mPath(std::move(path)) {
    if (mkfifo(mPath.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + std::string(strerror(errno)));
    mInode = open(mPath.c_str(), O_PATH | O_CLOEXEC);
    if (mInode < 0) throw std::runtime_error("cannot hold the FIFO: " + std::string(strerror(errno)));
    mThread = std::thread([this, reads] {
      const int fd = open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && reads == Reads::kAll) {
        char buf[65536];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
          if (n < 0) {
            if (errno == EINTR) continue;
            break;
          }
          mData.append(buf, static_cast<size_t>(n));
        }
      }
      if (fd >= 0) close(fd);
      mDone = true;
    });
  }
  ~FifoReader() {
    Finish();
    close(mInode);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  const std::filesystem::path& Path() const { return mPath; }

  // Everything read. Call after the writer has closed.
  std::string Take() {
    Finish();
    return mData;
  }

 private:
  void Finish() {
    if (!mThread.joinable()) return;
    // A reader still waiting for a writer is released by one that writes
    // nothing, opened through the FIFO itself rather than its name.
    const std::string self = "/proc/self/fd/" + std::to_string(mInode);
    while (!mDone) {
      const int fd = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mThread.join();
  }

  std::filesystem::path mPath;       // the FIFO
  int mInode = -1;                   // the FIFO itself (O_PATH), whatever its name comes to hold
  std::string mData;                 // what was read; the thread's until mDone
  std::atomic<bool> mDone{false};    // the reader has finished
  std::thread mThread;               // the reader
};

// A character device of the memory driver, by its name under /dev and its
// Linux device numbers.
struct CharDevice {
  const char* name;
  unsigned major;
  unsigned minor;
};
inline constexpr CharDevice kNullDevice{"null", 1, 3};  // takes everything written
inline constexpr CharDevice kFullDevice{"full", 1, 7};  // refuses every write: no space left

// The device to write to: the system's /dev/<name> when this process cannot
// change /dev, so that nothing there can be replaced; otherwise (as root) a
// node for the same device made in `dir`. Empty, with the reason in *why,
// when neither can be had.
inline std::filesystem::path SafeDevice(const TempDir& dir, const CharDevice& device, std::string* why) {
  const std::filesystem::path system = std::string("/dev/") + device.name;
  const dev_t number = makedev(device.major, device.minor);
  struct stat st{};
  if (access("/dev", W_OK) != 0 && stat(system.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == number)
    return system;
  const std::filesystem::path node = dir / device.name;
  if (mknod(node.c_str(), S_IFCHR | 0666, number) != 0) {
    *why = "/dev can be changed by this process and no device node can be made in " + dir.Path().string() + ": " +
           strerror(errno);
    return {};
  }
  const int fd = open(node.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = "a device node made in " + dir.Path().string() + " cannot be opened: " + strerror(errno);
    return {};
  }
  close(fd);
  return node;
}

// True when path is still that device (not replaced by a file).
inline bool IsDevice(const std::filesystem::path& path, const CharDevice& device) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(device.major, device.minor);
}

// True when path is still a FIFO (not replaced by a file).
inline bool IsFifo(const std::filesystem::path& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
