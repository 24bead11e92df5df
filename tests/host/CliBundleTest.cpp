// `brindlemoor` and the component bundle it is given: its Info.plist is read
// once per run, whatever the command; what the run shows names the bundle as
// typed; and an interrupt while the Info.plist (a FIFO with no writer) is
// awaited ends the run as an interrupt.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/BuiltProgram.h"
#include "tests/host/CliRunner.h"
#include "tests/host/FifoWait.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A bundle "Copy.component" in dir: the built bundle's library in its own
// Contents/Linux (a hard link where the file system allows one, else a copy),
// so that the library lies in this bundle; Contents/Resources leads to the
// built bundle's. Its Info.plist is left to the test.
fs::path MakeBundleCopy(const TempDir& dir) {
  const fs::path bundle = dir / "Copy.component";
  fs::create_directories(bundle / "Contents" / "Linux");
  for (const auto& e : fs::directory_iterator(fs::path(kComponent) / "Contents" / "Linux")) {
    std::error_code linked;
    fs::create_hard_link(e.path(), bundle / "Contents" / "Linux" / e.path().filename(), linked);
    if (linked) fs::copy_file(e.path(), bundle / "Contents" / "Linux" / e.path().filename());
  }
  fs::create_directory_symlink(fs::path(kComponent) / "Contents" / "Resources", bundle / "Contents" / "Resources");
  return bundle;
}

// A run of each command that reads the bundle; "{B}" stands for the bundle.
struct CommandCase {
  const char* what;
  std::vector<std::string> args;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.what; }

const CommandCase kCommands[] = {
    {"Info", {"info", "--component", "{B}"}},
    {"Render", {"render", "-o", "out.wav", "--component", "{B}"}},
    {"Editor", {"editor", "-o", "out.png", "--component", "{B}"}},
};

std::vector<std::string> WithBundle(const std::vector<std::string>& args, const fs::path& bundle) {
  std::vector<std::string> out;
  for (const std::string& a : args) out.push_back(a == "{B}" ? bundle.string() : a);
  return out;
}

// Counts the opens of one file from the moment it is made. Closes are
// watched too: the kernel folds an event into the one before when both are
// alike, so two opens in a row would count as one.
class OpenCount {
 public:
  explicit OpenCount(const fs::path& file) : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (mFd >= 0 && inotify_add_watch(mFd, file.c_str(), IN_OPEN | IN_CLOSE) < 0) {
      close(mFd);
      mFd = -1;
    }
  }
  ~OpenCount() {
    if (mFd >= 0) close(mFd);
  }
  OpenCount(const OpenCount&) = delete;
  OpenCount& operator=(const OpenCount&) = delete;

  bool Watching() const { return mFd >= 0; }

  // The opens since the last call (or since the count was made).
  int Take() {
    int opens = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(mFd, buf, sizeof buf)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
        if (event->mask & IN_OPEN) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return opens;
  }

 private:
  int mFd;
};

class ReadOnce : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ReadOnce, OpensTheBundlesInfoPlistOnce) {
  TempDir dir;
  const fs::path bundle = MakeBundleCopy(dir);
  const fs::path plist = bundle / "Contents" / "Info.plist";
  fs::copy_file(fs::path(kComponent) / "Contents" / "Info.plist", plist);
  OpenCount opens(plist);
  ASSERT_TRUE(opens.Watching());

  const CliResult r = RunCli(kExe, WithBundle(GetParam().args, bundle), From(dir.Path()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(opens.Take(), 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, ReadOnce, ::testing::ValuesIn(kCommands), NameFromWhat());

// A run interrupted while it waits for the bundle's Info.plist, a FIFO with no
// writer, whatever the command.
class InterruptWhileOpeningTheBundle : public ::testing::TestWithParam<CommandCase> {};

TEST_P(InterruptWhileOpeningTheBundle, EndsWithStatus130AndWritesNothing) {
  TempDir dir;
  const fs::path bundle = MakeBundleCopy(dir);
  ASSERT_EQ(mkfifo((bundle / "Contents" / "Info.plist").c_str(), 0600), 0);

  CliProcess run(kExe, WithBundle(GetParam().args, bundle), From(dir.Path()));
  ASSERT_GT(run.Pid(), 0);
  const bool waiting = WaitUntilWaitingForAWriter(run.Pid());
  kill(run.Pid(), waiting ? SIGINT : SIGKILL);
  const CliResult r = run.Wait();
  ASSERT_TRUE(waiting) << "the run never waited to open the Info.plist";
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: interrupted while waiting to read component bundle '" + bundle.string() + "'\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.Count(), 1u);  // the bundle only
}

INSTANTIATE_TEST_SUITE_P(Commands, InterruptWhileOpeningTheBundle, ::testing::ValuesIn(kCommands), NameFromWhat());

// What the run shows of the bundle names it as typed, a relative name too.
TEST(BundleName, InfoShowsTheBundleAsTyped) {
  TempDir dir;
  const fs::path bundle = MakeBundleCopy(dir);
  fs::copy_file(fs::path(kComponent) / "Contents" / "Info.plist", bundle / "Contents" / "Info.plist");
  const CliResult r = RunCli(kExe, {"info", "--component", "Copy.component"}, From(dir.Path()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\n  bundle:        Copy.component\n"), std::string::npos) << r.out;
}

TEST(BundleName, LibraryErrorNamesTheLibraryAsTyped) {
  TempDir dir;
  const fs::path bundle = dir / "Copy.component";
  fs::create_directories(bundle / "Contents" / "Linux");
  fs::copy_file(fs::path(kComponent) / "Contents" / "Info.plist", bundle / "Contents" / "Info.plist");
  for (const auto& e : fs::directory_iterator(fs::path(kComponent) / "Contents" / "Linux"))
    std::ofstream(bundle / "Contents" / "Linux" / e.path().filename()) << "not a library";

  const CliResult r = RunCli(kExe, {"info", "--component", "Copy.component"}, From(dir.Path()));
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.err.rfind("brindlemoor: cannot load component 'Copy.component': cannot load "
                        "Copy.component/Contents/Linux/",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(r.err.find("/proc/"), std::string::npos) << r.err;
}

// A bundle whose Info.plist is a list built to make a lax reader read another
// document than XML does: every command refuses it at once and names what is
// wrong, on a stack of 256 KiB (ulimit -s 256).
struct HostileList {
  const char* what;
  std::string (*bytes)();
  const char* problem;
};
void PrintTo(const HostileList& c, std::ostream* os) { *os << c.what; }

const HostileList kHostileLists[] = {
    {"NestingBehindAnEmptyInstruction", plistshapes::NestingBehindAnEmptyInstruction,
     "is not a property list: line 1: not well-formed (invalid token)"},
    {"ReferencesBehindAnEmptyInstruction", plistshapes::ReferencesBehindAnEmptyInstruction,
     "is not a property list: line 1: not well-formed (invalid token)"},
    {"NestingInQuotedInstructions", plistshapes::NestingInQuotedInstructions,
     "is not a property list: line 1: junk after document element"},
};

class HostileInfoPlist : public ::testing::TestWithParam<HostileList> {};

TEST_P(HostileInfoPlist, IsRefusedByEveryCommand) {
  TempDir dir;
  const fs::path bundle = MakeBundleCopy(dir);
  std::ofstream(bundle / "Contents" / "Info.plist", std::ios::binary) << GetParam().bytes();
  CliOptions options = From(dir.Path());
  options.stackLimit = 256 * 1024;
  for (const CommandCase& command : kCommands) {
    SCOPED_TRACE(command.what);
    const CliResult r = RunCli(kExe, WithBundle(command.args, "Copy.component"), options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.err, std::string("brindlemoor: cannot load component 'Copy.component': Copy.component/Contents/"
                                 "Info.plist ") +
                         GetParam().problem + "\n");
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
    EXPECT_FALSE(fs::exists(dir / "out.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, HostileInfoPlist, ::testing::ValuesIn(kHostileLists), NameFromWhat());

}  // namespace
