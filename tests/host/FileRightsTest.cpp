/*
 * Tests StickyFolderLetsReplace and the user and group checks against the kernel itself. Each
 * sticky row is set up as root, then a child process takes on the rights that Becoming names,
 * makes the answer from stat results, and tries the rename that the answer predicts; the answer
 * and the kernel must both match the row. Rows and tests that need a user namespace are skipped
 * where a child cannot make one.
 */
#include "host/FileRights.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/AsNobody.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Who asks.
enum class Who {
  kRoot,
  kNobody,
  kNobodyWithFowner,   // nobody holding CAP_FOWNER
  kRootWithoutFowner,  // root that has given up CAP_FOWNER
  kRootActingAsNobody, // root whose file-system user id is nobody's
  // The namespace members must stay last: the skip check in the sticky test compares `who` against
  // kRootOfOwnNamespace.
  kRootOfOwnNamespace, // root of a user namespace that knows root alone
  kRootOfNamespaceKnowingNobody,    // ... that knows root and nobody
  kNobodyOfNamespaceKnowingNobody,  // nobody in that namespace
};

// Root and nobody, each known as itself.
constexpr const char* kRootAndNobody = "0 0 1\n65534 65534 1\n";

// Returns the step a child runs to take on the rights; a false result means the rights were not
// taken, which the test reports as a failure or, for namespace rows, a skip.
std::function<bool()> Becoming(Who who) {
  switch (who) {
    case Who::kRoot: return [] { return true; };
    case Who::kNobody: return BecomeNobody;
    case Who::kNobodyWithFowner: return [] { return BecomeNobodyHolding(CAP_FOWNER); };
    case Who::kRootWithoutFowner: return [] { return GoWithout(CAP_FOWNER); };
    case Who::kRootActingAsNobody: return [] {
      setfsuid(kNobodyUid);
      // setfsuid returns the previous file-system user id, so the second call returns nobody's id
      // only if the first one took effect.
      return setfsuid(kNobodyUid) == static_cast<int>(kNobodyUid);
    };
    case Who::kRootOfOwnNamespace: return [] { return BecomeRootOfOwnUserNamespace(); };
    case Who::kRootOfNamespaceKnowingNobody: return [] { return BecomeRootOfOwnUserNamespace(kRootAndNobody); };
    case Who::kNobodyOfNamespaceKnowingNobody: return [] { return BecomeNobodyOfOwnUserNamespace(kRootAndNobody); };
  }
  // Reached only for a value outside the enum; it reports that the rights could not be taken.
  return [] { return false; };
}

// ---------------------------------------------------------------------------
// Whether a sticky folder lets the process replace a file: the answer is the
// kernel's, whoever asks. Each row is asked in a child with the rights it
// names, which then tries the rename the answer is about.

struct StickyCase {
  const char* what;
  bool sticky;
  uid_t folderOwner;
  uid_t fileOwner;  // the file's group is the user's own
  mode_t fileMode;
  Who who;
  bool lets;
};
void PrintTo(const StickyCase& c, std::ostream* os) { *os << c.what; }

class StickyFolderLetsReplace : public ::testing::TestWithParam<StickyCase> {};

TEST_P(StickyFolderLetsReplace, AnswersAsTheKernelDoes) {
  const StickyCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the folder and the file to other users";
  TempDir dir;
  // Others may pass through the test folder, so a child without root can reach the folder inside
  // it.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path folder = dir / "folder", file = folder / "file";
  fs::create_directory(folder);
  // 01777 is the sticky bit plus full rights for everyone; without the sticky bit any user may
  // rename over the file.
  ASSERT_EQ(chmod(folder.c_str(), c.sticky ? 01777 : 0777), 0);
  ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
  // O_EXCL makes a new file, which is then given to the row's owner and mode.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
  ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);

  const std::optional<std::string> said = InChildAs(Becoming(c.who), [&] {
    struct stat folderSt{}, fileSt{};
    // stat runs inside the child, so the owners are the ids as seen there; in a namespace, an
    // owner it does not know shows as 65534.
    if (stat(folder.c_str(), &folderSt) != 0 || stat(file.c_str(), &fileSt) != 0) return std::string("no stat");
    const bool lets = bmhost::StickyFolderLetsReplace(folderSt, fileSt);
    const fs::path probe = folder / ".probe";
    const int made = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) return std::string("cannot make the probe: ") + std::strerror(errno);
    close(made);
    // Renaming the probe onto the file is the replacement that the sticky rule governs; if it
    // fails, the probe is removed so that it does not stay in the folder.
    const bool renamed = rename(probe.c_str(), file.c_str()) == 0;
    if (!renamed) unlink(probe.c_str());
    return std::string("answer ") + (lets ? "yes" : "no") + ", kernel " + (renamed ? "yes" : "no");
  });
  // A namespace row that cannot start is skipped rather than failed.
  if (!said && c.who >= Who::kRootOfOwnNamespace) GTEST_SKIP() << "no user namespace of its own here";
  ASSERT_TRUE(said) << "the child could not take the rights of the row";
  const std::string lets = c.lets ? "yes" : "no";
  // Both halves must equal the row's answer, so the check agrees with the kernel and with the row.
  EXPECT_EQ(*said, "answer " + lets + ", kernel " + lets);
}

constexpr uid_t kRoot = 0;

// Rows outside a namespace cover the usual sticky rule: the file's or the folder's owner may
// replace, CAP_FOWNER overrides it (root keeps it, and root without it is refused), and a non-root
// file-system user id is held to the rule.
INSTANTIATE_TEST_SUITE_P(
    Rows, StickyFolderLetsReplace,
    ::testing::Values(
        StickyCase{"FolderNotSticky", false, kRoot, kRoot, 0666, Who::kNobody, true},
        StickyCase{"OthersWritableFile", true, kRoot, kRoot, 0666, Who::kNobody, false},
        StickyCase{"OthersReadOnlyFile", true, kRoot, kRoot, 0644, Who::kNobody, false},
        StickyCase{"OwnFile", true, kRoot, kNobodyUid, 0644, Who::kNobody, true},
        StickyCase{"OwnFolder", true, kNobodyUid, kRoot, 0666, Who::kNobody, true},
        StickyCase{"NobodyHoldingFowner", true, kRoot, kRoot, 0666, Who::kNobodyWithFowner, true},
        StickyCase{"Root", true, kThirdUid, kNobodyUid, 0666, Who::kRoot, true},
        StickyCase{"RootWithoutFowner", true, kThirdUid, kNobodyUid, 0666, Who::kRootWithoutFowner, false},
        StickyCase{"RootOfANamespaceThatKnowsNotTheOwner", true, kThirdUid, kNobodyUid, 0666,
                   Who::kRootOfOwnNamespace, false},
        StickyCase{"RootOfANamespaceOverItsOwnFile", true, kThirdUid, kRoot, 0666, Who::kRootOfOwnNamespace, true},
        // A user the namespace does not know shows as 65534, which nobody is there.
        StickyCase{"RootOfANamespaceThatKnowsNobodyNotTheOwner", true, kThirdUid, kThirdUid, 0666,
                   Who::kRootOfNamespaceKnowingNobody, false},
        StickyCase{"NobodyOfANamespaceThatKnowsNotTheFoldersOwner", true, kThirdUid, kRoot, 0666,
                   Who::kNobodyOfNamespaceKnowingNobody, false},
        StickyCase{"RootActingAsNobody", true, kRoot, kRoot, 0666, Who::kRootActingAsNobody, false}),
    NameFromWhat());

// ---------------------------------------------------------------------------
// Which ids a user namespace knows.

TEST(KnownHere, EveryIdInTheInitialNamespace) {
  // In the initial namespace every id is mapped, so all three are known as both user and group.
  for (const uid_t id : {kRoot, kNobodyUid, kThirdUid}) {
    EXPECT_TRUE(bmhost::UserKnownHere(id)) << id;
    EXPECT_TRUE(bmhost::GroupKnownHere(id)) << id;
  }
}

TEST(KnownHere, OnlyItsOwnIdsInANamespaceThatKnowsRootAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to map root into a user namespace";
  // The namespace maps only root, so only 0 is known; 65534 and 54321 are not.
  const std::optional<std::string> said = InChildAs([] { return BecomeRootOfOwnUserNamespace(); }, [] {
    std::string known;
    for (const uid_t id : {kRoot, kNobodyUid, kThirdUid})
      known += std::to_string(id) + (bmhost::UserKnownHere(id) ? "+" : "-") +
               (bmhost::GroupKnownHere(id) ? "+" : "-") + " ";
    return known;
  });
  if (!said) GTEST_SKIP() << "no user namespace of its own here";
  EXPECT_EQ(*said, "0++ 65534-- 54321-- ");
}

// 65534 there is nobody, and also every user the namespace does not know: it
// counts as unknown.
TEST(KnownHere, NotTheOverflowIdInANamespaceThatKnowsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to map root into a user namespace";
  const std::optional<std::string> said =
      InChildAs([] { return BecomeRootOfOwnUserNamespace(kRootAndNobody); }, [] {
        // 65534 is mapped in this namespace, yet both checks must say unknown, because unmapped
        // ids also appear as 65534.
        return std::string(bmhost::UserKnownHere(kNobodyUid) ? "+" : "-") +
               (bmhost::GroupKnownHere(kNobodyGid) ? "+" : "-");
      });
  if (!said) GTEST_SKIP() << "no user namespace of its own here";
  EXPECT_EQ(*said, "--");
}

}  // namespace
