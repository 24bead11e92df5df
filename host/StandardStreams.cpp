#include "host/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/HostError.h"

namespace bmhost {

namespace {

int gStdoutError = 0;  // errno of the first failed write to standard output, or 0

void NoteStdoutError(int err) {
  if (gStdoutError == 0) gStdoutError = err != 0 ? err : EIO;
}

}  // namespace

bool OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, since those below it are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
}

void Print(std::FILE* stream, std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() && stream == stdout) NoteStdoutError(errno);
}

int FinishStandardOutput(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0) NoteStdoutError(errno);
  if (std::ferror(stdout)) NoteStdoutError(errno);
  errno = 0;
  if (std::fclose(stdout) != 0) NoteStdoutError(errno);
  if (gStdoutError == 0 || status != 0) return status;
  if (gStdoutError == EPIPE) return kReaderGoneStatus;
  std::fprintf(stderr, "brindlemoor: cannot write standard output: %s\n", std::strerror(gStdoutError));
  return static_cast<int>(ExitCode::kOutput);
}

}  // namespace bmhost
