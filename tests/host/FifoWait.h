#pragma once
// Whether a process of the test sleeps in opening a FIFO that has no writer,
// read from /proc, so that a test can act at that moment.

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

// True once the process sleeps in opening a FIFO (the kernel names the wait
// "wait_for_partner"; where it hides the name, asleep inside openat); false
// when that has not happened within a minute, a fail-safe only.
inline bool WaitUntilWaitingForAWriter(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ProcText(pid, "wchan") == "wait_for_partner") return true;
    const std::string stat = ProcText(pid, "stat");
    const std::size_t close = stat.rfind(')');
    const bool asleep = close != std::string::npos && stat.compare(close, 3, ") S") == 0;
    if (asleep && ProcText(pid, "syscall").rfind("257 ", 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}
