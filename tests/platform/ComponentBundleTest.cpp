// The component registry: loading a bundle by its path, and a clear error for
// every way a bundle can be broken.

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
  BrokenBundle() {
    bundle = root / "Copy.component";
    fs::create_directories(bundle / "Contents" / "Linux");
    const fs::path src = TESTPLUG_BUNDLE;
    fs::copy_file(src / "Contents" / "Info.plist", InfoPlist());
    fs::copy_file(src / "Contents" / "Linux" / "TestPlug.so", bundle / "Contents" / "Linux" / "TestPlug.so");
  }

  fs::path InfoPlist() const { return bundle / "Contents" / "Info.plist"; }
  void WritePlist(const std::string& bytes) const { std::ofstream(InfoPlist(), std::ios::binary | std::ios::trunc) << bytes; }
  void ReplaceInPlist(const std::string& pattern, const std::string& with) const {
    const std::string text = std::regex_replace(ReadWholeFile(InfoPlist()), std::regex(pattern), with);
    std::ofstream(InfoPlist(), std::ios::trunc) << text;
  }

  TempDir root;
  fs::path bundle;
};

TEST(ComponentBundleTest, InstanceSeesItsRegistrationThroughComponentInfo) {
  HostStatus status;
  auto host = AUHost::Open(TestPlugBundle(), &status);
  ASSERT_TRUE(host) << status.message;
  ComponentDescription cd{};
  ASSERT_EQ(GetComponentInfo(host->Unit(), &cd), noErr);
  EXPECT_EQ(cd.componentSubType, FourCharCode("tstp"));
  EXPECT_NE(GetComponentInstanceStorage(host->Unit()), nullptr);
}

struct BrokenCase {
  const char* what;
  std::function<void(const BrokenBundle&)> breakIt;
  const char* messagePart;  // the error names what is wrong
};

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

INSTANTIATE_TEST_SUITE_P(Bundles, BrokenBundleTest, ::testing::ValuesIn(kBroken),
                         NameFromWhat());

TEST(ComponentBundleTest, LoadedLibraryFindsTheBundleThatHoldsIt) {
  auto bundle = TestPlugBundle();
  ASSERT_TRUE(bundle);
  std::string path;
  ASSERT_TRUE(LocateModuleBundle(reinterpret_cast<const void*>(bundle->Entry()), &path));
  EXPECT_EQ(fs::path(path), fs::canonical(TESTPLUG_BUNDLE));
  // Code outside any bundle has none.
  static const int local = 0;
  EXPECT_FALSE(LocateModuleBundle(&local, &path));
}

TEST(ComponentBundleTest, MissingFolderIsNamedInTheError) {
  std::string error;
  EXPECT_EQ(ComponentBundle::Load("/nonexistent/X.component", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/X.component"), std::string::npos) << error;
}

}  // namespace
