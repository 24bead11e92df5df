/*
 * Tests SameFile and FollowLinks against a folder of files, a hard link, chained and dangling
 * symbolic links, and names that have no file. SameFile must give the same answer in both orders
 * and for absolute, relative and mixed names, with WorkingFolder setting the folder that relative
 * names use. FollowLinks must return the fully resolved name even when the last name has no file,
 * and report a loop as ELOOP.
 */
#include "host/FileIdentity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/NameFromWhat.h"

namespace {

namespace fs = std::filesystem;

// In the test folder: file, a hard link to it, links to it, another file, a
// link to a name with no file, and a subfolder.
void MakeFiles(const TempDir& dir) {
  std::ofstream(dir / "file") << "x";
  std::ofstream(dir / "other") << "y";
  fs::create_directory(dir / "sub");
  fs::create_hard_link(dir / "file", dir / "hard");
  fs::create_symlink("file", dir / "link");
  // A chain of two links: sub/link2 leads to ../link, which leads to file.
  fs::create_symlink("../link", dir / "sub/link2");
  // Leads to "new", which no file has, so the name that a dangling link points to counts as the
  // same file.
  fs::create_symlink("../new", dir / "sub/dangling");
  // l1 and l2 spell their target "t" two ways, and "t" does not exist.
  fs::create_symlink("t", dir / "l1");
  fs::create_symlink("./t", dir / "l2");
}

// For its life, the working folder is `to`; the one before is put back at the end.
class WorkingFolder {
 public:
  // The old folder is stored before the change, and the destructor puts it back even when an
  // expectation fails; copying is deleted so that it is put back only once.
  explicit WorkingFolder(const fs::path& to) : mBefore(fs::current_path()) { fs::current_path(to); }
  ~WorkingFolder() { fs::current_path(mBefore); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path mBefore;
};

struct SameFileCase {
  const char* what;
  std::string a, b;  // names in the test folder
  bool same;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.what; }

class SameFileTest : public ::testing::TestWithParam<SameFileCase> {
 protected:
  void SetUp() override { MakeFiles(dir); }
  TempDir dir;
};

// Each pair is asked as absolute names, as names relative to the working
// folder, and as one of each.
TEST_P(SameFileTest, TellsWhetherTwoNamesLeadToOneFile) {
  const SameFileCase& c = GetParam();
  EXPECT_EQ(bmhost::SameFile(dir / c.a, dir / c.b), c.same);
  EXPECT_EQ(bmhost::SameFile(dir / c.b, dir / c.a), c.same);
  // The absolute checks run first; from here to the end of the test, relative names resolve inside
  // the test folder.
  const WorkingFolder in(dir.Path());
  EXPECT_EQ(bmhost::SameFile(c.a, c.b), c.same) << "relative";
  EXPECT_EQ(bmhost::SameFile(c.a, dir / c.b), c.same) << "relative and absolute";
  EXPECT_EQ(bmhost::SameFile(dir / c.a, c.b), c.same) << "absolute and relative";
}

INSTANTIATE_TEST_SUITE_P(
    Names, SameFileTest,
    ::testing::Values(SameFileCase{"SameName", "file", "file", true},
                      SameFileCase{"DotAndDotDot", "file", "sub/.././file", true},
                      SameFileCase{"HardLink", "file", "hard", true},
                      SameFileCase{"Link", "file", "link", true},
                      SameFileCase{"ChainOfLinksInAnotherFolder", "file", "sub/link2", true},
                      SameFileCase{"NewNameSpelledTwoWays", "new", "sub/../new", true},
                      SameFileCase{"NewNameAndDotSlash", "new", "./new", true},
                      SameFileCase{"LinkToNothingAndTheNameItLeadsTo", "sub/dangling", "new", true},
                      SameFileCase{"TwoLinksToNothingSpelledTwoWays", "l1", "l2", true},
                      SameFileCase{"AnotherFile", "file", "other", false},
                      SameFileCase{"LinkAndAnotherFile", "link", "other", false},
                      SameFileCase{"FileAndANewName", "file", "new", false},
                      SameFileCase{"TwoNewNames", "new", "newer", false}),
    NameFromWhat());

TEST(FollowLinks, EndsAtTheNameTheLinksLeadTo) {
  TempDir dir;
  MakeFiles(dir);
  std::error_code ec;
  // The expected names use the canonical folder because the returned names are fully resolved,
  // including any links in the temporary folder's own path.
  const fs::path root = fs::canonical(dir.Path());
  EXPECT_EQ(bmhost::FollowLinks(dir / "sub/link2", ec), root / "file");
  EXPECT_FALSE(ec);
  EXPECT_EQ(bmhost::FollowLinks(dir / "sub/dangling", ec), root / "new");
  EXPECT_FALSE(ec);
  EXPECT_EQ(bmhost::FollowLinks(dir / "sub/../other", ec), root / "other");
  EXPECT_FALSE(ec);
}

TEST(FollowLinks, LoopIsAnError) {
  TempDir dir;
  fs::create_symlink("two", dir / "one");
  fs::create_symlink("one", dir / "two");
  std::error_code ec;
  bmhost::FollowLinks(dir / "one", ec);
  EXPECT_EQ(ec.value(), ELOOP);
}

}  // namespace
