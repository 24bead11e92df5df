// `brindlemoor` and its standard descriptors: started with some closed,
// with standard output on a regular file the shell opened, and with standard
// output that cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/host/AudioFiles.h"
#include "tests/host/BuiltProgram.h"
#include "tests/host/CliRunner.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Editor(std::vector<std::string> args) {
  args.insert(args.begin(), {"editor", "--component", kComponent});
  return args;
}

// ---------------------------------------------------------------------------
// Closed standard descriptors: the files the run opens never take their
// numbers, and what is meant for a closed standard output or error fails as a
// write to a closed descriptor does (an output, or a summary or report, before
// anything is written); a closed standard error otherwise only loses the
// messages. Every file in the folder stays as it was.

// Every entry of a folder: a regular file's content, a link's target.
std::map<std::string, std::string> Entries(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink())
      entries[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      entries[name] = ReadWholeFile(e.path());
    else
      entries[name] = "other";
  }
  return entries;
}

struct ClosedCase {
  const char* what;
  std::vector<std::string> args;  // run in a folder holding in.wav, out.wav, state.aupreset and link (to /dev/stdout)
  std::vector<int> closed;        // descriptors closed at the start
  int exitCode;
  const char* err;                // the whole of stderr (nothing when it is closed)
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.what; }

class ClosedStandardDescriptor : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedStandardDescriptor, IsAnErrorToWriteToAndChangesNoFile) {
  const ClosedCase& c = GetParam();
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteText(dir / "out.wav", "previous output");
  WriteText(dir / "state.aupreset", "previous state");
  fs::create_symlink("/dev/stdout", dir / "link");
  const std::map<std::string, std::string> before = Entries(dir.Path());
  CliOptions options = From(dir.Path());
  options.closed = c.closed;
  const CliResult r = RunCli(kExe, c.args, options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(Entries(dir.Path()), before);  // nothing replaced, nothing left behind
}

const char* const kClosedStdout = "brindlemoor: cannot write standard output: Bad file descriptor\n";
const std::vector<int> kOut = {STDOUT_FILENO};
const std::vector<int> kErr = {STDERR_FILENO};
const std::vector<int> kOutAndErr = {STDOUT_FILENO, STDERR_FILENO};

INSTANTIATE_TEST_SUITE_P(
    Descriptors, ClosedStandardDescriptor,
    ::testing::Values(
        ClosedCase{"AudioToClosedStandardOutput", Render({"in.wav", "-o", "/dev/stdout"}), kOut, 5, kClosedStdout},
        ClosedCase{"AudioToItsDescriptor", Render({"in.wav", "-o", "/dev/fd/1"}), kOut, 5, kClosedStdout},
        ClosedCase{"AudioToItsProcName", Render({"in.wav", "-o", "/proc/self/fd/1"}), kOut, 5, kClosedStdout},
        ClosedCase{"AudioThroughALinkToIt", Render({"in.wav", "-o", "link"}), kOut, 5, kClosedStdout},
        ClosedCase{"SavedStateToIt", Render({"in.wav", "-o", "out.wav", "--save-state", "/dev/stdout"}), kOut, 5,
                   kClosedStdout},
        ClosedCase{"SavedStateToItBesideANullDevice",
                   Render({"in.wav", "-o", "/dev/null", "--save-state", "/dev/stdout"}), kOut, 5, kClosedStdout},
        ClosedCase{"RenderSummaryToIt", Render({"in.wav", "-o", "out.wav", "--save-state", "state.aupreset"}), kOut,
                   5, kClosedStdout},
        ClosedCase{"EditorImageToIt", Editor({"-o", "/dev/stdout"}), kOut, 5, kClosedStdout},
        ClosedCase{"EditorReportToIt", Editor({"-o", "e.png"}), kOut, 5, kClosedStdout},
        ClosedCase{"InfoToIt", {"info", "--component", kComponent}, kOut, 5, kClosedStdout},
        ClosedCase{"HelpToIt", {"--help"}, kOut, 5, kClosedStdout},
        ClosedCase{"FailingRunKeepsItsStatus", {"info", "--component", "none.component"}, kOut, 4,
                   "brindlemoor: component bundle 'none.component' does not exist\n"},
        ClosedCase{"AudioToClosedStandardError", Render({"in.wav", "-o", "/dev/stderr"}), kErr, 5, ""},
        ClosedCase{"EditorImageToClosedStandardError", Editor({"-o", "/dev/fd/2"}), kErr, 5, ""},
        ClosedCase{"NullDeviceBesideClosedStandardError", Render({"in.wav", "-o", "/dev/null"}), kErr, 0, ""},
        ClosedCase{"FailingRunWithClosedStandardError", Render({"missing.wav", "-o", "out.wav"}), kErr, 3, ""},
        ClosedCase{"AudioToStandardOutputBothClosed", Render({"in.wav", "-o", "/dev/stdout"}), kOutAndErr, 5, ""},
        ClosedCase{"AudioToStandardErrorBothClosed", Render({"in.wav", "-o", "/dev/stderr"}), kOutAndErr, 5, ""},
        ClosedCase{"InputFromClosedStandardInput", Render({"/dev/stdin", "-o", "out.wav"}), {STDIN_FILENO}, 3,
                   "brindlemoor: cannot read input file '/dev/stdin': Format not recognised.\n"},
        ClosedCase{"AllThreeClosed", Render({"in.wav", "-o", "/dev/fd/0"}),
                   {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, 5, ""}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// Standard output on a regular file: the content goes where the shell opened
// it, after what the file held ("keep\n"), never replacing the file.

struct RegularStdoutCase {
  const char* what;
  std::vector<std::string> args;  // "/dev/stdout" is one of the outputs
  const char* plainOutput;        // the same content written to a plain file by the same args
  CliOptions::At at;              // appending (">>") or after what came before ("{ echo; cmd; } >")
  bool audio;                     // the content is a WAV, compared by its samples
  const char* stderrHolds;        // the summary or report, which goes to stderr
};
void PrintTo(const RegularStdoutCase& c, std::ostream* os) { *os << c.what; }

class RegularFileAsStandardOutput : public ::testing::TestWithParam<RegularStdoutCase> {};

TEST_P(RegularFileAsStandardOutput, GetsTheContentAfterWhatItHeld) {
  const RegularStdoutCase& c = GetParam();
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 3000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::vector<std::string> plainArgs, args;
  for (const std::string& a : c.args) {
    plainArgs.push_back(a == "/dev/stdout" ? c.plainOutput : a);
    args.push_back(a);
  }
  const CliResult plain = RunCli(kExe, plainArgs, From(dir.Path()));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const std::string expected = ReadWholeFile(dir / c.plainOutput);

  WriteText(dir / "log", "keep\n");
  CliOptions options = From(dir.Path(), dir / "log");
  options.stdoutAt = c.at;
  const CliResult r = RunCli(kExe, args, options);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find(c.stderrHolds), std::string::npos) << r.err;
  const std::string log = ReadWholeFile(dir / "log");
  ASSERT_EQ(log.substr(0, 5), "keep\n") << "what the file held was lost";
  const std::string got = log.substr(5);
  ASSERT_EQ(got.size(), expected.size()) << "the file got more or less than the output";
  if (c.audio) {  // a WAV's PEAK chunk holds the time it was written
    WriteText(dir / "from-log", got);
    EXPECT_EQ(ReadAudio(dir / "from-log").samples, ReadAudio(dir / c.plainOutput).samples);
  } else {
    EXPECT_TRUE(got == expected) << "the file got other bytes than the output";
  }
}

const std::vector<std::string> kRenderToStdout = Render({"in.wav", "-o", "/dev/stdout"});
const std::vector<std::string> kStateToStdout = Render({"in.wav", "-o", "out.wav", "--save-state", "/dev/stdout"});

INSTANTIATE_TEST_SUITE_P(
    Outputs, RegularFileAsStandardOutput,
    ::testing::Values(
        RegularStdoutCase{"AudioAppended", kRenderToStdout, "out.wav", CliOptions::At::kAppend, true,
                          "times faster than real time"},
        RegularStdoutCase{"AudioAfterWhatCameBefore", kRenderToStdout, "out.wav", CliOptions::At::kEnd, true,
                          "times faster than real time"},
        RegularStdoutCase{"SavedStateAppended", kStateToStdout, "state.aupreset", CliOptions::At::kAppend, false,
                          "times faster than real time"},
        RegularStdoutCase{"EditorImageAfterWhatCameBefore", Editor({"-o", "/dev/stdout"}), "editor.png",
                          CliOptions::At::kEnd, false, "DRIVE     5.0"}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// Standard output that cannot be written: a full disk is an output error,
// /dev/null a success, and a pipe whose reader has gone ends the run quietly
// with 128 + SIGPIPE, as it ends other Unix tools.

enum class Stdout { kFullDevice, kNullDevice, kPipeWithoutReader };

struct WriteErrorCase {
  const char* what;
  std::vector<std::string> args;  // {DIR} stands for the test folder
  Stdout stdoutIs;
  int exitCode;
  const char* err;                // the whole of stderr
};
void PrintTo(const WriteErrorCase& c, std::ostream* os) { *os << c.what; }

class StandardOutputWriteError : public ::testing::TestWithParam<WriteErrorCase> {};

TEST_P(StandardOutputWriteError, EndsTheRunAsUnixToolsDo) {
  const WriteErrorCase& c = GetParam();
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  CliOptions options = From(dir.Path());
  int pipeFds[2] = {-1, -1};
  if (c.stdoutIs == Stdout::kPipeWithoutReader) {
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    close(pipeFds[0]);
    options.stdoutFd = pipeFds[1];
  } else {
    std::string why;
    options.stdoutTo = SafeDevice(dir, c.stdoutIs == Stdout::kFullDevice ? kFullDevice : kNullDevice, &why);
    if (options.stdoutTo.empty()) GTEST_SKIP() << why;
  }
  const CliResult r = RunCli(kExe, c.args, options);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(r.err, c.err);
}

const char* const kNoRoom = "brindlemoor: cannot write standard output: No space left on device\n";

INSTANTIATE_TEST_SUITE_P(
    Outputs, StandardOutputWriteError,
    ::testing::Values(
        WriteErrorCase{"InfoOnAFullDisk", {"info", "--component", kComponent}, Stdout::kFullDevice, 5, kNoRoom},
        WriteErrorCase{"RenderSummaryOnAFullDisk", Render({"in.wav", "-o", "out.wav"}), Stdout::kFullDevice, 5,
                       kNoRoom},
        WriteErrorCase{"EditorReportOnAFullDisk", Editor({"-o", "e.png"}), Stdout::kFullDevice, 5, kNoRoom},
        WriteErrorCase{"HelpOnAFullDisk", {"--help"}, Stdout::kFullDevice, 5, kNoRoom},
        WriteErrorCase{"InfoIntoNullDevice", {"info", "--component", kComponent}, Stdout::kNullDevice, 0, ""},
        WriteErrorCase{"InfoIntoAPipeWithoutReader", {"info", "--component", kComponent},
                       Stdout::kPipeWithoutReader, 141, ""},
        WriteErrorCase{"RenderSummaryIntoAPipeWithoutReader", Render({"in.wav", "-o", "out.wav"}),
                       Stdout::kPipeWithoutReader, 141, ""}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// A reader of standard output that goes away, before the output comes or in
// the middle of it: the run ends quietly with 128 + SIGPIPE whatever it was
// writing there, and no other output takes its place.

enum class Reader {
  kNone,          // the pipe's read end is closed before the run starts
  kReadsALittle,  // reads a few bytes, then closes its end
};

struct ReaderGoneCase {
  const char* what;
  std::vector<std::string> args;  // run in a folder holding in.wav, out.wav and state.aupreset
  Reader reader;
};
void PrintTo(const ReaderGoneCase& c, std::ostream* os) { *os << c.what; }

class ReaderOfStandardOutputLeaves : public ::testing::TestWithParam<ReaderGoneCase> {};

TEST_P(ReaderOfStandardOutputLeaves, EndsTheRunQuietlyAndReplacesNoFile) {
  const ReaderGoneCase& c = GetParam();
  TempDir dir;
  // Two seconds of stereo: far more than a pipe holds.
  WriteInput(dir / "in.wav", 2, 44100, 88200, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteText(dir / "out.wav", "previous output");
  WriteText(dir / "state.aupreset", "previous state");
  const std::map<std::string, std::string> before = Entries(dir.Path());

  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  fcntl(ends[0], F_SETPIPE_SZ, 4096);  // the smallest pipe: every output here overfills it
  if (c.reader == Reader::kNone) close(ends[0]);
  CliOptions options = From(dir.Path());
  options.stdoutFd = ends[1];
  CliProcess run(kExe, c.args, options);
  close(ends[1]);
  if (c.reader == Reader::kReadsALittle) {
    char buf[44];
    std::size_t got = 0;
    while (got < sizeof buf) {
      const ssize_t n = read(ends[0], buf + got, sizeof buf - got);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
      if (n > 0) got += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(got, sizeof buf);
    close(ends[0]);
  }
  const CliResult r = run.Wait();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 141) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Entries(dir.Path()), before);  // nothing replaced, nothing left behind
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ReaderOfStandardOutputLeaves,
    ::testing::Values(
        ReaderGoneCase{"AudioIntoAPipeWithoutReader", Render({"in.wav", "-o", "/dev/stdout"}), Reader::kNone},
        ReaderGoneCase{"AudioToAReaderThatLeaves", Render({"in.wav", "-o", "/dev/stdout"}), Reader::kReadsALittle},
        ReaderGoneCase{"AudioToAReaderThatLeavesBesideASavedState",
                       Render({"in.wav", "-o", "/dev/stdout", "--save-state", "state.aupreset"}),
                       Reader::kReadsALittle},
        ReaderGoneCase{"SavedStateIntoAPipeWithoutReader",
                       Render({"in.wav", "-o", "out.wav", "--save-state", "/dev/stdout"}), Reader::kNone},
        ReaderGoneCase{"SavedStateByItsDescriptorIntoAPipeWithoutReader",
                       Render({"in.wav", "-o", "out.wav", "--save-state", "/dev/fd/1"}), Reader::kNone},
        ReaderGoneCase{"EditorImageIntoAPipeWithoutReader", Editor({"-o", "/dev/stdout"}), Reader::kNone},
        ReaderGoneCase{"EditorImageToAReaderThatLeaves", Editor({"-o", "/dev/stdout"}), Reader::kReadsALittle}),
    NameFromWhat());

}  // namespace
