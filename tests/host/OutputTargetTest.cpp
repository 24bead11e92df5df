#include "host/OutputTarget.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/HostError.h"
#include "tests/support/AsNobody.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using bmhost::OutputTarget;

// In the test folder: file, a hard link to it, links to it, another file, a
// link to a name with no file, links that lead through folders, and a subfolder.
void MakeFiles(const TempDir& dir) {
  std::ofstream(dir / "file") << "x";
  std::ofstream(dir / "other") << "y";
  fs::create_directory(dir / "sub");
  fs::create_hard_link(dir / "file", dir / "hard");
  fs::create_symlink("file", dir / "link");
  fs::create_symlink("../link", dir / "sub/link2");
  fs::create_symlink("../new", dir / "sub/dangling");
  fs::create_symlink("t", dir / "l1");
  fs::create_symlink("./t", dir / "l2");
  fs::create_symlink("sub", dir / "subLink");
}

// For its life, the working folder is `to`; the one before is put back at the end.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& to) : mBefore(fs::current_path()) { fs::current_path(to); }
  ~WorkingFolder() { fs::current_path(mBefore); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path mBefore;
};

bool Same(const fs::path& a, const fs::path& b) {
  return OutputTarget::Resolve(a.string()).SameAs(OutputTarget::Resolve(b.string()));
}

// The message Resolve throws for the name, or "" when it returns.
std::string Refusal(const std::string& name) {
  try {
    OutputTarget::Resolve(name);
  } catch (const bmhost::HostError& e) {
    EXPECT_EQ(e.Code(), bmhost::ExitCode::kOutput);
    return e.what();
  }
  return "";
}

// ---------------------------------------------------------------------------
// Two outputs that are one file, however each is spelled.

struct SameCase {
  const char* what;
  std::string a, b;  // names in the test folder
  bool same;
};
void PrintTo(const SameCase& c, std::ostream* os) { *os << c.what; }

class SameTarget : public ::testing::TestWithParam<SameCase> {
 protected:
  void SetUp() override { MakeFiles(dir); }
  TempDir dir;
};

// Each pair is asked as absolute names, as names relative to the working
// folder, and as one of each.
TEST_P(SameTarget, TellsWhetherTwoNamesLeadToOneFile) {
  const SameCase& c = GetParam();
  EXPECT_EQ(Same(dir / c.a, dir / c.b), c.same);
  EXPECT_EQ(Same(dir / c.b, dir / c.a), c.same);
  const WorkingFolder in(dir.Path());
  EXPECT_EQ(Same(c.a, c.b), c.same) << "relative";
  EXPECT_EQ(Same(c.a, dir / c.b), c.same) << "relative and absolute";
  EXPECT_EQ(Same(dir / c.a, c.b), c.same) << "absolute and relative";
}

INSTANTIATE_TEST_SUITE_P(
    Names, SameTarget,
    ::testing::Values(SameCase{"SameName", "file", "file", true},
                      SameCase{"DotAndDotDot", "file", "sub/.././file", true},
                      SameCase{"HardLink", "file", "hard", true},
                      SameCase{"Link", "file", "link", true},
                      SameCase{"ChainOfLinksInAnotherFolder", "file", "sub/link2", true},
                      SameCase{"NewNameSpelledTwoWays", "new", "sub/../new", true},
                      SameCase{"NewNameAndDotSlash", "new", "./new", true},
                      SameCase{"NewNameInALinkedFolder", "sub/new", "subLink/new", true},
                      SameCase{"LinkToNothingAndTheNameItLeadsTo", "sub/dangling", "new", true},
                      SameCase{"TwoLinksToNothingSpelledTwoWays", "l1", "l2", true},
                      SameCase{"AnotherFile", "file", "other", false},
                      SameCase{"LinkAndAnotherFile", "link", "other", false},
                      SameCase{"FileAndANewName", "file", "new", false},
                      SameCase{"TwoNewNames", "new", "newer", false},
                      SameCase{"OneNewNameInTwoFolders", "new", "sub/new", false}),
    NameFromWhat());

// Names the kernel resolves through the process itself: its working folder
// and its open descriptors.
TEST(SameTarget, NamesThroughTheProcessLeadWhereTheKernelTakesThem) {
  TempDir dir;
  MakeFiles(dir);
  const WorkingFolder in(dir.Path());
  const int folder = open(dir.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int file = open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_GE(file, 0);
  const std::string viaFolder = "/dev/fd/" + std::to_string(folder);
  EXPECT_TRUE(Same("/proc/self/cwd/new", "new"));
  EXPECT_TRUE(Same(viaFolder + "/new", "new"));
  EXPECT_TRUE(Same(viaFolder + "/sub/../file", "file"));
  EXPECT_TRUE(Same("/proc/self/fd/" + std::to_string(file), "hard"));
  EXPECT_FALSE(Same(viaFolder + "/new", "sub/new"));
  close(folder);
  close(file);
}

// ---------------------------------------------------------------------------
// What each kind of name is written as.

TEST(OutputTargetKind, RegularFilesAndNewNamesAreReplacedStreamsWrittenWhereTheyStand) {
  TempDir dir;
  MakeFiles(dir);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string name;
    OutputTarget::Kind kind;
  } cases[] = {
      {(dir / "file").string(), OutputTarget::Kind::kReplaced},
      {(dir / "new").string(), OutputTarget::Kind::kReplaced},
      {(dir / "sub/link2").string(), OutputTarget::Kind::kReplaced},
      {(dir / "fifo").string(), OutputTarget::Kind::kInPlace},
      {"/dev/stdout", OutputTarget::Kind::kStandard},
      {"/dev/stderr", OutputTarget::Kind::kStandard},
  };
  for (const auto& c : cases) EXPECT_EQ(OutputTarget::Resolve(c.name).GetKind(), c.kind) << c.name;
  EXPECT_TRUE(OutputTarget::Resolve("/dev/stdout").IsStandardOutput());
  EXPECT_FALSE(OutputTarget::Resolve((dir / "fifo").string()).IsStandardOutput());
}

TEST(OutputTargetKind, TheFileALinkLeadsToIsTheOneCompared) {
  TempDir dir;
  MakeFiles(dir);
  struct stat st{};
  ASSERT_EQ(stat((dir / "file").c_str(), &st), 0);
  EXPECT_TRUE(OutputTarget::Resolve((dir / "sub/link2").string()).Is(bmhost::IdOf(st)));
  EXPECT_TRUE(OutputTarget::Resolve((dir / "hard").string()).Is(bmhost::IdOf(st)));
  EXPECT_FALSE(OutputTarget::Resolve((dir / "other").string()).Is(bmhost::IdOf(st)));
  EXPECT_FALSE(OutputTarget::Resolve((dir / "new").string()).Is(bmhost::IdOf(st)));
}

// ---------------------------------------------------------------------------
// Names that cannot be written: the kernel decides, as for the shell's ">".

struct RefusalCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> links;  // link name -> what it holds
  std::string name;                                        // in the test folder
  std::string message;                                     // after "output file '<dir>/<name>' ", with {DIR}
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class OutputTargetRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(OutputTargetRefusal, SaysWhyAndChangesNothing) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  MakeFiles(dir);
  for (const auto& [link, to] : c.links) fs::create_symlink(to, dir / link);
  const size_t before = dir.Count();
  std::string message = c.message;
  for (size_t p; (p = message.find("{DIR}")) != std::string::npos;) message.replace(p, 5, dir.Path().string());
  EXPECT_EQ(Refusal((dir / c.name).string()), "output file '" + (dir / c.name).string() + "' " + message);
  EXPECT_EQ(dir.Count(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputTargetRefusal,
    ::testing::Values(
        RefusalCase{"LinkThroughAMissingFolderAndBack", {{"trick", "nodir/../file"}}, "trick",
                    "(a link to '{DIR}/nodir/../file') cannot be created: No such file or directory"},
        RefusalCase{"LinkThroughAFileAsAFolder", {{"trick", "other/../file"}}, "trick",
                    "(a link to '{DIR}/other/../file') cannot be created: Not a directory"},
        RefusalCase{"ChainOfLinksEndingInSuchALink", {{"trick", "nodir/../file"}, {"chain", "sub/../trick"}}, "chain",
                    "(a link to '{DIR}/sub/../nodir/../file') cannot be created: No such file or directory"},
        RefusalCase{"AbsoluteLinkThroughAMissingFolder", {{"trick", "/nonexistent-folder/../tmp/x"}}, "trick",
                    "(a link to '/nonexistent-folder/../tmp/x') cannot be created: No such file or directory"},
        RefusalCase{"FileAsAFolderInTheName", {}, "other/../file", "cannot be created: Not a directory"},
        RefusalCase{"MissingFolderInTheName", {}, "nodir/../file", "cannot be created: No such file or directory"},
        RefusalCase{"LoopOfLinks", {{"one", "two"}, {"two", "one"}}, "one",
                    "cannot be opened: Too many levels of symbolic links"},
        RefusalCase{"Folder", {}, "sub", "is a directory"},
        RefusalCase{"LinkToAFolder", {}, "subLink", "is a directory"},
        RefusalCase{"NameEndingInASlash", {}, "new/", "is not a file name"},
        RefusalCase{"NameLongerThanTheFileSystemTakes", {}, std::string(256, 'n'),
                    "cannot be opened: File name too long"}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// Another user's file in a sticky folder: only its owner, the folder's owner
// or a process holding CAP_FOWNER may replace it, so it is refused at once,
// whatever its mode (0666 would let the process link to it, 0644 would not).
// Asked as nobody, in root's sticky folder "st".

struct StickyCase {
  const char* what;
  std::string name;     // in the test folder: st/theirs is root's, st/mine nobody's, mine/ a folder of nobody's
  mode_t mode;          // of st/theirs
  std::string message;  // "" when accepted; else after "output file '<dir>/<name>' ", with {DIR}
};
void PrintTo(const StickyCase& c, std::ostream* os) { *os << c.what; }

class OutputTargetInAStickyFolder : public ::testing::TestWithParam<StickyCase> {};

TEST_P(OutputTargetInAStickyFolder, IsRefusedWhenAnotherUsersFile) {
  const StickyCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to another user than the one resolving it";
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory(dir / "st");
  fs::permissions(dir / "st", fs::perms::all | fs::perms::sticky_bit);
  std::ofstream(dir / "st/theirs") << "root's";
  ASSERT_EQ(chmod((dir / "st/theirs").c_str(), c.mode), 0);
  std::ofstream(dir / "st/mine") << "nobody's";
  fs::create_directory(dir / "mine");
  fs::create_symlink("../st/theirs", dir / "mine/link");
  for (const char* name : {"st/mine", "mine", "mine/link"})
    ASSERT_EQ(lchown((dir / name).c_str(), kNobodyUid, kNobodyGid), 0);
  const std::optional<std::string> said = InChildAsOrdinaryUser([&] { return Refusal((dir / c.name).string()); });
  ASSERT_TRUE(said) << "the child could not give up root";
  std::string message = c.message;
  for (size_t p; (p = message.find("{DIR}")) != std::string::npos;) message.replace(p, 5, dir.Path().string());
  EXPECT_EQ(*said, message.empty() ? "" : "output file '" + (dir / c.name).string() + "' " + message);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputTargetInAStickyFolder,
    ::testing::Values(
        StickyCase{"OthersWritableFile", "st/theirs", 0666, "cannot be replaced: another user's file in a sticky folder"},
        StickyCase{"OthersReadOnlyFile", "st/theirs", 0644, "cannot be replaced: another user's file in a sticky folder"},
        StickyCase{"LinkToIt", "mine/link", 0666,
                   "(a link to '{DIR}/mine/../st/theirs') cannot be replaced: another user's file in a sticky folder"},
        StickyCase{"OwnFile", "st/mine", 0666, ""},
        StickyCase{"NewName", "st/new", 0666, ""}),
    NameFromWhat());

}  // namespace
