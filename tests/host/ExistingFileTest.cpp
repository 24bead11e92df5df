#include "host/ExistingFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/AsNobody.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The message OpenExisting throws for the name, or "" when it returns.
std::string Refusal(const std::string& name) {
  try {
    bmhost::OpenExisting(name, O_RDONLY, bmhost::ExitCode::kInput, "input file");
  } catch (const bmhost::HostError& e) {
    EXPECT_EQ(e.Code(), bmhost::ExitCode::kInput);
    return e.what();
  }
  return "";
}

struct ExistingCase {
  const char* what;
  std::string name;     // in the test folder
  std::string refusal;  // after "input file '<path>' ", or "" when found
};
void PrintTo(const ExistingCase& c, std::ostream* os) { *os << c.what; }

class ExistingFileTest : public ::testing::TestWithParam<ExistingCase> {};

TEST_P(ExistingFileTest, FindsTheFileOrSaysWhyNot) {
  TempDir dir;
  std::ofstream(dir / "file") << "x";
  fs::create_directory(dir / "folder");
  fs::create_symlink("file", dir / "link");
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  const std::string path = (dir / GetParam().name).string();
  const std::string expected = GetParam().refusal.empty() ? "" : "input file '" + path + "' " + GetParam().refusal;
  EXPECT_EQ(Refusal(path), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExistingFileTest,
    ::testing::Values(ExistingCase{"File", "file", ""}, ExistingCase{"Folder", "folder", ""},
                      ExistingCase{"Link", "link", ""}, ExistingCase{"Missing", "missing", "does not exist"},
                      ExistingCase{"UnderAFile", "file/inner", "does not exist"},
                      ExistingCase{"LinkLoop", "loop1", "cannot be read: Too many levels of symbolic links"}),
    NameFromWhat());

// A file in a folder that may not be entered. Root may enter any folder, so
// as root the check runs in a child process that has given up root for the
// nobody user.
TEST(ExistingFile, FileInAFolderThatCannotBeEnteredIsPermissionDenied) {
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory(dir / "locked");
  std::ofstream(dir / "locked/file") << "x";
  fs::permissions(dir / "locked", fs::perms::none);
  const std::string path = (dir / "locked/file").string();
  const std::string expected = "input file '" + path + "' cannot be read: Permission denied";

  const std::optional<std::string> said = InChildAsOrdinaryUser([&] { return Refusal(path); });
  fs::permissions(dir / "locked", fs::perms::owner_all);
  ASSERT_TRUE(said) << "the check did not run in the child";
  EXPECT_EQ(*said, expected);
}

}  // namespace
