#include "host/AtomicFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <functional>
#include <utility>
#include <vector>

#include "host/HostError.h"
#include "tests/support/AsNobody.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

namespace {

TEST(AtomicFile, CommitReplacesTheDestinationAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto dest = dir / "out.txt";
  bmhost::WriteFileAtomically(dest, "old");
  bmhost::WriteFileAtomically(dest, "new content");
  EXPECT_EQ(ReadWholeFile(dest), "new content");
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
  EXPECT_EQ(ReadWholeFile(dest), "good");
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

TEST(AtomicFile, DestinationThatIsAFolderIsRefusedAtOnceAndLeavesNothingBehind) {
  TempDir dir;
  std::filesystem::create_directory(dir / "taken");
  try {
    bmhost::AtomicFile file(dir / "taken");
    FAIL() << "expected an error";
  } catch (const bmhost::HostError& e) {
    EXPECT_EQ(e.Code(), bmhost::ExitCode::kOutput);
    EXPECT_EQ(std::string(e.what()), "output file '" + (dir / "taken").string() + "' is a directory");
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
  EXPECT_EQ(dir.Count(), 1u);
}

// ---------------------------------------------------------------------------
// Symbolic links: the file a link leads to is written, the link stays.

struct LinkCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> links;  // link name -> what it holds ({DIR}: the test folder)
  std::string name;                                        // the name written to
  std::string target;                                      // the file it leads to
  bool targetExists;                                       // holds "old" before
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

class AtomicFileLink : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    const LinkCase& c = GetParam();
    std::filesystem::create_directory(dir / "a");
    std::filesystem::create_directory(dir / "b");
    if (c.targetExists) WriteFileText(dir / c.target, "old");
    for (const auto& [link, to] : c.links) std::filesystem::create_symlink(Holds(to), dir / link);
  }
  std::string Holds(std::string to) const {
    const size_t p = to.find("{DIR}");
    if (p != std::string::npos) to.replace(p, 5, dir.Path().string());
    return to;
  }
  static void WriteFileText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  // Names in both folders, so that a temporary file left anywhere shows.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const char* sub : {"a", "b"})
      for (const auto& e : std::filesystem::directory_iterator(dir / sub))
        names.push_back(std::string(sub) + "/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void ExpectLinksUnchanged() const {
    for (const auto& [link, to] : GetParam().links) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
      EXPECT_EQ(std::filesystem::read_symlink(dir / link).string(), Holds(to)) << link;
    }
  }
  TempDir dir;
};

TEST_P(AtomicFileLink, CommitWritesTheTargetThroughATemporaryFileBesideIt) {
  const LinkCase& c = GetParam();
  std::vector<std::string> expected = Entries();
  if (!c.targetExists) expected.push_back(c.target);
  std::sort(expected.begin(), expected.end());
  {
    bmhost::AtomicFile file(dir / c.name);
    file.Write("new");
    EXPECT_TRUE(std::filesystem::equivalent(file.TemporaryPath().parent_path(), (dir / c.target).parent_path()))
        << file.TemporaryPath();
    file.Commit();
  }
  EXPECT_EQ(ReadWholeFile(dir / c.target), "new");
  ExpectLinksUnchanged();
  EXPECT_EQ(Entries(), expected);
}

TEST_P(AtomicFileLink, WithoutCommitTheTargetAndTheLinksStayAsTheyWere) {
  const LinkCase& c = GetParam();
  const std::vector<std::string> before = Entries();
  {
    bmhost::AtomicFile file(dir / c.name);
    file.Write("partial");
  }
  if (c.targetExists) {
    EXPECT_EQ(ReadWholeFile(dir / c.target), "old");
  }
  ExpectLinksUnchanged();
  EXPECT_EQ(Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Links, AtomicFileLink,
    ::testing::Values(LinkCase{"LinkBesideItsTarget", {{"a/out", "t"}}, "a/out", "a/t", true},
                      LinkCase{"LinkToAnotherFolder", {{"a/out", "../b/t"}}, "a/out", "b/t", true},
                      LinkCase{"AbsoluteLink", {{"a/out", "{DIR}/b/t"}}, "a/out", "b/t", true},
                      LinkCase{"ChainOfLinks", {{"a/out", "mid"}, {"a/mid", "../b/t"}}, "a/out", "b/t", true},
                      LinkCase{"LinkToNothingCreatesItsTarget", {{"a/out", "../b/new"}}, "a/out", "b/new", false}),
    NameFromWhat());

TEST(AtomicFile, LinkToAFolderThatDoesNotExistNamesTheLinkAndItsTarget) {
  TempDir dir;
  std::filesystem::create_symlink("nowhere/t", dir / "out");
  try {
    bmhost::AtomicFile file(dir / "out");
    FAIL() << "expected an error";
  } catch (const bmhost::HostError& e) {
    EXPECT_EQ(e.Code(), bmhost::ExitCode::kOutput);
    EXPECT_EQ(std::string(e.what()), "output file '" + (dir / "out").string() + "' (a link to '" +
                                         (dir / "nowhere/t").string() +
                                         "') cannot be created: No such file or directory");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "out"));
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(AtomicFile, LoopOfLinksIsAnOutputError) {
  TempDir dir;
  std::filesystem::create_symlink("two", dir / "one");
  std::filesystem::create_symlink("one", dir / "two");
  EXPECT_THROW(bmhost::AtomicFile(dir / "one"), bmhost::HostError);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "one"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "two"));
  EXPECT_EQ(dir.Count(), 2u);
}

// ---------------------------------------------------------------------------
// FIFOs and devices are written where they stand, never replaced.

TEST(AtomicFile, FifoGetsEverythingAtCommitAndStaysAFifo) {
  TempDir dir;
  FifoReader reader(dir / "fifo");
  {
    bmhost::AtomicFile file(reader.Path());
    EXPECT_TRUE(file.TemporaryPath().empty());
    file.Write("first ");
    file.Write("second");
    file.Commit();
  }
  EXPECT_EQ(reader.Take(), "first second");
  EXPECT_TRUE(IsFifo(dir / "fifo"));
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(AtomicFile, FifoGetsNothingWithoutCommit) {
  TempDir dir;
  FifoReader reader(dir / "fifo");
  {
    bmhost::AtomicFile file(reader.Path());
    file.Write("partial");
  }
  EXPECT_EQ(reader.Take(), "");
  EXPECT_TRUE(IsFifo(dir / "fifo"));
  EXPECT_EQ(dir.Count(), 1u);
}

TEST(AtomicFile, LinkToAFifoWritesTheFifoAndKeepsTheLink) {
  TempDir dir;
  FifoReader reader(dir / "fifo");
  std::filesystem::create_symlink("fifo", dir / "out");
  bmhost::WriteFileAtomically(dir / "out", "through the link");
  EXPECT_EQ(reader.Take(), "through the link");
  EXPECT_TRUE(IsFifo(dir / "fifo"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "out"));
  EXPECT_EQ(dir.Count(), 2u);
}

// Several files: none replaced unless every one could be written.

TEST(CommitTogether, StreamThatFailsLeavesTheFileToBeReplacedAsItWas) {
  TempDir dir;
  bmhost::WriteFileAtomically(dir / "out", "before");
  FifoReader leaver(dir / "fifo", FifoReader::Reads::kNothing);
  {
    bmhost::AtomicFile out(dir / "out");
    bmhost::AtomicFile stream(leaver.Path());
    out.Write("after");
    stream.Write("state");
    leaver.Take();  // the reader has come and gone
    const IgnoredSignal pipe(SIGPIPE);
    EXPECT_THROW(bmhost::CommitTogether({&out, &stream}), bmhost::HostError);
  }
  EXPECT_EQ(ReadWholeFile(dir / "out"), "before");
  EXPECT_EQ(dir.Count(), 2u);
}

TEST(CommitTogether, EveryFileTakesItsPlace) {
  TempDir dir;
  FifoReader reader(dir / "fifo");
  {
    bmhost::AtomicFile out(dir / "out");
    bmhost::AtomicFile stream(reader.Path());
    out.Write("audio");
    stream.Write("state");
    bmhost::CommitTogether({&out, nullptr, &stream});
  }
  EXPECT_EQ(ReadWholeFile(dir / "out"), "audio");
  EXPECT_EQ(reader.Take(), "state");
  EXPECT_EQ(dir.Count(), 2u);
}

// A rename that fails after others have been made: what they replaced is put
// back, a file that did not exist is removed, and nothing else is left behind.
TEST(CommitTogether, FilesAlreadyRenamedArePutBackWhenALaterRenameFails) {
  for (const bool firstExisted : {true, false}) {
    SCOPED_TRACE(firstExisted ? "the first file existed" : "the first file is new");
    TempDir dir;
    if (firstExisted) bmhost::WriteFileAtomically(dir / "a", "a before");
    bmhost::WriteFileAtomically(dir / "b", "b before");
    const size_t before = dir.Count();
    {
      bmhost::AtomicFile a(dir / "a");
      bmhost::AtomicFile b(dir / "b");
      a.Write("a after");
      b.Write("b after");
      ASSERT_EQ(unlink(b.TemporaryPath().c_str()), 0);  // b's rename will fail
      try {
        bmhost::CommitTogether({&a, &b});
        FAIL() << "expected an error";
      } catch (const bmhost::HostError& e) {
        EXPECT_EQ(e.Code(), bmhost::ExitCode::kOutput);
        EXPECT_EQ(std::string(e.what()),
                  "output file '" + (dir / "b").string() + "' cannot be replaced: No such file or directory");
      }
    }
    if (firstExisted) {
      EXPECT_EQ(ReadWholeFile(dir / "a"), "a before");
    }
    EXPECT_EQ(std::filesystem::exists(dir / "a"), firstExisted);
    EXPECT_EQ(ReadWholeFile(dir / "b"), "b before");
    EXPECT_EQ(dir.Count(), before);  // no temporary or kept file left
  }
}

// A file that cannot be kept under a second name (here: one an ordinary user
// may replace but, owning it not, may not link to) is renamed after those that
// can be put back; when it has been replaced and a later rename fails, the
// message says so.
struct UnkeptCase {
  const char* what;
  bool secondKeepable;   // the second file can be kept
  std::string notes;     // after the failing rename's message; {A} stands for the first file
  std::string firstAfter;
};
void PrintTo(const UnkeptCase& c, std::ostream* os) { *os << c.what; }

class CommitUnkeptFile : public ::testing::TestWithParam<UnkeptCase> {};

TEST_P(CommitUnkeptFile, IsRenamedLastAndNamedWhenItCannotBePutBack) {
  const UnkeptCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user than the one committing";
  if (ReadWholeFile("/proc/sys/fs/protected_hardlinks") != "1\n")
    GTEST_SKIP() << "an ordinary user may link to others' files here";
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  bmhost::WriteFileAtomically(dir / "a", "a before");  // root's: nobody may replace it but not link to it
  bmhost::WriteFileAtomically(dir / "b", "b before");
  if (c.secondKeepable) {
    ASSERT_EQ(chown((dir / "b").c_str(), kNobodyUid, kNobodyGid), 0);
  }
  const std::optional<std::string> said = InChildAsOrdinaryUser([&] {
    bmhost::AtomicFile a(dir / "a");
    bmhost::AtomicFile b(dir / "b");
    a.Write("a after");
    b.Write("b after");
    unlink(b.TemporaryPath().c_str());  // b's rename will fail
    try {
      bmhost::CommitTogether({&a, &b});
    } catch (const bmhost::HostError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  });
  ASSERT_TRUE(said) << "the commit did not run as an ordinary user";
  std::string notes = c.notes;
  if (const size_t p = notes.find("{A}"); p != std::string::npos) notes.replace(p, 3, (dir / "a").string());
  EXPECT_EQ(*said, "output file '" + (dir / "b").string() + "' cannot be replaced: No such file or directory" + notes);
  EXPECT_EQ(ReadWholeFile(dir / "a"), c.firstAfter);
  EXPECT_EQ(ReadWholeFile(dir / "b"), "b before");
  EXPECT_EQ(dir.Count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Commits, CommitUnkeptFile,
    ::testing::Values(UnkeptCase{"AfterOneThatCanBePutBack", true, "", "a before"},
                      UnkeptCase{"BeforeAnotherThatCannot", false, "; '{A}' was replaced all the same", "a after"}),
    NameFromWhat());

// A file that became another user's in a sticky folder after the output was
// opened (here: nobody links root's 0666 file, as protected_hardlinks allows,
// under the name) can neither be renamed over nor kept under a second name the
// run could remove again: the commit stops before any link or rename, and
// what was kept for a file before it goes too. Found before a FIFO in the
// commit gets its content, the FIFO gets nothing; when the file changes while
// the FIFO is being written, it is found before it is kept.
enum class Changed {
  kBeforeTheCommit,
  kWhileAFifoIsWritten,  // by a reader of the FIFO, between its first byte and the rest
};

struct StickyCommitCase {
  const char* what;
  bool fileBefore;  // another output, nobody's own, comes first in the commit
  bool fifoAfter;   // a FIFO comes after it in the commit
  Changed when;
  size_t fifoGets;  // bytes
};
void PrintTo(const StickyCommitCase& c, std::ostream* os) { *os << c.what; }

class CommitInAStickyFolder : public ::testing::TestWithParam<StickyCommitCase> {};

TEST_P(CommitInAStickyFolder, StopsAtAFileThatBecameAnotherUsersAndLeavesNoSecondName) {
  const StickyCommitCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user than the one committing";
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  const std::filesystem::path st = dir / "st";
  std::filesystem::create_directory(st);
  std::filesystem::permissions(st, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  bmhost::WriteFileAtomically(st / "roots", "root's");
  ASSERT_EQ(chmod((st / "roots").c_str(), 0666), 0);
  bmhost::WriteFileAtomically(st / "a", "a before");
  ASSERT_EQ(chown((st / "a").c_str(), kNobodyUid, kNobodyGid), 0);
  // While the FIFO is written: more than a pipe holds, so that the commit cannot
  // finish writing it before its reader reads on.
  const std::string state(c.when == Changed::kWhileAFifoIsWritten ? 1 << 17 : 5, 's');
  const std::optional<std::string> said = InChildAsOrdinaryUser([&] {
    const auto makeRootsB = [&] { return link((st / "roots").c_str(), (st / "b").c_str()) == 0; };
    // The FIFO's reader: this process, or a process of its own that makes the
    // change once the first byte has come. A FIFO opened for reading and
    // writing does not wait for another end.
    int reader = -1;
    pid_t changer = -1;
    if (c.fifoAfter) {
      if (mkfifo((st / "fifo").c_str(), 0600) != 0) return std::string("cannot make the FIFO");
      reader = open((st / "fifo").c_str(), O_RDWR | O_CLOEXEC);
      if (c.when == Changed::kWhileAFifoIsWritten) {
        changer = fork();
        if (changer == 0) {
          // One byte first: the rest cannot all be written until the change is made.
          std::vector<char> buf(state.size());
          size_t got = 0;
          for (ssize_t n; got < buf.size() && (n = read(reader, buf.data() + got, got == 0 ? 1 : buf.size() - got)) > 0;) {
            if (got == 0 && !makeRootsB()) _exit(2);
            got += static_cast<size_t>(n);
          }
          _exit(got == buf.size() ? 0 : 3);
        }
        close(reader);
        reader = -1;
      } else {
        fcntl(reader, F_SETFL, O_NONBLOCK);
      }
    }
    std::string said;
    {
      bmhost::AtomicFile a(st / "a");
      bmhost::AtomicFile b(st / "b");
      std::optional<bmhost::AtomicFile> fifo;
      if (c.fifoAfter) fifo.emplace(st / "fifo");
      a.Write("a after");
      b.Write("b after");
      if (fifo) fifo->Write(state);
      if (c.when == Changed::kBeforeTheCommit && !makeRootsB()) return std::string("cannot link");
      try {
        bmhost::CommitTogether({c.fileBefore ? &a : nullptr, &b, fifo ? &*fifo : nullptr});
        said = "no error";
      } catch (const bmhost::HostError& e) {
        said = std::to_string(static_cast<int>(e.Code())) + " " + e.what();
      }
    }
    size_t fifoGot = 0;
    if (reader >= 0) {
      char buf[4096];
      for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) fifoGot += static_cast<size_t>(n);
      close(reader);
    }
    if (changer > 0) {
      int status = 0;
      waitpid(changer, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return said + "; the FIFO's reader failed";
      fifoGot = state.size();
    }
    return said + "; the FIFO got " + std::to_string(fifoGot) + " bytes";
  });
  ASSERT_TRUE(said) << "the commit did not run as an ordinary user";
  EXPECT_EQ(*said, "5 output file '" + (st / "b").string() +
                       "' cannot be replaced: another user's file in a sticky folder; the FIFO got " +
                       std::to_string(c.fifoGets) + " bytes");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(st)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"a", "b", "roots"};
  if (c.fifoAfter) expected.insert(expected.begin() + 2, "fifo");
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ReadWholeFile(st / "a"), "a before");
  EXPECT_EQ(ReadWholeFile(st / "b"), "root's");
}

INSTANTIATE_TEST_SUITE_P(
    Commits, CommitInAStickyFolder,
    ::testing::Values(StickyCommitCase{"Alone", false, false, Changed::kBeforeTheCommit, 0},
                      StickyCommitCase{"AfterAnotherFile", true, false, Changed::kBeforeTheCommit, 0},
                      StickyCommitCase{"BeforeAFifo", false, true, Changed::kBeforeTheCommit, 0},
                      StickyCommitCase{"WhileAFifoIsWritten", true, true, Changed::kWhileAFifoIsWritten, 1 << 17}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// A replaced file keeps its owner and group where the process may set them,
// and a set-user-ID or set-group-ID bit only where both are the old file's.

// Who replaces the file.
enum class Replacer {
  kRoot,
  kRootWithoutChown,   // root that has given up CAP_CHOWN
  kNobody,
  kNobodyInGroupUsers, // nobody, also a member of the group "users"
  kRootOfANamespace,   // root of a user namespace that knows root and nobody alone
};
inline constexpr gid_t kUsersGid = 100;

struct OwnerCase {
  const char* what;
  Replacer who;
  uid_t oldOwner;
  gid_t oldGroup;
  mode_t oldMode;
  uid_t owner;  // after
  gid_t group;
  mode_t mode;
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.what; }

class ReplacedFileOwner : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(ReplacedFileOwner, IsKeptWhereAllowedAndSetIdBitsOnlyWithIt) {
  const OwnerCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);  // anyone may replace the file
  const std::filesystem::path f = dir / "f.wav";
  bmhost::WriteFileAtomically(f, "old");
  ASSERT_EQ(chown(f.c_str(), c.oldOwner, c.oldGroup), 0);
  ASSERT_EQ(chmod(f.c_str(), c.oldMode), 0);
  std::function<bool()> become;
  switch (c.who) {
    case Replacer::kRoot: become = [] { return true; }; break;
    case Replacer::kRootWithoutChown: become = [] { return GoWithout(CAP_CHOWN); }; break;
    case Replacer::kNobody: become = BecomeNobody; break;
    case Replacer::kNobodyInGroupUsers: become = [] { return BecomeNobodyInGroup(kUsersGid); }; break;
    case Replacer::kRootOfANamespace:
      become = [] { return BecomeRootOfOwnUserNamespace("0 0 1\n65534 65534 1\n"); };
      break;
  }
  const std::optional<std::string> said = InChildAs(become, [&] {
    try {
      bmhost::WriteFileAtomically(f, "new");
    } catch (const bmhost::HostError& e) {
      return std::string(e.what());
    }
    return std::string();
  });
  if (!said && c.who == Replacer::kRootOfANamespace) GTEST_SKIP() << "no user namespace of its own here";
  ASSERT_TRUE(said) << "the child could not take the rights of the row";
  EXPECT_EQ(*said, "");
  EXPECT_EQ(ReadWholeFile(f), "new");
  struct stat st{};
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, c.owner);
  EXPECT_EQ(st.st_gid, c.group);
  EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
  EXPECT_EQ(dir.Count(), 1u);
}

constexpr uid_t kRootUid = 0;
constexpr gid_t kRootGid = 0;

INSTANTIATE_TEST_SUITE_P(
    Replacers, ReplacedFileOwner,
    ::testing::Values(
        OwnerCase{"RootOverNobodys4755", Replacer::kRoot, kNobodyUid, kNobodyGid, 04755, kNobodyUid, kNobodyGid, 04755},
        OwnerCase{"RootOverNobodys2755", Replacer::kRoot, kNobodyUid, kNobodyGid, 02755, kNobodyUid, kNobodyGid, 02755},
        OwnerCase{"RootOverNobodys6755", Replacer::kRoot, kNobodyUid, kNobodyGid, 06755, kNobodyUid, kNobodyGid, 06755},
        OwnerCase{"RootOverNobodys0644", Replacer::kRoot, kNobodyUid, kNobodyGid, 0644, kNobodyUid, kNobodyGid, 0644},
        OwnerCase{"RootOverAFileOfAThirdUserInRootsGroup", Replacer::kRoot, kThirdUid, kRootGid, 0640, kThirdUid,
                  kRootGid, 0640},
        OwnerCase{"RootOverItsOwn4755", Replacer::kRoot, kRootUid, kRootGid, 04755, kRootUid, kRootGid, 04755},
        OwnerCase{"RootThatMayNotChownOverNobodys4755", Replacer::kRootWithoutChown, kNobodyUid, kNobodyGid, 04755,
                  kRootUid, kRootGid, 0755},
        OwnerCase{"RootThatMayNotChownOverNobodys2755", Replacer::kRootWithoutChown, kNobodyUid, kNobodyGid, 02755,
                  kRootUid, kRootGid, 0755},
        OwnerCase{"NobodyOverItsOwn4755", Replacer::kNobody, kNobodyUid, kNobodyGid, 04755, kNobodyUid, kNobodyGid,
                  04755},
        OwnerCase{"NobodyOverItsOwn0600", Replacer::kNobody, kNobodyUid, kNobodyGid, 0600, kNobodyUid, kNobodyGid,
                  0600},
        OwnerCase{"NobodyOverItsOwn2755OfAGroupItIsIn", Replacer::kNobodyInGroupUsers, kNobodyUid, kUsersGid, 02755,
                  kNobodyUid, kUsersGid, 02755},
        OwnerCase{"NobodyOverItsOwn2755OfAGroupItIsNotIn", Replacer::kNobody, kNobodyUid, kUsersGid, 02755,
                  kNobodyUid, kNobodyGid, 0755},
        OwnerCase{"NobodyOverRoots4755", Replacer::kNobody, kRootUid, kRootGid, 04755, kNobodyUid, kNobodyGid, 0755},
        OwnerCase{"NobodyOverRoots0644InAGroupItIsIn", Replacer::kNobodyInGroupUsers, kRootUid, kUsersGid, 0644,
                  kNobodyUid, kUsersGid, 0644},
        // The third user shows as 65534 there, as nobody does: the file is not given to nobody.
        OwnerCase{"RootOfANamespaceOverTheFileOfAUserItKnowsNot", Replacer::kRootOfANamespace, kThirdUid, kThirdGid,
                  04755, kRootUid, kRootGid, 0755}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// Names up to the longest the file system takes are written, whatever the
// length of the hidden names made beside them: those are cut short, at a
// character's start, and stay hidden and unique.

struct LongNameCase {
  const char* what;
  std::string name;
  bool exists;
  std::string tempStart;  // what the temporary file's name starts with
};
void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.what; }

// "é" (two bytes) or "€" (three) n times.
std::string Times(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

class LongName : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(LongName, IsWrittenThroughAShortenedHiddenName) {
  const LongNameCase& c = GetParam();
  TempDir dir;
  const std::filesystem::path dest = dir / c.name;
  if (c.exists) {
    bmhost::WriteFileAtomically(dir / "short", "old");
    std::filesystem::rename(dir / "short", dest);
  }
  {
    bmhost::AtomicFile file(dest);
    file.Write("new");
    const std::string temp = file.TemporaryPath().filename().string();
    EXPECT_LE(temp.size(), 255u);
    EXPECT_EQ(temp.substr(0, c.tempStart.size()), c.tempStart);
    EXPECT_EQ(temp.size(), c.tempStart.size() + 6) << temp;
    file.Commit();
  }
  EXPECT_EQ(ReadWholeFile(dest), "new");
  EXPECT_EQ(dir.Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LongName,
    ::testing::Values(
        LongNameCase{"New243", std::string(243, 'n'), false, "." + std::string(243, 'n') + ".tmp-"},
        LongNameCase{"Existing243", std::string(243, 'n'), true, "." + std::string(243, 'n') + ".tmp-"},
        LongNameCase{"New244", std::string(244, 'n'), false, "." + std::string(243, 'n') + ".tmp-"},
        LongNameCase{"Existing244", std::string(244, 'n'), true, "." + std::string(243, 'n') + ".tmp-"},
        LongNameCase{"New250", std::string(250, 'n'), false, "." + std::string(243, 'n') + ".tmp-"},
        LongNameCase{"Existing250", std::string(250, 'n'), true, "." + std::string(243, 'n') + ".tmp-"},
        LongNameCase{"New255", std::string(255, 'n'), false, "." + std::string(243, 'n') + ".tmp-"},
        LongNameCase{"Existing255", std::string(255, 'n'), true, "." + std::string(243, 'n') + ".tmp-"},
        // 243 bytes would end inside a character: the cut comes before it.
        LongNameCase{"TwoByteCharacters", Times("\xC3\xA9", 127) + "x", false, "." + Times("\xC3\xA9", 121) + ".tmp-"},
        LongNameCase{"ThreeByteCharacters", "a" + Times("\xE2\x82\xAC", 84) + "bb", true,
                     ".a" + Times("\xE2\x82\xAC", 80) + ".tmp-"},
        // Not UTF-8: a run of continuation bytes is cut where it must be.
        LongNameCase{"ContinuationBytesOnly", std::string(255, '\x80'), false, "." + std::string(243, '\x80') + ".tmp-"}),
    NameFromWhat());

// The second name a file is kept under during the commit is cut short too, so
// that a long name is put back when a later rename fails, not replaced all the same.
TEST(CommitTogether, FilesWithLongNamesArePutBackWhenALaterRenameFails) {
  for (const size_t length : {244u, 255u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::filesystem::path a = dir / std::string(length, 'a'), b = dir / std::string(length, 'b');
    bmhost::WriteFileAtomically(dir / "a", "a before");
    bmhost::WriteFileAtomically(dir / "b", "b before");
    std::filesystem::rename(dir / "a", a);
    std::filesystem::rename(dir / "b", b);
    {
      bmhost::AtomicFile fa(a);
      bmhost::AtomicFile fb(b);
      fa.Write("a after");
      fb.Write("b after");
      ASSERT_EQ(unlink(fb.TemporaryPath().c_str()), 0);  // b's rename will fail
      try {
        bmhost::CommitTogether({&fa, &fb});
        FAIL() << "expected an error";
      } catch (const bmhost::HostError& e) {
        EXPECT_EQ(std::string(e.what()), "output file '" + b.string() + "' cannot be replaced: No such file or directory");
      }
    }
    EXPECT_EQ(ReadWholeFile(a), "a before");
    EXPECT_EQ(ReadWholeFile(b), "b before");
    EXPECT_EQ(dir.Count(), 2u);
  }
}

TEST(AtomicFile, NullDeviceTakesTheContentAndStaysADevice) {
  TempDir dir;
  std::string why;
  const std::filesystem::path null = SafeDevice(dir, kNullDevice, &why);
  if (null.empty()) GTEST_SKIP() << why;
  const size_t entries = dir.Count();
  bmhost::WriteFileAtomically(null, "discarded");
  EXPECT_TRUE(IsDevice(null, kNullDevice));
  EXPECT_EQ(dir.Count(), entries);
}

TEST(AtomicFile, FullDeviceIsAnOutputErrorAndStaysADevice) {
  TempDir dir;
  std::string why;
  const std::filesystem::path full = SafeDevice(dir, kFullDevice, &why);
  if (full.empty()) GTEST_SKIP() << why;
  const size_t entries = dir.Count();
  try {
    bmhost::WriteFileAtomically(full, "no room");
    FAIL() << "expected an error";
  } catch (const bmhost::HostError& e) {
    EXPECT_EQ(e.Code(), bmhost::ExitCode::kOutput);
    EXPECT_EQ(std::string(e.what()), "output file '" + full.string() + "' cannot be written: No space left on device");
  }
  EXPECT_TRUE(IsDevice(full, kFullDevice));
  EXPECT_EQ(dir.Count(), entries);
}

}  // namespace
