// End-to-end tests of `brindlemoor render --state`: a state file of any shape or
// content that the component cannot take ends the run with one line naming the
// file and the reason, exit status 6, and no output file.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/plist/PlistFile.h"
#include "platform/state/ClassInfo.h"
#include "tests/host/AudioFiles.h"
#include "tests/host/BuiltProgram.h"
#include "tests/host/CliRunner.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace plistshapes;

// A tenth of a second of the stereo test signal, made once.
const fs::path& Input()
{
  // The static TempDir outlives every test, so the input file stays on disk for later calls, and
  // the lambda runs only on the first call: 2 channels at 44100 Hz for 4410 frames gives 4410 /
  // 44100 = 0.1 s.
  static TempDir dir;
  static const fs::path path = [] {
    const fs::path p = dir / "in.wav";
    WriteInput(p, 2, 44100, 4410, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    return p;
  }();
  return path;
}

// Renders the input into `output`, with the state file `state` when one is
// named, on a stack of 256 KiB (ulimit -s 256): no list may take a reader deeper.
CliResult Render(const fs::path& output, const fs::path& state = {}, std::vector<std::string> more = {})
{
  std::vector<std::string> args = {"render", Input().string(), "-o", output.string(), "--component", kComponent};
  // "--state" is added only when a path is given; with an empty path the component renders from
  // its own default state, which the forms test uses for contrast.
  if (!state.empty()) args.insert(args.end(), {"--state", state.string()});
  // Extra options go after the required ones, so callers such as StateFile can add "--set" and
  // "--save-state".
  args.insert(args.end(), more.begin(), more.end());
  CliOptions options;
  // 256 * 1024 = 262144 bytes; the deep-nesting cases would overflow a stack this small if the
  // reader followed the nesting, so they also show that the reader stops first.
  options.stackLimit = 256 * 1024;
  return RunCli(kExe, args, options);
}

// A state the component saved itself (DRIVE at 3), as a dictionary to alter.
class StateFile {
 public:
  // Renders once with DRIVE=3 and saves the component's state, keeps the XML text, then removes
  // both files so that nothing extra stays in the shared folder. A failed save is only reported,
  // and construction goes on with whatever text was read.
  explicit StateFile(const fs::path& dir)
  {
    const fs::path saved = dir / "saved.aupreset";
    const CliResult r = Render(dir / "saved.wav", {}, {"--set", "DRIVE=3", "--save-state", saved.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    xml_ = ReadWholeFile(saved);
    fs::remove(saved);
    fs::remove(dir / "saved.wav");
  }

  const std::string& Xml() const { return xml_; }

  // The XML form after `alter` has changed the dictionary.
  std::string Altered(const std::function<void(plist_t)>& alter) const
  {
    // Each call parses a fresh dictionary from the saved text, so one case's changes never reach
    // another; the dictionary is freed after it is written out.
    plist_t dict = ClassInfoFromXml(xml_);
    alter(dict);
    std::string text = ClassInfoToXml(dict);
    plist_free(dict);
    return text;
  }

  std::string Binary() const
  {
    plist_t dict = ClassInfoFromXml(xml_);
    char* bytes = nullptr;
    uint32_t len = 0;
    // plist_to_bin allocates the bytes; they are copied into the string and then released with the
    // matching free.
    plist_to_bin(dict, &bytes, &len);
    std::string out(bytes, len);
    plist_to_bin_free(bytes);
    plist_free(dict);
    return out;
  }

 private:
  std::string xml_;
};

// One saved state for every case, made by the first that asks.
const StateFile& Saved()
{
  // The folder is declared first, so it exists before the state is saved into it and is destroyed
  // only after the StateFile.
  static TempDir dir;
  static const StateFile saved(dir.Path());
  return saved;
}

// "data" with one value replaced.
std::function<void(plist_t)> DataValue(std::size_t index, double value)
{
  // Runs inside Altered. It copies the "data" bytes, overwrites the 8 bytes of parameter `index`
  // at offset index * 8 (index 2 writes bytes 16 to 23), and puts the new data item back under the
  // same key.
  return [index, value](plist_t dict) {
    plist_t node = plist_dict_get_item(dict, "data");
    uint64_t len = 0;
    const char* bytes = plist_get_data_ptr(node, &len);
    std::string data(bytes, len);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Lowest byte first, so the double is stored little-endian whatever the host's byte order.
    for (int b = 0; b < 8; ++b) data[index * 8 + b] = static_cast<char>(bits >> (8 * b));
    plist_dict_set_item(dict, "data", plist_new_data(data.data(), data.size()));
  };
}

struct StateCase {
  const char* label;
  // A function rather than a string, so the contents are made when the test runs; several cases
  // call Saved(), which renders, and the deep cases are large.
  std::function<std::string()> bytes;  // the file's contents
  std::string problem;                                 // what follows "state file '<path>' "
};
// Printing only the label keeps failure messages short, because the contents can be megabytes
// long.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.label; }

// Prefix for the cases whose file parses as a property list but fails a check of the component's
// own fields.
const std::string kForeign = "is not a state of this component: ";

const StateCase kStateCases[] = {
    {"DeepXml", [] { return NestedArraysXml(1000000); }, "nests values more than 16 levels deep"},
    {"DeepXmlNeverClosed", [] { return NestedArraysXml(1000000, false); },
     "nests values more than 16 levels deep"},
    {"DeepBinary", [] { return NestedArraysBinary(1000000); },
     "nests values more than 16 levels deep"},
    {"SharedReferences",
     [] {
       std::vector<BinaryObject> objects;
       // Object i lists object i + 1 fourteen times and object 9 is a single true, so ten stored
       // objects expand to 14^9 values from object 0, far past the limit of 65536.
       for (std::uint64_t i = 0; i < 9; ++i) objects.push_back(ArrayObject(std::vector<std::uint64_t>(14, i + 1)));
       objects.push_back(TrueObject());
       return BinaryPlist(objects);
     },
     "holds more than 65536 values"},
    {"SharedData", [] { return SharedPayloadBinary(0x4, 8192, 65535); },
     "expands to more than 16 MiB of strings and data"},
    {"CharacterReferences", [] { return ReferencesXml("&amp;", 200000, 1000000); },
     "holds more than 16 MiB of strings with character references, counting a string once per reference"},
    {"CollidingKeys", [] { return DictionaryXml(CollidingKeys(32767, 15)); },
     "holds more than 16 MiB of dictionary keys, counting a dictionary's keys once per key"},
    {"Utf16",
     [] {
       // A little-endian byte-order mark, then each byte of the saved XML followed by a zero byte:
       // the UTF-16LE form of ASCII text, which the reader is expected to refuse.
       std::string text = "\xFF\xFE";
       for (char c : Saved().Xml()) text += std::string{c, '\0'};
       return text;
     },
     "is not a property list"},
    {"NotANumber", [] { return Saved().Altered(DataValue(2, std::numeric_limits<double>::quiet_NaN())); },
     kForeign + "\"data\" holds a value that is not a number (parameter 2)"},
    {"Infinite", [] { return Saved().Altered(DataValue(7, -std::numeric_limits<double>::infinity())); },
     kForeign + "\"data\" holds an infinite value (parameter 7)"},
    {"VersionBeyond32Bits",
     [] {
       // 1 << 32 = 4294967296, one more than the largest 32-bit unsigned value.
       return Saved().Altered([](plist_t d) { plist_dict_set_item(d, "version", plist_new_uint(uint64_t{1} << 32)); });
     },
     kForeign + "\"version\" does not fit in 32 bits"},
    {"TypeBelow32Bits",
     [] {
       return Saved().Altered([](plist_t d) {
         // INT32_MIN - 1 = -2147483649 is computed in 64 bits and stored as its unsigned bit
         // pattern, so it lies one below the 32-bit signed range.
         plist_dict_set_item(d, "type", plist_new_uint(static_cast<uint64_t>(int64_t{INT32_MIN} - 1)));
       });
     },
     kForeign + "\"type\" does not fit in 32 bits"},
    {"SubtypeNotAnInteger",
     [] {
       return Saved().Altered([](plist_t d) { plist_dict_set_item(d, "subtype", plist_new_string("bmrl")); });
     },
     kForeign + "\"subtype\" is not an integer"},
    {"ManufacturerMissing",
     [] { return Saved().Altered([](plist_t d) { plist_dict_remove_item(d, "manufacturer"); }); },
     kForeign + "\"manufacturer\" missing"},
    {"NestingBehindAnEmptyInstruction", NestingBehindAnEmptyInstruction,
     "is not a property list: line 1: not well-formed (invalid token)"},
    {"ReferencesBehindAnEmptyInstruction", ReferencesBehindAnEmptyInstruction,
     "is not a property list: line 1: not well-formed (invalid token)"},
    {"NestingInQuotedInstructions", NestingInQuotedInstructions,
     "is not a property list: line 1: junk after document element"},
    {"NotAPropertyList", [] { return std::string("this is not a property list\n"); },
     "is not a property list: line 1: syntax error"},
};

// Each case gets its own folder, so the file count compares only the files that case made.
class RenderStateError : public ::testing::TestWithParam<StateCase> {
 protected:
  TempDir dir;
};

TEST_P(RenderStateError, EndsWithOneLineAndStatusSixAndWritesNothing)
{
  const fs::path state = dir / "state.aupreset";
  // The state file is written before counting, so it is part of filesBefore.
  WriteText(state, GetParam().bytes());
  const size_t filesBefore = dir.Count();

  const CliResult r = Render(dir / "out.wav", state);
  // A signal of 0 means the program ended by itself, rather than being killed, for example by
  // overflowing the small stack on the deep cases.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 6) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: state file '" + state.string() + "' " + GetParam().problem + "\n");
  EXPECT_EQ(r.out, "");
  // The same count means that neither the output nor any temporary file was left behind.
  EXPECT_EQ(dir.Count(), filesBefore);  // no output, no temporary file
}

// Test names come from the labels, so every label must be unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(Files, RenderStateError, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.label); });

// A sparse file one byte over the limit: refused for its size, unread.
TEST(RenderStateFileSize, FileLargerThan16MiBIsRefusedForItsSize)
{
  TempDir dir;
  const fs::path state = dir / "large.aupreset";
  WriteText(state, "<?xml version=\"1.0\"?>");
  // Resizing extends the short header with zero bytes up to kMaxPlistFileBytes + 1 without writing
  // them, and the expected message shows that the size is refused before any parsing.
  fs::resize_file(state, kMaxPlistFileBytes + 1);
  const CliResult r = Render(dir / "out.wav", state);
  EXPECT_EQ(r.exitCode, 6) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: state file '" + state.string() + "' is larger than 16 MiB\n");
  EXPECT_FALSE(fs::exists(dir / "out.wav"));
}

// The binary form of a state restores exactly as its XML form does.
TEST(RenderStateForms, BinaryStateAndNameWithReferencesGiveTheSameOutputAsTheXmlForm)
{
  TempDir dir;
  const std::string named = Saved().Altered(
      [](plist_t d) { plist_dict_set_item(d, "name", plist_new_string("Bass & Drums <live>")); });
  // "&" and "<" must be escaped in XML, so this checks that the file really carries entity
  // references that the reader then has to decode.
  ASSERT_NE(named.find("Bass &amp; Drums &lt;live&gt;"), std::string::npos);
  const std::pair<std::string, std::string> forms[] = {
      {"xml", Saved().Xml()}, {"binary", Saved().Binary()}, {"named", named}};
  for (const auto& [form, text] : forms) {
    WriteText(dir / (form + ".aupreset"), text);
    const CliResult r = Render(dir / (form + ".wav"), dir / (form + ".aupreset"));
    ASSERT_EQ(r.exitCode, 0) << form << ": " << r.err;
  }
  // A render with no state gives the default output, against which the restored state must differ.
  const CliResult d = Render(dir / "default.wav");
  ASSERT_EQ(d.exitCode, 0) << d.err;
  const std::vector<float> xml = ReadAudio(dir / "xml.wav").samples;
  ASSERT_FALSE(xml.empty());
  // Exact equality of every sample: the binary and escaped forms must restore exactly what the XML
  // form restores.
  EXPECT_TRUE(xml == ReadAudio(dir / "binary.wav").samples);
  EXPECT_TRUE(xml == ReadAudio(dir / "named.wav").samples);
  EXPECT_FALSE(xml == ReadAudio(dir / "default.wav").samples);  // the state took effect
}

}  // namespace
