#pragma once
// Runs the built `brindlemoor` executable and collects what it did.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/AsNobody.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

extern char** environ;

struct CliResult {
  int exitCode = -1;   // exit status, or -1 when killed by a signal
  int signal = 0;      // terminating signal, 0 when it exited
  std::string out;     // everything written to stdout
  std::string err;     // everything written to stderr
};

// Exit status of a child that could not be set up or could not start the program.
inline constexpr int kCannotStart = 126;

struct CliOptions {
  enum class At {
    kStart,   // the file as it is, written from its start
    kEnd,     // written from its end, as after "{ echo a; cmd; } > f"
    kAppend,  // opened for appending, as ">> f"
  };
  std::filesystem::path workDir;   // working folder of the run; empty: the test's own
  std::filesystem::path stdinFrom; // an existing file stdin is opened on; empty: /dev/null
  std::filesystem::path stdoutTo;  // an existing file (a FIFO, say) stdout is opened on;
                                   // empty: stdout is collected in CliResult::out
  At stdoutAt = At::kStart;        // where in stdoutTo the run writes
  int stdoutFd = -1;               // a descriptor stdout is made a copy of (a pipe), or -1
  std::vector<int> closed;         // standard descriptors the run starts with closed
  bool asNobody = false;           // run as the nobody user when the test runs as root
  int nobodyHolds = -1;            // with asNobody: a capability the run holds (CAP_FOWNER, say), or -1
  int goesWithout = -1;            // a capability the run goes without, even as root, or -1
  long fileSizeLimit = -1;         // bytes a file may grow to (ulimit -f), or -1
  long stackLimit = -1;            // bytes of stack (ulimit -s), or -1
};

// A run from the folder workDir, stdout onto stdoutTo when it is given.
inline CliOptions From(const std::filesystem::path& workDir, const std::filesystem::path& stdoutTo = {}) {
  CliOptions options;
  options.workDir = workDir;
  options.stdoutTo = stdoutTo;
  return options;
}

// A run in progress: exe started with args, with every signal at its default
// action and none blocked, stdout (unless sent elsewhere) and stderr going to
// files in a private folder. Wait() collects what it did.
class CliProcess {
 public:
  CliProcess(const std::string& exe, const std::vector<std::string>& args, const CliOptions& options = {})
      : mOutPath((mIo / "stdout").string()), mErrPath((mIo / "stderr").string()) {
    // Everything the child uses is made before fork(): after it, the child
    // only makes system calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string in = options.stdinFrom.empty() ? "/dev/null" : options.stdinFrom.string();
    const bool collectOut = options.stdoutTo.empty() && options.stdoutFd < 0;
    const std::string out = collectOut ? mOutPath : options.stdoutTo.string();
    const int outFlags = collectOut ? O_WRONLY | O_CREAT | O_TRUNC
                                    : O_WRONLY | (options.stdoutAt == CliOptions::At::kAppend ? O_APPEND : 0);
    const std::string workDir = options.workDir.string();

    mPid = fork();
    if (mPid == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      struct sigaction byDefault{};
      byDefault.sa_handler = SIG_DFL;
      for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &byDefault, nullptr);
      const int inFd = open(in.c_str(), O_RDONLY | O_CLOEXEC);
      const int outFd = options.stdoutFd >= 0 ? options.stdoutFd : open(out.c_str(), outFlags | O_CLOEXEC, 0644);
      const int errFd = open(mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (inFd < 0 || outFd < 0 || errFd < 0) _exit(kCannotStart);
      if (!collectOut && options.stdoutAt == CliOptions::At::kEnd) lseek(outFd, 0, SEEK_END);
      if (dup2(inFd, STDIN_FILENO) < 0 || dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0)
        _exit(kCannotStart);
      if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(kCannotStart);
      for (const int fd : options.closed) close(fd);
      if (options.fileSizeLimit >= 0) {
        const struct rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kCannotStart);
      }
      if (options.stackLimit >= 0) {
        const struct rlimit limit{static_cast<rlim_t>(options.stackLimit), static_cast<rlim_t>(options.stackLimit)};
        if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(kCannotStart);
      }
      if (options.goesWithout >= 0 && !GoWithout(options.goesWithout)) _exit(kCannotStart);
      if (options.asNobody &&
          !(options.nobodyHolds >= 0 ? BecomeNobodyHolding(options.nobodyHolds) : BecomeNobody()))
        _exit(kCannotStart);
      execve(exe.c_str(), argv.data(), environ);
      _exit(kCannotStart);
    }
    if (mPid < 0) mStartError = "cannot start " + exe;
  }
  ~CliProcess() {
    if (mPid > 0) Wait();
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // The process, or -1 when it could not be started.
  pid_t Pid() const { return mPid; }

  // True once the process has ended, waiting for that at most `limit`.
  bool EndsWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!mEnded) {
      const pid_t got = waitpid(mPid, &mStatus, WNOHANG);
      if (got == mPid) {
        mEnded = true;
      } else if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return true;
  }

  // Waits for the process to end.
  CliResult Wait() {
    CliResult r;
    if (mPid < 0) {
      r.err = mStartError;
      return r;
    }
    while (!mEnded && waitpid(mPid, &mStatus, 0) < 0 && errno == EINTR) {
    }
    const int status = mStatus;
    mPid = -1;
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    if (std::filesystem::exists(mOutPath)) r.out = ReadWholeFile(mOutPath);
    r.err = ReadWholeFile(mErrPath);
    return r;
  }

 private:
  TempDir mIo;
  std::string mOutPath, mErrPath;
  pid_t mPid = -1;
  bool mEnded = false;  // reaped, with its status in mStatus
  int mStatus = 0;
  std::string mStartError;
};

// Runs exe with args to its end.
inline CliResult RunCli(const std::string& exe, const std::vector<std::string>& args,
                        const CliOptions& options = {}) {
  return CliProcess(exe, args, options).Wait();
}
