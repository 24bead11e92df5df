// Signals that would end `brindlemoor render`: while it waits to open a FIFO
// that has no writer yet (as the input or as the state to restore), while it
// waits for a FIFO's writer to write, and in the middle of rendering. The run
// ends as every interrupted run does, with 128 + the signal's number, one line
// on stderr and nothing written; the files it would have replaced stay as they
// were and no temporary file is left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/FileDescriptor.h"
#include "tests/host/AudioFiles.h"
#include "tests/host/BuiltProgram.h"
#include "tests/host/CliRunner.h"
#include "tests/host/FifoWait.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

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


// ---------------------------------------------------------------------------
// A FIFO input whose writer has written part of it and waits: the interrupt
// ends the waiting read at once, whether it falls in the header or on a block
// boundary, where the read would otherwise look like the end of the input.

// Where the samples of a WAV file begin: after the "data" chunk's header.
std::size_t DataOffset(const std::string& wav) {
  const std::size_t data = wav.find("data");
  return data == std::string::npos ? 0 : data + 8;
}

struct WaitingReadCase {
  const char* what;
  int blocksWritten;    // whole blocks of 512 frames after the header; -1: part of the header only
  const char* message;  // after "brindlemoor: ", with {FIFO}
};
void PrintTo(const WaitingReadCase& c, std::ostream* os) { *os << c.what; }

class InterruptWhileReading : public ::testing::TestWithParam<WaitingReadCase> {};

TEST_P(InterruptWhileReading, EndsTheReadAtOnceWithStatus130AndWritesNothing) {
  const WaitingReadCase& c = GetParam();
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 20000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const std::string wav = ReadWholeFile(dir / "in.wav");
  const std::size_t offset = DataOffset(wav);
  ASSERT_GT(offset, 0u);
  const std::size_t written = c.blocksWritten < 0 ? 20 : offset + static_cast<std::size_t>(c.blocksWritten) * 512 * 4;
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading and writing, the FIFO never makes the run wait to
  // open it; the writer writes part of the file and then waits.
  bmhost::FileDescriptor writer(open(fifo.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(writer.Valid());
  ASSERT_EQ(write(writer.Get(), wav.data(), written), static_cast<ssize_t>(written));

  CliProcess run(kExe, Render({fifo.string(), "-o", "out.wav", "--block", "512"}), From(dir.Path()));
  ASSERT_GT(run.Pid(), 0);
  const bool waiting = WaitUntilWaitingToRead(run.Pid());
  kill(run.Pid(), waiting ? SIGINT : SIGKILL);
  // A run that goes on waiting is let go by the writer's end, a fail-safe only.
  const bool endedAtOnce = run.EndsWithin(std::chrono::seconds(10));
  writer.Reset();
  const CliResult r = run.Wait();
  ASSERT_TRUE(waiting) << "the run never waited to read the FIFO";
  EXPECT_TRUE(endedAtOnce) << "the run went on waiting for the writer";
  EXPECT_EQ(r.exitCode, 130) << r.err;
  std::string message = c.message;
  if (const size_t p = message.find("{FIFO}"); p != std::string::npos) message.replace(p, 6, fifo.string());
  EXPECT_EQ(r.err, "brindlemoor: " + message + "\n");
  EXPECT_EQ(dir.Count(), 2u);  // in.wav and the FIFO
}

INSTANTIATE_TEST_SUITE_P(
    Fifos, InterruptWhileReading,
    ::testing::Values(
        WaitingReadCase{"InTheHeader", -1, "interrupted while waiting to read input file '{FIFO}'"},
        WaitingReadCase{"OnABlockBoundary", 3, "interrupted; 'out.wav' left as it was"}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// Every signal whose default action ends the process, in the middle of a
// render with both outputs on their way.

std::string SignalName(int sig) {
  if (sig == SIGRTMIN) return "RTMIN";
  if (sig == SIGRTMAX) return "RTMAX";
  const char* name = sigabbrev_np(sig);
  return name ? name : std::to_string(sig);
}

class SignalMidRender : public ::testing::TestWithParam<int> {};

TEST_P(SignalMidRender, EndsTheRunWith128PlusItsNumberAndLeavesEveryFileAsItWas) {
  const int sig = GetParam();
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 44100 * 30, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  WriteText(dir / "out.wav", "previous output");
  WriteText(dir / "s.aupreset", "previous state");
  CliProcess run(kExe, Render({"in.wav", "-o", "out.wav", "--save-state", "s.aupreset", "--offline"}),
                 From(dir.Path()));
  ASSERT_GT(run.Pid(), 0);
  // The render is under way once the output's temporary file stands beside it.
  bool rendering = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!rendering && std::chrono::steady_clock::now() < deadline) {
    for (const auto& e : fs::directory_iterator(dir.Path()))
      rendering = rendering || e.path().filename().string().rfind(".s.aupreset.tmp-", 0) == 0;
    if (!rendering) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(run.Pid(), rendering ? sig : SIGKILL);
  const CliResult r = run.Wait();
  ASSERT_TRUE(rendering) << "the render never began";
  EXPECT_EQ(r.signal, 0) << "ended by the signal itself";
  EXPECT_EQ(r.exitCode, 128 + sig) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: interrupted; 'out.wav' left as it was\n");
  EXPECT_EQ(ReadWholeFile(dir / "out.wav"), "previous output");
  EXPECT_EQ(ReadWholeFile(dir / "s.aupreset"), "previous state");
  EXPECT_EQ(dir.Count(), 3u);  // in.wav, out.wav, s.aupreset: no temporary file left
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalMidRender,
    ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                      SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGRTMIN,
                      SIGRTMAX),
    [](const ::testing::TestParamInfo<int>& info) { return SignalName(info.param); });

// ---------------------------------------------------------------------------
// A file-size limit (ulimit -f) that the output reaches: the write fails as
// any write does, with a message, instead of the process being killed.

TEST(FileSizeLimit, IsAnOutputErrorAndLeavesNoTemporaryFile) {
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 30000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  CliOptions options = From(dir.Path());
  options.fileSizeLimit = 64 * 1024;  // the output takes 240000 bytes of samples
  const CliResult r = RunCli(kExe, Render({"in.wav", "-o", "big.wav"}), options);
  EXPECT_EQ(r.signal, 0) << "ended by SIGXFSZ";
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: cannot write output file 'big.wav': System error : File too large.\n");
  EXPECT_EQ(dir.Count(), 1u);  // in.wav
}

}  // namespace
