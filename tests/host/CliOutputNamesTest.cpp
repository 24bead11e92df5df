// What `brindlemoor render` writes where: two outputs named apart that lead to
// one new file, the state read and saved back to one file, and outputs that are
// standard output.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/AudioFiles.h"
#include "tests/host/BuiltProgram.h"
#include "tests/host/CliRunner.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// -o and --save-state that name one file not yet made, spelled apart, run from
// the test folder.

struct CollisionCase {
  const char* what;
  std::string output, state;  // as given; {DIR} stands for the test folder
};
void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.what; }

class OutputsNamingOneNewFile : public ::testing::TestWithParam<CollisionCase> {
 protected:
  void SetUp() override {
    WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    fs::create_directory(dir / "sub");
    fs::create_symlink("t.wav", dir / "l1");
    fs::create_symlink("./t.wav", dir / "l2");
  }
  std::string Expand(const std::string& name) const {
    return name.rfind("{DIR}", 0) == 0 ? dir.Path().string() + name.substr(5) : name;
  }
  TempDir dir;
};

TEST_P(OutputsNamingOneNewFile, AreRefusedAndWriteNothing) {
  const CollisionCase& c = GetParam();
  const size_t before = dir.Count();
  const CliResult r = RunCli(kExe, Render({"in.wav", "-o", Expand(c.output), "--save-state", Expand(c.state)}),
                             From(dir.Path()));
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: --save-state names the output file '" + Expand(c.output) +
                       "'; give the state a file of its own\n");
  EXPECT_EQ(dir.Count(), before);
}

INSTANTIATE_TEST_SUITE_P(Names, OutputsNamingOneNewFile,
                         ::testing::Values(CollisionCase{"DotSlash", "n.wav", "./n.wav"},
                                           CollisionCase{"AbsoluteAndRelative", "n.wav", "{DIR}/n.wav"},
                                           CollisionCase{"IntoAFolderAndBack", "n.wav", "sub/../n.wav"},
                                           CollisionCase{"TwoLinksToOneMissingFile", "l1", "l2"}),
                         NameFromWhat());

// One folder mounted under a second name: -o and --save-state in the two
// names of the folder are one file, whether it exists yet or not.
TEST(OutputsInOneFolderMountedTwice, AreRefusedAndWriteNothing) {
  std::string why;
  if (!OwnMountNamespace(&why)) GTEST_SKIP() << why;
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "the file exists" : "the file is new");
    TempDir dir;
    WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    if (exists) WriteText(dir / "a/n.wav", "previous output");
    ASSERT_TRUE(BindMount(dir / "a", dir / "b", &why)) << why;
    const CliResult r =
        RunCli(kExe, Render({"in.wav", "-o", "a/n.wav", "--save-state", "b/n.wav"}), From(dir.Path()));
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err, "brindlemoor: --save-state names the output file 'a/n.wav'; give the state a file of its own\n");
    EXPECT_EQ(fs::exists(dir / "a/n.wav"), exists);
    if (exists) {
      EXPECT_EQ(ReadWholeFile(dir / "a/n.wav"), "previous output");
    }
    umount((dir / "b").c_str());
  }
}

// "-" names the file "-", as every other name names a file: the input is
// that file, not standard input, and the output that is standard input is
// not replaced.
TEST(InputNamedDash, IsTheFileOfThatName) {
  TempDir dir;
  WriteInput(dir / "mine.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const std::string mine = ReadWholeFile(dir / "mine.wav");
  WriteText(dir / "-", "");
  CliOptions options = From(dir.Path());
  options.stdinFrom = dir / "mine.wav";
  const CliResult r = RunCli(kExe, Render({"-", "-o", "mine.wav"}), options);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: cannot read input file '-': Format not recognised.\n");
  EXPECT_TRUE(ReadWholeFile(dir / "mine.wav") == mine) << "mine.wav was replaced";
  EXPECT_EQ(dir.Count(), 2u);
}

// ---------------------------------------------------------------------------
// The output and the saved state change together or not at all: when the
// state cannot take its place, the output already renamed is put back.

enum class StateTarget {
  kMountPoint,       // a file mounted over the state's name: renaming onto it is refused (EBUSY)
  kOthersInSticky,   // another user's file in a sticky folder: only its owner may replace it (EPERM)
};

struct TogetherCase {
  const char* what;
  StateTarget target;
  mode_t mode;         // kOthersInSticky: of the state file
  const char* reason;  // why it cannot be replaced
};
void PrintTo(const TogetherCase& c, std::ostream* os) { *os << c.what; }

class OutputAndStateTogether : public ::testing::TestWithParam<TogetherCase> {};

TEST_P(OutputAndStateTogether, StateThatCannotTakeItsPlaceLeavesTheOutputAsItWas) {
  const TogetherCase& c = GetParam();
  TempDir dir;
  CliOptions options;
  std::string why;
  fs::path work = dir.Path();
  if (c.target == StateTarget::kMountPoint) {
    if (!OwnMountNamespace(&why)) GTEST_SKIP() << why;
    WriteText(dir / "s.aupreset", "previous state");
    WriteText(dir / "elsewhere", "mounted state");
    ASSERT_TRUE(BindMount(dir / "elsewhere", dir / "s.aupreset", &why)) << why;
  } else {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the state file to another user than the one running";
    options.asNobody = true;
    if (RunCli(kExe, {"--help"}, options).exitCode == kCannotStart)
      GTEST_SKIP() << "nobody cannot run the built program here";
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    work = dir / "sticky";
    fs::create_directory(work);
    fs::permissions(work, fs::perms::all | fs::perms::sticky_bit);
    WriteText(work / "s.aupreset", "previous state");  // root's
    ASSERT_EQ(chmod((work / "s.aupreset").c_str(), c.mode), 0);
  }
  WriteInput(work / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteText(work / "out.wav", "previous output");
  if (options.asNobody) {
    ASSERT_EQ(chown((work / "out.wav").c_str(), kNobodyUid, kNobodyGid), 0);
  }
  const std::string stateBefore = ReadWholeFile(work / "s.aupreset");
  const size_t before = std::distance(fs::directory_iterator(work), fs::directory_iterator());

  options.workDir = work;
  const CliResult r = RunCli(kExe, Render({"in.wav", "-o", "out.wav", "--save-state", "s.aupreset"}), options);
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: output file 's.aupreset' cannot be replaced: " + std::string(c.reason) + "\n");
  EXPECT_EQ(ReadWholeFile(work / "out.wav"), "previous output");
  EXPECT_EQ(ReadWholeFile(work / "s.aupreset"), stateBefore);
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(work), fs::directory_iterator())), before)
      << "a temporary or kept file was left";
  if (c.target == StateTarget::kMountPoint) umount((dir / "s.aupreset").c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Commits, OutputAndStateTogether,
    ::testing::Values(TogetherCase{"StateIsAMountPoint", StateTarget::kMountPoint, 0, "Device or resource busy"},
                      // The kernel refuses nobody a second name of this file (protected_hardlinks) ...
                      TogetherCase{"StateIsAnotherUsersInAStickyFolder", StateTarget::kOthersInSticky, 0644,
                                   "another user's file in a sticky folder"},
                      // ... and allows one of this, which nobody could not remove again.
                      TogetherCase{"StateIsAnotherUsersWritableFileInAStickyFolder", StateTarget::kOthersInSticky,
                                   0666, "another user's file in a sticky folder"}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// An output in a sticky folder: one the run may not replace (another user's
// file, in a folder of another user's, without CAP_FOWNER) is refused before
// anything is written, whatever its mode, and nothing is left beside it; one
// it may replace is replaced.

enum class Command { kOutput, kState, kEditor };

struct StickyOutputCase {
  const char* what;
  Command command;   // the output "st/f" is -o, --save-state (beside -o st/out.wav) or editor -o
  uid_t folderOwner; // of the sticky folder st
  uid_t fileOwner;   // of st/f
  mode_t mode;       // of st/f
  int runAs;         // 0: nobody; CAP_FOWNER: nobody holding it; -CAP_FOWNER - 1: root without it
  bool refused;
};
void PrintTo(const StickyOutputCase& c, std::ostream* os) { *os << c.what; }

class OutputInAStickyFolder : public ::testing::TestWithParam<StickyOutputCase> {};

TEST_P(OutputInAStickyFolder, IsRefusedBeforeAnythingIsWrittenWhenTheRunMayNotReplaceIt) {
  const StickyOutputCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the files to other users than the one running";
  TempDir dir;
  CliOptions options = From(dir.Path());
  if (c.runAs >= 0) {
    options.asNobody = true;
    if (c.runAs > 0) options.nobodyHolds = c.runAs;
  } else {
    options.goesWithout = -c.runAs - 1;
  }
  if (RunCli(kExe, {"--help"}, options).exitCode == kCannotStart)
    GTEST_SKIP() << "the built program cannot be run with the rights of the row here";
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const fs::path st = dir / "st";
  fs::create_directory(st);
  fs::permissions(st, fs::perms::all | fs::perms::sticky_bit);
  ASSERT_EQ(chown(st.c_str(), c.folderOwner, c.folderOwner), 0);
  WriteText(st / "f", "previous");
  ASSERT_EQ(chown((st / "f").c_str(), c.fileOwner, c.fileOwner), 0);
  ASSERT_EQ(chmod((st / "f").c_str(), c.mode), 0);

  std::vector<std::string> args;
  switch (c.command) {
    case Command::kOutput: args = Render({"in.wav", "-o", "st/f"}); break;
    case Command::kState: args = Render({"in.wav", "-o", "st/out.wav", "--save-state", "st/f"}); break;
    case Command::kEditor: args = {"editor", "-o", "st/f", "--component", kComponent}; break;
  }
  const CliResult r = RunCli(kExe, args, options);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(st)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  if (c.refused) {
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_EQ(r.err, "brindlemoor: output file 'st/f' cannot be replaced: another user's file in a sticky folder\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names, std::vector<std::string>{"f"});
    EXPECT_EQ(ReadWholeFile(st / "f"), "previous");
  } else {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(names, c.command == Command::kState ? (std::vector<std::string>{"f", "out.wav"})
                                                  : std::vector<std::string>{"f"});
    EXPECT_NE(ReadWholeFile(st / "f"), "previous");
  }
}

constexpr uid_t kRootUid = 0;
constexpr int kNobody = 0;
constexpr int kNobodyHoldingFowner = CAP_FOWNER;
constexpr int kRootWithoutFowner = -CAP_FOWNER - 1;

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputInAStickyFolder,
    ::testing::Values(
        // protected_hardlinks lets nobody link to a file it may read and write, not to one it may only read.
        StickyOutputCase{"OutputOthersWritable", Command::kOutput, kRootUid, kRootUid, 0666, kNobody, true},
        StickyOutputCase{"OutputOthersReadOnly", Command::kOutput, kRootUid, kRootUid, 0644, kNobody, true},
        StickyOutputCase{"StateOthersWritable", Command::kState, kRootUid, kRootUid, 0666, kNobody, true},
        StickyOutputCase{"StateOthersReadOnly", Command::kState, kRootUid, kRootUid, 0644, kNobody, true},
        StickyOutputCase{"EditorOthersWritable", Command::kEditor, kRootUid, kRootUid, 0666, kNobody, true},
        StickyOutputCase{"EditorOthersReadOnly", Command::kEditor, kRootUid, kRootUid, 0644, kNobody, true},
        StickyOutputCase{"OutputOthersByRootWithoutFowner", Command::kOutput, kThirdUid, kNobodyUid, 0666,
                         kRootWithoutFowner, true},
        StickyOutputCase{"OutputOwnFile", Command::kOutput, kRootUid, kNobodyUid, 0644, kNobody, false},
        StickyOutputCase{"StateOwnFolder", Command::kState, kNobodyUid, kRootUid, 0666, kNobody, false},
        StickyOutputCase{"EditorOthersByNobodyHoldingFowner", Command::kEditor, kRootUid, kRootUid, 0666,
                         kNobodyHoldingFowner, false}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// A file root replaces keeps its owner and group, and with them its
// set-user-ID and set-group-ID bits.

struct OwnerCase {
  const char* what;
  Command command;  // the output "f" is -o, --save-state (beside -o out.wav) or editor -o
  mode_t mode;      // of nobody's file f, before and after
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.what; }

class OutputOfAnotherUser : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OutputOfAnotherUser, KeepsItsOwnerGroupAndMode) {
  const OwnerCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to replace another user's file";
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteText(dir / "f", "previous");
  ASSERT_EQ(chown((dir / "f").c_str(), kNobodyUid, kNobodyGid), 0);
  ASSERT_EQ(chmod((dir / "f").c_str(), c.mode), 0);
  std::vector<std::string> args;
  switch (c.command) {
    case Command::kOutput: args = Render({"in.wav", "-o", "f"}); break;
    case Command::kState: args = Render({"in.wav", "-o", "out.wav", "--save-state", "f"}); break;
    case Command::kEditor: args = {"editor", "-o", "f", "--component", kComponent}; break;
  }
  const CliResult r = RunCli(kExe, args, From(dir.Path()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadWholeFile(dir / "f"), "previous");
  struct stat st{};
  ASSERT_EQ(stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobodyUid);
  EXPECT_EQ(st.st_gid, kNobodyGid);
  EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputOfAnotherUser,
                         ::testing::Values(OwnerCase{"Output4755", Command::kOutput, 04755},
                                           OwnerCase{"State2755", Command::kState, 02755},
                                           OwnerCase{"Editor0640", Command::kEditor, 0640}),
                         NameFromWhat());

// ---------------------------------------------------------------------------
// Output names up to the longest the file system takes (255 bytes here), new
// or replacing a file, though the hidden names made beside them would be longer.

struct LongNameCase {
  const char* what;
  bool state;   // the name is --save-state's (beside -o out.wav), else -o's
  size_t length;
  bool exists;
};
void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.what; }

class LongOutputName : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(LongOutputName, IsWrittenOrRefusedForItselfAlone) {
  const LongNameCase& c = GetParam();
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const std::string name(c.length, c.state ? 's' : 'o');
  if (c.exists) WriteText(dir / name, "previous");
  std::vector<std::string> names = {"in.wav"};
  if (c.exists) names.push_back(name);
  std::sort(names.begin(), names.end());
  const std::vector<std::string> before = names;
  const CliResult r = RunCli(
      kExe, Render(c.state ? std::vector<std::string>{"in.wav", "-o", "out.wav", "--save-state", name}
                           : std::vector<std::string>{"in.wav", "-o", name}),
      From(dir.Path()));
  const auto listing = [&] {
    std::vector<std::string> got;
    for (const auto& e : fs::directory_iterator(dir.Path())) got.push_back(e.path().filename().string());
    std::sort(got.begin(), got.end());
    return got;
  };
  if (c.length > 255) {
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_EQ(r.err, "brindlemoor: output file '" + name + "' cannot be opened: File name too long\n");
    EXPECT_EQ(listing(), before);
    return;
  }
  EXPECT_EQ(r.exitCode, 0) << r.err;
  if (!c.exists) names.push_back(name);
  if (c.state) names.push_back("out.wav");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(listing(), names);
  const std::string start = c.state ? "<?xml" : "RIFF";
  EXPECT_EQ(ReadWholeFile(dir / name).substr(0, start.size()), start);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LongOutputName,
    ::testing::Values(LongNameCase{"Output243New", false, 243, false}, LongNameCase{"Output243Existing", false, 243, true},
                      LongNameCase{"Output244New", false, 244, false}, LongNameCase{"Output244Existing", false, 244, true},
                      LongNameCase{"Output250New", false, 250, false}, LongNameCase{"Output250Existing", false, 250, true},
                      LongNameCase{"Output255New", false, 255, false}, LongNameCase{"Output255Existing", false, 255, true},
                      LongNameCase{"Output256", false, 256, false},
                      LongNameCase{"State243New", true, 243, false}, LongNameCase{"State243Existing", true, 243, true},
                      LongNameCase{"State244New", true, 244, false}, LongNameCase{"State244Existing", true, 244, true},
                      LongNameCase{"State250New", true, 250, false}, LongNameCase{"State250Existing", true, 250, true},
                      LongNameCase{"State255New", true, 255, false}, LongNameCase{"State255Existing", true, 255, true},
                      LongNameCase{"State256", true, 256, false}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// A preset read and saved back to one file: the state is read before anything
// is written, and the new one replaces it whole.

TEST(StateUpdatedInPlace, SaveStateMayNameTheStateFileRead) {
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const CliOptions here = From(dir.Path());
  CliResult r = RunCli(kExe, Render({"in.wav", "-o", "a.wav", "--set", "DRIVE=3", "--set", "BASS=7", "--save-state",
                                     "p.aupreset"}), here);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  r = RunCli(kExe, Render({"in.wav", "-o", "b.wav", "--state", "p.aupreset", "--set", "DRIVE=8", "--save-state",
                           "./p.aupreset"}), here);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  r = RunCli(kExe, Render({"in.wav", "-o", "c.wav", "--set", "DRIVE=8", "--set", "BASS=7", "--save-state",
                           "q.aupreset"}), here);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "p.aupreset"), ReadWholeFile(dir / "q.aupreset"));
  EXPECT_EQ(dir.Count(), 6u);  // in, a, b, c, p, q: no temporary file left
}

// ---------------------------------------------------------------------------
// Standard output as the output: a reader of the pipe gets the file alone, and
// the summary goes to stderr.

struct StdoutCase {
  const char* what;
  std::vector<std::string> args;  // after the input; "/dev/stdout" is one of the outputs
  const char* plainOutput;        // the same content written to a plain file by the same args
  bool audio;                     // the content is a WAV, compared by its samples
};
void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.what; }

class RenderToStandardOutput : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(RenderToStandardOutput, ThePipeGetsTheFileAloneAndTheSummaryGoesToStderr) {
  const StdoutCase& c = GetParam();
  TempDir dir;
  WriteInput(dir / "in.wav", 2, 44100, 3000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::vector<std::string> plainArgs = {"in.wav"}, pipedArgs = {"in.wav"};
  for (const std::string& a : c.args) {
    plainArgs.push_back(a == "/dev/stdout" ? c.plainOutput : a);
    pipedArgs.push_back(a);
  }
  const CliResult plain = RunCli(kExe, Render(plainArgs), From(dir.Path()));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const std::string expected = ReadWholeFile(dir / c.plainOutput);

  FifoReader pipe(dir / "pipe");
  const CliResult piped = RunCli(kExe, Render(pipedArgs), From(dir.Path(), pipe.Path()));
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  const std::string got = pipe.Take();
  ASSERT_EQ(got.size(), expected.size()) << "the pipe got more or less than the file";
  if (c.audio) {  // a WAV's PEAK chunk holds the time it was written
    WriteText(dir / "from-pipe", got);
    EXPECT_EQ(ReadAudio(dir / "from-pipe").samples, ReadAudio(dir / c.plainOutput).samples);
  } else {
    EXPECT_TRUE(got == expected) << "the pipe got other bytes than the file";
  }
  EXPECT_NE(piped.err.find("times faster than real time"), std::string::npos) << piped.err;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RenderToStandardOutput,
    ::testing::Values(
        StdoutCase{"Audio", {"-o", "/dev/stdout"}, "out.wav", true},
        StdoutCase{"SavedState", {"-o", "out.wav", "--save-state", "/dev/stdout"}, "state.aupreset", false}),
    NameFromWhat());

}  // namespace
