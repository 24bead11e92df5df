#include "host/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "host/HostError.h"
#include "tests/host/TempDir.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(AtomicFile, CommitReplacesTheDestinationAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto dest = dir / "out.txt";
  bmhost::WriteFileAtomically(dest, "old");
  bmhost::WriteFileAtomically(dest, "new content");
  EXPECT_EQ(ReadAll(dest), "new content");
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(AtomicFile, WithoutCommitTheDestinationKeepsItsContentAndTheTemporaryFileGoes) {
  TempDir dir;
  const auto dest = dir / "out.txt";
  bmhost::WriteFileAtomically(dest, "good");
  {
    bmhost::AtomicFile file(dest);
    file.Write("partial");
    EXPECT_TRUE(std::filesystem::exists(file.TemporaryPath()));
    EXPECT_EQ(file.TemporaryPath().parent_path(), dest.parent_path());
  }
  EXPECT_EQ(ReadAll(dest), "good");
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  const auto dest = dir / "out.txt";
  bmhost::WriteFileAtomically(dest, "a");
  ASSERT_EQ(chmod(dest.c_str(), 0640), 0);
  bmhost::WriteFileAtomically(dest, "b");
  struct stat st{};
  ASSERT_EQ(stat(dest.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, MissingFolderIsAnOutputError) {
  TempDir dir;
  try {
    bmhost::AtomicFile file(dir / "no-such-folder" / "out.wav");
    FAIL() << "expected an error";
  } catch (const bmhost::HostError& e) {
    EXPECT_EQ(e.Code(), bmhost::ExitCode::kOutput);
    EXPECT_NE(std::string(e.what()).find("out.wav"), std::string::npos);
  }
}

TEST(AtomicFile, DestinationThatIsAFolderFailsAtCommitAndLeavesNothingBehind) {
  TempDir dir;
  std::filesystem::create_directory(dir / "taken");
  {
    bmhost::AtomicFile file(dir / "taken");
    file.Write("x");
    EXPECT_THROW(file.Commit(), bmhost::HostError);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
  EXPECT_EQ(dir.Count(), 1u);
}

}  // namespace
