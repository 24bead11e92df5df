#pragma once
// Runs the built `brindlemoor` executable and collects what it did.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

extern char** environ;

struct CliResult {
  int exitCode = -1;   // exit status, or -1 when killed by a signal
  int signal = 0;      // terminating signal, 0 when it exited
  std::string out;     // everything written to stdout
  std::string err;     // everything written to stderr
};

struct CliOptions {
  std::filesystem::path workDir;   // working folder of the run; empty: the test's own
  std::filesystem::path stdoutTo;  // an existing file (a FIFO, say) stdout is opened on;
                                   // empty: stdout is collected in CliResult::out
};

// A run from the folder workDir, stdout onto stdoutTo when it is given.
inline CliOptions From(const std::filesystem::path& workDir, const std::filesystem::path& stdoutTo = {}) {
  CliOptions options;
  options.workDir = workDir;
  options.stdoutTo = stdoutTo;
  return options;
}

// A run in progress: exe started with args, stdout (unless sent elsewhere) and
// stderr going to files in a private folder. Wait() collects what it did.
class CliProcess {
 public:
  CliProcess(const std::string& exe, const std::vector<std::string>& args, const CliOptions& options = {})
      : mOutPath((mIo / "stdout").string()), mErrPath((mIo / "stderr").string()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.stdoutTo.empty())
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdoutTo.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&mPid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (mPid < 0) mStartError = "cannot start " + exe;
  }
  ~CliProcess() {
    if (mPid > 0) Wait();
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // The process, or -1 when it could not be started.
  pid_t Pid() const { return mPid; }

  // Waits for the process to end.
  CliResult Wait() {
    CliResult r;
    if (mPid < 0) {
      r.err = mStartError;
      return r;
    }
    int status = 0;
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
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
  std::string mStartError;
};

// Runs exe with args to its end.
inline CliResult RunCli(const std::string& exe, const std::vector<std::string>& args,
                        const CliOptions& options = {}) {
  return CliProcess(exe, args, options).Wait();
}
