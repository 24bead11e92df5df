#pragma once
// Whether a process of the test sleeps waiting on a FIFO (to open it, or to
// read from it), read from /proc, so that a test can act at that moment.

#include <sys/syscall.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// The text of /proc/<pid>/<entry>; empty when it cannot be read.
inline std::string ProcText(pid_t pid, const char* entry) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + entry);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True once the process sleeps in the kernel function `wchan`, or (where the
// kernel hides the name) asleep inside system call number `syscall`; false
// when that has not happened within a minute, a fail-safe only.
inline bool WaitUntilAsleepIn(pid_t pid, const std::string& wchan, long syscall) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ProcText(pid, "wchan") == wchan) return true;
    const std::string stat = ProcText(pid, "stat");
    const std::size_t close = stat.rfind(')');
    const bool asleep = close != std::string::npos && stat.compare(close, 3, ") S") == 0;
    if (asleep && ProcText(pid, "syscall").rfind(std::to_string(syscall) + " ", 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Opening a FIFO that has no writer yet.
inline bool WaitUntilWaitingForAWriter(pid_t pid) { return WaitUntilAsleepIn(pid, "wait_for_partner", SYS_openat); }

// Reading a FIFO whose writer has written nothing more yet.
inline bool WaitUntilWaitingToRead(pid_t pid) { return WaitUntilAsleepIn(pid, "pipe_read", SYS_read); }
