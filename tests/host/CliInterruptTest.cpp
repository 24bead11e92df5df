// An interrupt while `brindlemoor render` waits to open a FIFO that has no
// writer yet, as the input or as the state to restore: the run ends as every
// interrupted run does, with status 130 and nothing written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/AudioFiles.h"
#include "tests/host/BuiltProgram.h"
#include "tests/host/CliRunner.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ProcText(pid_t pid, const char* entry) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + entry);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True once the process sleeps in opening a FIFO (the kernel names the wait
// "wait_for_partner"; where it hides the name, asleep inside openat); false
// when that has not happened within a minute, a fail-safe only.
bool WaitUntilWaitingForAWriter(pid_t pid) {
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

struct FifoCase {
  const char* what;
  std::vector<std::string> args;  // "{FIFO}" stands for the FIFO
  const char* message;            // after "brindlemoor: "
};
void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.what; }

class InterruptWhileOpening : public ::testing::TestWithParam<FifoCase> {};

TEST_P(InterruptWhileOpening, EndsWithStatus130AndWritesNothing) {
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(a == "{FIFO}" ? fifo.string() : a);
  args.insert(args.end(), {"-o", "out.wav"});

  CliProcess run(kExe, Render(args), From(dir.Path()));
  ASSERT_GT(run.Pid(), 0);
  const bool waiting = WaitUntilWaitingForAWriter(run.Pid());
  kill(run.Pid(), waiting ? SIGINT : SIGKILL);
  const CliResult r = run.Wait();
  ASSERT_TRUE(waiting) << "the run never waited to open the FIFO";
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: " + std::string(GetParam().message) + " '" + fifo.string() + "'\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.Count(), 2u);  // in.wav and the FIFO
}

INSTANTIATE_TEST_SUITE_P(
    Fifos, InterruptWhileOpening,
    ::testing::Values(FifoCase{"Input", {"{FIFO}"}, "interrupted while waiting to read input file"},
                      FifoCase{"State", {"in.wav", "--state", "{FIFO}"}, "interrupted while waiting to read state file"}),
    NameFromWhat());

}  // namespace
