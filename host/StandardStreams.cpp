#include "host/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/HostError.h"

namespace bmhost {

namespace {

int gStdoutError = 0;  // errno of the first failed write to standard output, or 0

void NoteStdoutError(int err) {
  if (gStdoutError == 0) gStdoutError = err != 0 ? err : EIO;
}

// True when a write to a standard stream failed because its reader has gone
// (SIGPIPE is ignored, so the write fails instead of ending the process).
bool ReaderHasGone(int err) { return err == EPIPE; }

}  // namespace

bool OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, since those below it are open; a
    // pipe's read end is made before its write end.
    int opened = -1;
    if (fd == STDIN_FILENO) {
      opened = open("/dev/null", O_RDONLY);
    } else {
      int ends[2];
      if (pipe(ends) == 0) {
        close(ends[1]);
        opened = ends[0];
      }
    }
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
}

void RequireWritableStandardDescriptor(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1 && (flags & O_PATH) == 0 && (flags & O_ACCMODE) != O_RDONLY) return;
  throw HostError(ExitCode::kOutput, std::string("cannot write ") +
                                         (fd == STDERR_FILENO ? "standard error" : "standard output") + ": " +
                                         std::strerror(EBADF));
}

void Print(std::FILE* stream, std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() && stream == stdout) NoteStdoutError(errno);
}

void EndRunIfReaderGone(int err) {
  if (ReaderHasGone(err)) throw HostError(ExitCode::kReaderGone, "");
}

int FinishStandardOutput(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0) NoteStdoutError(errno);
  if (std::ferror(stdout)) NoteStdoutError(errno);
  errno = 0;
  if (std::fclose(stdout) != 0) NoteStdoutError(errno);
  if (gStdoutError == 0 || status != 0) return status;
  if (ReaderHasGone(gStdoutError)) return kReaderGoneStatus;
  std::fprintf(stderr, "brindlemoor: cannot write standard output: %s\n", std::strerror(gStdoutError));
  return static_cast<int>(ExitCode::kOutput);
}

}  // namespace bmhost
