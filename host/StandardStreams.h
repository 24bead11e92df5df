#pragma once
// The process's standard descriptors: made safe to name before anything else
// is opened, refused as outputs when they cannot be written, and standard
// output checked when the run ends, so that a report that never arrived is
// not a success.

#include <cstdio>
#include <string_view>

#include "host/HostError.h"

namespace bmhost {

// Gives each of descriptors 0, 1 and 2 that is closed something to hold its
// number, so that no file the run opens later takes it (and "/dev/stdout"
// never names the input). Descriptor 0 gets /dev/null. Descriptors 1 and 2
// each get the read end of a pipe that has no write end: a write to it fails
// with EBADF, as on the closed descriptor, and no name but those of the
// descriptor itself ("/dev/stdout", "/dev/fd/1", ...) leads to that pipe, so
// every other file, /dev/null included, stays apart from it. False when one
// cannot be had.
bool OpenClosedStandardDescriptors();

// Throws HostError(kOutput, "cannot write standard output: Bad file
// descriptor") ("standard error" for descriptor 2) when the descriptor cannot
// be written at all: closed when the run started, or open for reading only
// (`1< file`). Called before anything meant for it is made.
void RequireWritableStandardDescriptor(int fd);

// Writes text to `stream` (stdout or stderr). A failure to write standard
// output is remembered and reported by FinishStandardOutput.
void Print(std::FILE* stream, std::string_view text);

// Exit status of a reader of standard output that has gone (128 + SIGPIPE).
inline constexpr int kReaderGoneStatus = static_cast<int>(ExitCode::kReaderGone);

// A write to standard output or error (text, or an output written there)
// failed with `err`. When that means its reader has gone (a pipe into
// `head`), the run ends quietly, as other Unix tools end then: throws
// HostError(ExitCode::kReaderGone), which main() turns into kReaderGoneStatus
// and no message. Returns otherwise.
void EndRunIfReaderGone(int err);

// Flushes and closes standard output, as the run's last step. Returns
// `status` when everything written reached it. Otherwise, for a run that
// succeeded so far: kReaderGoneStatus, quietly, when its reader has gone (as
// for EndRunIfReaderGone); else ExitCode::kOutput, after "brindlemoor: cannot
// write standard output: <reason>" on stderr. A run that failed keeps its
// status.
int FinishStandardOutput(int status);

}  // namespace bmhost
