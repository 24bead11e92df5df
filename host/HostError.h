#pragma once
// Errors the command-line host reports to the user: one line of text and the
// process exit status that goes with the kind of problem.

#include <stdexcept>
#include <string>

namespace bmhost {

// Exit statuses of `brindlemoor`. Each kind of failure has its own value so that
// scripts can tell them apart.
enum class ExitCode : int {
  kOk = 0,
  kInternal = 1,       // an unexpected failure inside the host itself
  kUsage = 2,          // bad command line: unknown option or parameter, value not a number
  kInput = 3,          // input audio missing, unreadable or with an unsupported channel count
  kComponent = 4,      // bundle missing or broken, or the component refused a request
  kOutput = 5,         // the output audio or state file could not be written
  kState = 6,          // state file missing, unreadable, malformed or from another component
  kInterrupted = 130,  // stopped by a signal before the output was complete; the process
                       // exits with 128 + the signal's number (130 for SIGINT)
  kReaderGone = 141,   // the reader of standard output went away (128 + SIGPIPE); the run
                       // ends quietly, with no message
};

class HostError : public std::runtime_error {
 public:
  HostError(ExitCode code, const std::string& message) : std::runtime_error(message), mCode(code) {}
  ExitCode Code() const { return mCode; }

 private:
  ExitCode mCode;  // exit status the process ends with
};

}  // namespace bmhost
