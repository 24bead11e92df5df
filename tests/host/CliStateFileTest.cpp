// End-to-end tests of `brindlemoor render --state`: a state file of any shape or
// content that the component cannot take ends the run with one line naming the
// file and the reason, exit status 6, and no output file.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/state/ClassInfo.h"
#include "tests/host/CliRunner.h"
#include "tests/host/TempDir.h"
#include "tests/support/PlistShapes.h"

#ifndef BRINDLEMOOR_EXE
#error "BRINDLEMOOR_EXE must name the built executable"
#endif
#ifndef BRINDLEMOOR_TEST_COMPONENT
#error "BRINDLEMOOR_TEST_COMPONENT must name the component bundle"
#endif

namespace {

namespace fs = std::filesystem;
using namespace plistshapes;

const std::string kExe = BRINDLEMOOR_EXE;
const std::string kComponent = BRINDLEMOOR_TEST_COMPONENT;

std::string ReadBytes(const fs::path& p)
{
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The interleaved samples of an audio file (its header carries a time stamp).
std::vector<float> Samples(const fs::path& p)
{
  SF_INFO info{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> x(static_cast<size_t>(info.frames * info.channels));
  x.resize(static_cast<size_t>(sf_readf_float(f, x.data(), info.frames) * info.channels));
  sf_close(f);
  return x;
}

// Renders the demo into `output` with the state file `state`.
CliResult RenderWithState(const fs::path& output, const fs::path& state)
{
  return RunCli(kExe, {"render", "-o", output.string(), "--state", state.string(), "--component", kComponent});
}

// A state the component saved itself (DRIVE at 3), as a dictionary to alter.
class StateFile {
 public:
  explicit StateFile(const fs::path& dir)
  {
    const fs::path saved = dir / "saved.aupreset";
    const CliResult r = RunCli(kExe, {"render", "-o", (dir / "saved.wav").string(), "--set", "DRIVE=3",
                                      "--save-state", saved.string(), "--component", kComponent});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    xml_ = ReadBytes(saved);
    fs::remove(saved);
    fs::remove(dir / "saved.wav");
  }

  const std::string& Xml() const { return xml_; }

  // The XML form after `alter` has changed the dictionary.
  std::string Altered(const std::function<void(plist_t)>& alter) const
  {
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
    plist_to_bin(dict, &bytes, &len);
    std::string out(bytes, len);
    plist_to_bin_free(bytes);
    plist_free(dict);
    return out;
  }

 private:
  std::string xml_;
};

// "data" with one value replaced.
std::function<void(plist_t)> DataValue(std::size_t index, double value)
{
  return [index, value](plist_t dict) {
    plist_t node = plist_dict_get_item(dict, "data");
    uint64_t len = 0;
    const char* bytes = plist_get_data_ptr(node, &len);
    std::string data(bytes, len);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int b = 0; b < 8; ++b) data[index * 8 + b] = static_cast<char>(bits >> (8 * b));
    plist_dict_set_item(dict, "data", plist_new_data(data.data(), data.size()));
  };
}

struct StateCase {
  const char* label;
  std::function<std::string(const StateFile&)> bytes;  // the file's contents
  std::string problem;                                 // what follows "state file '<path>' "
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.label; }

const std::string kForeign = "is not a state of this component: ";

const StateCase kStateCases[] = {
    {"DeepXml", [](const StateFile&) { return NestedArraysXml(1000000); }, "nests values more than 16 levels deep"},
    {"DeepXmlNeverClosed", [](const StateFile&) { return NestedArraysXml(1000000, false); },
     "nests values more than 16 levels deep"},
    {"DeepBinary", [](const StateFile&) { return NestedArraysBinary(1000000); },
     "nests values more than 16 levels deep"},
    {"SharedReferences",
     [](const StateFile&) {
       std::vector<BinaryObject> objects;
       for (std::uint64_t i = 0; i < 9; ++i) objects.push_back(ArrayObject(std::vector<std::uint64_t>(14, i + 1)));
       objects.push_back(TrueObject());
       return BinaryPlist(objects);
     },
     "holds more than 65536 values"},
    {"NotANumber", [](const StateFile& s) { return s.Altered(DataValue(2, std::numeric_limits<double>::quiet_NaN())); },
     kForeign + "\"data\" holds a value that is not a number (parameter 2)"},
    {"Infinite", [](const StateFile& s) { return s.Altered(DataValue(7, -std::numeric_limits<double>::infinity())); },
     kForeign + "\"data\" holds an infinite value (parameter 7)"},
    {"VersionBeyond32Bits",
     [](const StateFile& s) {
       return s.Altered([](plist_t d) { plist_dict_set_item(d, "version", plist_new_uint(uint64_t{1} << 32)); });
     },
     kForeign + "\"version\" does not fit in 32 bits"},
    {"TypeBelow32Bits",
     [](const StateFile& s) {
       return s.Altered([](plist_t d) {
         plist_dict_set_item(d, "type", plist_new_uint(static_cast<uint64_t>(int64_t{INT32_MIN} - 1)));
       });
     },
     kForeign + "\"type\" does not fit in 32 bits"},
    {"SubtypeNotAnInteger",
     [](const StateFile& s) {
       return s.Altered([](plist_t d) { plist_dict_set_item(d, "subtype", plist_new_string("bmrl")); });
     },
     kForeign + "\"subtype\" is not an integer"},
    {"ManufacturerMissing",
     [](const StateFile& s) { return s.Altered([](plist_t d) { plist_dict_remove_item(d, "manufacturer"); }); },
     kForeign + "\"manufacturer\" missing"},
    {"NotAPropertyList", [](const StateFile&) { return std::string("this is not a property list\n"); },
     "is not a property list"},
};

// One saved state for every case, made by the first that asks.
const StateFile& Saved()
{
  static TempDir dir;
  static const StateFile saved(dir.Path());
  return saved;
}

class RenderStateError : public ::testing::TestWithParam<StateCase> {
 protected:
  TempDir dir;
};

TEST_P(RenderStateError, EndsWithOneLineAndStatusSixAndWritesNothing)
{
  const fs::path state = dir / "state.aupreset";
  WriteBytes(state, GetParam().bytes(Saved()));
  const size_t filesBefore = dir.Count();

  const CliResult r = RenderWithState(dir / "out.wav", state);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 6) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: state file '" + state.string() + "' " + GetParam().problem + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.Count(), filesBefore);  // no output, no temporary file
}

INSTANTIATE_TEST_SUITE_P(Files, RenderStateError, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.label); });

// A sparse file one byte over the limit: refused for its size, unread.
TEST(RenderStateFileSize, FileLargerThan16MiBIsRefusedForItsSize)
{
  TempDir dir;
  const fs::path state = dir / "large.aupreset";
  WriteBytes(state, "<?xml version=\"1.0\"?>");
  fs::resize_file(state, kMaxClassInfoFileBytes + 1);
  const CliResult r = RenderWithState(dir / "out.wav", state);
  EXPECT_EQ(r.exitCode, 6) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: state file '" + state.string() + "' is larger than 16 MiB\n");
  EXPECT_FALSE(fs::exists(dir / "out.wav"));
}

// The binary form of a state restores exactly as its XML form does.
TEST(RenderStateForms, BinaryStateGivesTheSameOutputAsTheXmlForm)
{
  TempDir dir;
  WriteBytes(dir / "xml.aupreset", Saved().Xml());
  WriteBytes(dir / "binary.aupreset", Saved().Binary());
  const CliResult x = RenderWithState(dir / "xml.wav", dir / "xml.aupreset");
  const CliResult b = RenderWithState(dir / "binary.wav", dir / "binary.aupreset");
  const CliResult d = RunCli(kExe, {"render", "-o", (dir / "default.wav").string(), "--component", kComponent});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  ASSERT_EQ(d.exitCode, 0) << d.err;
  const std::vector<float> binary = Samples(dir / "binary.wav");
  ASSERT_FALSE(binary.empty());
  EXPECT_TRUE(binary == Samples(dir / "xml.wav"));
  EXPECT_FALSE(binary == Samples(dir / "default.wav"));  // the state took effect
}

}  // namespace
