// The component registry: loading a bundle by its path, and a clear error for
// every way a bundle can be broken.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "platform/plist/PlistFile.h"
#include "tests/platform/TestPlugFixture.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A copy of the test bundle in a scratch folder that a case may break.
class BrokenBundle {
public:
  // Copies just the Info.plist and TestPlug.so from the test bundle into root/Copy.component, so a
  // case can break the copy while the original stays intact.
  BrokenBundle() {
    bundle = root / "Copy.component";
    fs::create_directories(bundle / "Contents" / "Linux");
    const fs::path src = TESTPLUG_BUNDLE;
    fs::copy_file(src / "Contents" / "Info.plist", InfoPlist());
    fs::copy_file(src / "Contents" / "Linux" / "TestPlug.so", bundle / "Contents" / "Linux" / "TestPlug.so");
  }

  fs::path InfoPlist() const { return bundle / "Contents" / "Info.plist"; }
  // Replaces the whole Info.plist with the given bytes, written unchanged.
  void WritePlist(const std::string& bytes) const { std::ofstream(InfoPlist(), std::ios::binary | std::ios::trunc) << bytes; }
  // Runs the pattern as a regular expression over the whole text and replaces every match; dots in
  // a pattern must be escaped, as in "TestPlug\\.so".
  void ReplaceInPlist(const std::string& pattern, const std::string& with) const {
    const std::string text = std::regex_replace(ReadWholeFile(InfoPlist()), std::regex(pattern), with);
    std::ofstream(InfoPlist(), std::ios::trunc) << text;
  }

  // root is declared before bundle and is built before the constructor body uses it.
  TempDir root;
  fs::path bundle;
};

TEST(ComponentBundleTest, InstanceSeesItsRegistrationThroughComponentInfo) {
  HostStatus status;
  auto host = AUHost::Open(TestPlugBundle(), &status);
  ASSERT_TRUE(host) << status.message;
  ComponentDescription cd{};
  // The instance's own description reports the subtype from its registration, and the instance has
  // storage of its own.
  ASSERT_EQ(GetComponentInfo(host->Unit(), &cd), noErr);
  EXPECT_EQ(cd.componentSubType, FourCharCode("tstp"));
  EXPECT_NE(GetComponentInstanceStorage(host->Unit()), nullptr);
}

struct BrokenCase {
  const char* what;
  std::function<void(const BrokenBundle&)> breakIt;
  // The error only has to contain this text, not equal it.
  const char* messagePart;  // the error names what is wrong
};

// Each case breaks one thing a load reads: the Info.plist's presence or syntax, its limits of 16
// levels of nesting and 16 MiB of file, strings, references and keys, a required key or
// registration value, the library file, or an exported symbol.
const BrokenCase kBroken[] = {
    {"missing Info.plist", [](const BrokenBundle& b) { fs::remove(b.InfoPlist()); }, "Info.plist cannot be read: No such file or directory"},
    {"Info.plist not a property list",
     [](const BrokenBundle& b) { std::ofstream(b.InfoPlist(), std::ios::trunc) << "not a plist"; },
     "not a property list"},
    {"Info.plist nested 200000 levels",
     [](const BrokenBundle& b) { b.WritePlist(plistshapes::NestedArraysXml(200000)); },
     "Info.plist nests values more than 16 levels deep"},
    {"binary Info.plist nested 200000 levels",
     [](const BrokenBundle& b) { b.WritePlist(plistshapes::NestedArraysBinary(200000)); },
     "Info.plist nests values more than 16 levels deep"},
    {"binary Info.plist of 8 KiB data referred to 65535 times",
     [](const BrokenBundle& b) { b.WritePlist(plistshapes::SharedPayloadBinary(0x4, 8192, 65535)); },
     "Info.plist expands to more than 16 MiB of strings and data"},
    {"Info.plist of a megabyte of character references",
     [](const BrokenBundle& b) { b.WritePlist(plistshapes::ReferencesXml("&amp;", 200000, 1000000)); },
     "Info.plist holds more than 16 MiB of strings with character references"},
    {"Info.plist of 32767 colliding keys",
     [](const BrokenBundle& b) { b.WritePlist(plistshapes::DictionaryXml(plistshapes::CollidingKeys(32767, 15))); },
     "Info.plist holds more than 16 MiB of dictionary keys"},
    {"binary Info.plist of 1025 keys",
     [](const BrokenBundle& b) { b.WritePlist(plistshapes::DictionaryBinary(plistshapes::NumberedKeys(1025, 5))); },
     "Info.plist holds more than 16 MiB of dictionary keys"},
    {"Info.plist larger than 16 MiB",
     [](const BrokenBundle& b) { fs::resize_file(b.InfoPlist(), kMaxPlistFileBytes + 1); },
     "Info.plist is larger than 16 MiB"},
    {"no bundle identifier", [](const BrokenBundle& b) { b.ReplaceInPlist("CFBundleIdentifier", "Other"); },
     "CFBundleIdentifier"},
    {"no executable name", [](const BrokenBundle& b) { b.ReplaceInPlist("CFBundleExecutable", "Other"); },
     "CFBundleExecutable"},
    {"executable name with a folder",
     [](const BrokenBundle& b) { b.ReplaceInPlist("TestPlug\\.so", "../TestPlug.so"); }, "plain file name"},
    {"no registration", [](const BrokenBundle& b) { b.ReplaceInPlist("AudioComponent", "Other"); },
     "AudioComponent"},
    {"instrument type", [](const BrokenBundle& b) { b.ReplaceInPlist("aufx", "aumu"); }, "not 'aufx'"},
    {"short subtype", [](const BrokenBundle& b) { b.ReplaceInPlist(">tstp<", ">tst<"); }, "four-character"},
    {"version as text",
     [](const BrokenBundle& b) { b.ReplaceInPlist("<integer>66051</integer>", "<string>1.0</string>"); }, "version"},
    {"no entry name", [](const BrokenBundle& b) { b.ReplaceInPlist("<key>entry</key>", "<key>other</key>"); },
     "entry"},
    {"missing library", [](const BrokenBundle& b) { fs::remove(b.bundle / "Contents" / "Linux" / "TestPlug.so"); },
     "missing component library"},
    {"library that does not load",
     [](const BrokenBundle& b) {
       // The library file still exists but holds text, which separates this case from the missing
       // library.
       std::ofstream(b.bundle / "Contents" / "Linux" / "TestPlug.so", std::ios::trunc) << "garbage";
     },
     "cannot load"},
    {"entry symbol not exported",
     [](const BrokenBundle& b) { b.ReplaceInPlist(">TestPlug_Entry<", ">TestPlug_Missing<"); }, "TestPlug_Missing"},
    {"view entry symbol not exported",
     [](const BrokenBundle& b) { b.ReplaceInPlist(">TestPlug_ViewEntry<", ">MakePlug<"); }, "MakePlug"},
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class BrokenBundleTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenBundleTest, LoadFailsWithAClearError) {
  BrokenBundle b;
  GetParam().breakIt(b);
  std::string error;
  EXPECT_EQ(ComponentBundle::Load(b.bundle.string(), &error), nullptr);
  EXPECT_NE(error.find(GetParam().messagePart), std::string::npos) << error;
}

// Through a descriptor, every message names the folder as the caller named
// it: neither the folder's own path nor the name the library is loaded by.
TEST_P(BrokenBundleTest, LoadThroughADescriptorFailsNamingTheFolderAsGiven) {
  BrokenBundle b;
  GetParam().breakIt(b);
  // O_PATH gives a handle to the folder itself without opening it for reading; the handle is
  // passed to Load.
  const int folder = open(b.bundle.c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  std::string error;
  // "Given.component" is the only name the messages may use.
  EXPECT_EQ(ComponentBundle::Load(folder, "Given.component", &error), nullptr);
  close(folder);
  EXPECT_NE(error.find(GetParam().messagePart), std::string::npos) << error;
  // The error must not contain the copy's real path or a /proc/ path.
  EXPECT_EQ(error.find(b.bundle.string()), std::string::npos) << error;
  EXPECT_EQ(error.find("/proc/"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Bundles, BrokenBundleTest, ::testing::ValuesIn(kBroken),
                         NameFromWhat());

TEST(ComponentBundleTest, RegistrationThroughADescriptorNamesTheFolderAsGiven) {
  const int folder = open(TESTPLUG_BUNDLE, O_PATH | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ComponentRegistration reg;
  std::string error;
  EXPECT_TRUE(ReadComponentRegistration(folder, "Given.component", &reg, &error)) << error;
  close(folder);
  EXPECT_EQ(reg.bundlePath, "Given.component");
  // Both paths are built from the given name: the executable path joins Contents/Linux and the
  // executable name onto it.
  EXPECT_EQ(reg.executablePath, "Given.component/Contents/Linux/TestPlug.so");
  EXPECT_EQ(reg.bundleIdentifier, "org.brindlemoor.tests.TestPlug");
}

// What stands at the bundle's name once its folder is open, for a case to
// replace it with: each breaks one part a load by the name would read.
struct ReplacementCase {
  const char* what;
  std::function<void(const BrokenBundle&)> breakIt;
};
void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << c.what; }

class ReplacedBundleTest : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(ReplacedBundleTest, LoadUsesTheFolderOpenedNotWhatStandsAtItsNameNow) {
  BrokenBundle opened;
  // The folder is opened first, then moved away, and a second copy is put at its old name and
  // broken by the case.
  const int folder = open(opened.bundle.c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const fs::path name = opened.bundle;
  fs::rename(name, opened.root / "Moved.component");
  BrokenBundle replacement;
  fs::rename(replacement.bundle, name);
  replacement.bundle = name;
  GetParam().breakIt(replacement);

  std::string error;
  // Loading through the descriptor must read the moved, intact folder: the load succeeds and
  // reports the test identifier even though the folder now at the name is broken.
  auto bundle = ComponentBundle::Load(folder, name.string(), &error);
  close(folder);
  ASSERT_NE(bundle, nullptr) << error;
  EXPECT_EQ(bundle->Registration().bundlePath, name.string());
  EXPECT_EQ(bundle->Registration().bundleIdentifier, "org.brindlemoor.tests.TestPlug");
  EXPECT_TRUE(bundle->Entry());
  // HoldsFolder is true for the moved folder's new path and false for the name, which now holds
  // the replacement.
  EXPECT_TRUE(bundle->HoldsFolder((opened.root / "Moved.component").string()));
  EXPECT_FALSE(bundle->HoldsFolder(name.string()));
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, ReplacedBundleTest,
    ::testing::Values(
        ReplacementCase{"Info.plist not a property list",
                        [](const BrokenBundle& b) { b.WritePlist("not a plist"); }},
        ReplacementCase{"library that does not load",
                        [](const BrokenBundle& b) {
                          std::ofstream(b.bundle / "Contents" / "Linux" / "TestPlug.so", std::ios::trunc) << "garbage";
                        }}),
    NameFromWhat());

// A library stays loaded by the name it was loaded by while any holder keeps
// it, also after the descriptor that name went through is closed. A bundle
// loaded later must get its own library, not the one that name stands for.
TEST(ComponentBundleTest, ALibraryStillLoadedUnderADescriptorsNameIsNotTakenForAnotherBundles) {
  BrokenBundle first;
  // Two loads of the same bundle; resetting the second leaves keeper holding the library.
  auto keeper = ComponentBundle::Load(first.bundle.string(), nullptr);
  auto second = ComponentBundle::Load(first.bundle.string(), nullptr);
  ASSERT_TRUE(keeper && second);
  second.reset();  // its descriptor closes; keeper keeps the library loaded

  BrokenBundle other;
  // This bundle's library is text. If the library still held by keeper were reused for it, the
  // load below would succeed.
  std::ofstream(other.bundle / "Contents" / "Linux" / "TestPlug.so", std::ios::trunc) << "garbage";
  std::string error;
  EXPECT_FALSE(ComponentBundle::Load(other.bundle.string(), &error)) << "another bundle's library was taken";
  EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
}

TEST(ComponentBundleTest, InstanceRecordHandsOverTheBundleAsTheHostLoadedIt) {
  HostStatus status;
  auto host = AUHost::Open(TestPlugBundle(), &status);
  ASSERT_TRUE(host) << status.message;
  // The instance's record carries the bundle's root path and identifier.
  const ComponentBundleRef& handed = host->Unit()->bundle;
  ASSERT_NE(handed.root, nullptr);
  ASSERT_NE(handed.identifier, nullptr);
  EXPECT_STREQ(handed.identifier, "org.brindlemoor.tests.TestPlug");
  struct stat root{}, folder{};
  ASSERT_EQ(stat(handed.root, &root), 0);
  ASSERT_EQ(stat(TESTPLUG_BUNDLE, &folder), 0);
  // Device and inode are compared, so the check holds however the root path is spelled.
  EXPECT_EQ(root.st_dev, folder.st_dev);
  EXPECT_EQ(root.st_ino, folder.st_ino);
}

TEST(ComponentBundleTest, LoadedLibraryFindsTheBundleThatHoldsIt) {
  auto bundle = TestPlugBundle();
  ASSERT_TRUE(bundle);
  std::string path;
  // The entry function's address lies in the bundle's library, so the lookup finds its folder;
  // both sides are compared as canonical paths.
  ASSERT_TRUE(LocateModuleBundle(reinterpret_cast<const void*>(bundle->Entry()), &path));
  EXPECT_EQ(fs::path(path), fs::canonical(TESTPLUG_BUNDLE));
  // Code outside any bundle has none.
  static const int local = 0;
  EXPECT_FALSE(LocateModuleBundle(&local, &path));
}

TEST(ComponentBundleTest, MissingFolderIsNamedInTheError) {
  std::string error;
  // The message contains the path exactly as the caller gave it.
  EXPECT_EQ(ComponentBundle::Load("/nonexistent/X.component", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/X.component"), std::string::npos) << error;
}

}  // namespace
