#pragma once
// Signals that would end the process (Ctrl-C, a closing terminal, kill): the
// handler only records the signal; the run looks at it where it waits or
// between blocks and stops cleanly, so that temporary files are removed and
// nothing half-written takes a file's place. The process then exits with
// 128 + the signal's number, as a shell reports a process the signal ended.

namespace bmhost {

// Catches every signal whose default action ends the process, except those
// already ignored when the process started (as under nohup), which stay
// ignored. SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe whose
// reader has gone, or past the file-size limit, fails with EPIPE or EFBIG and
// is handled where it was made (for standard output, StandardStreams.h). Call
// once, first thing in main().
void InstallInterruptHandlers();

bool InterruptRequested();

// The exit status of a run that an interrupt stopped: 128 + the number of the
// first signal that asked it to stop (130, as for SIGINT, when none has).
int InterruptExitStatus();

// While one lives, an interrupt ends every read of `fd` at once: from the
// interrupt on, the descriptor reads as /dev/null, at its end. A library that
// retries reads a signal interrupts (libsndfile does) then stops waiting for
// a FIFO's writer instead of waiting on. One at a time.
class ReadsEndOnInterrupt {
 public:
  explicit ReadsEndOnInterrupt(int fd);
  ~ReadsEndOnInterrupt();
  ReadsEndOnInterrupt(const ReadsEndOnInterrupt&) = delete;
  ReadsEndOnInterrupt& operator=(const ReadsEndOnInterrupt&) = delete;
};

}  // namespace bmhost
