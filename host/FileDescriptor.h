/*
 * Owns one descriptor: a move hands it over and leaves -1 behind, and copying is deleted so that a
 * single owner closes it, through Reset or the destructor.
 */
#pragma once
// An open file descriptor that closes itself.

#include <unistd.h>

#include <utility>

namespace bmhost {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : mFd(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    // The self-check keeps a self-move from closing the descriptor it would keep.
    if (this != &other) Reset(std::exchange(other.mFd, -1));
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return mFd; }
  bool Valid() const { return mFd >= 0; }
  // Closes the held descriptor if there is one, then takes fd; with no argument it only closes.
  void Reset(int fd = -1) {
    if (mFd >= 0) close(mFd);
    mFd = fd;
  }

 private:
  int mFd = -1;  // the descriptor, or -1
};

}  // namespace bmhost
