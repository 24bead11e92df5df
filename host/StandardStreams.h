#pragma once
// The process's standard descriptors: made safe to name before anything else
// is opened, and standard output checked when the run ends, so that a report
// that never arrived is not a success.

#include <cstdio>
#include <string_view>

namespace bmhost {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no
// file the run opens later takes its number (and "/dev/stdout" never names the
// input). False when one cannot be opened.
bool OpenClosedStandardDescriptors();

// Writes text to `stream` (stdout or stderr). A failure to write standard
// output is remembered and reported by FinishStandardOutput.
void Print(std::FILE* stream, std::string_view text);

// Exit status of a reader of standard output that has gone (128 + SIGPIPE).
inline constexpr int kReaderGoneStatus = 141;

// Flushes and closes standard output, as the run's last step. Returns
// `status` when everything written reached it. Otherwise, for a run that
// succeeded so far: kReaderGoneStatus, quietly, when its reader has gone (a
// pipe into `head`); else ExitCode::kOutput, after "brindlemoor: cannot write
// standard output: <reason>" on stderr. A run that failed keeps its status.
int FinishStandardOutput(int status);

}  // namespace bmhost
