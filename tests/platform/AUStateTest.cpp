// Saved state: the class-info dictionary the unit gives, restoring it (also
// through .aupreset files), and every refusal of a dictionary that fails a check.

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/state/ClassInfo.h"
#include "tests/platform/TestPlugFixture.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TempDir.h"

namespace {

// Four parameter values indexed by parameter ID 0 to 3; each is exactly representable as a float,
// so the float casts in SetValues and ExpectValues lose nothing and EXPECT_EQ can compare them
// exactly.
const double kValues[4] = {1.5, 7.25, 9.0, 0.0};

// Copies each double's bits into an integer with memcpy, then emits its 8 bytes lowest first by
// shifting. The result is the same on any host byte order, and its length is 8 per value: four
// values give the 32 bytes a saved state's data must hold.
std::vector<uint8_t> LittleEndian(const std::vector<double>& values) {
  std::vector<uint8_t> bytes;
  for (double v : values) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  return bytes;
}

// Reads an unsigned-integer item from the dictionary and records a failure naming the key when the
// item is absent or of another type. It returns 0 when the key is absent, and the test continues.
uint64_t UInt(plist_t dict, const char* key) {
  uint64_t v = 0;
  plist_t node = plist_dict_get_item(dict, key);
  EXPECT_TRUE(node && plist_get_node_type(node) == PLIST_UINT) << key;
  if (node) plist_get_uint_val(node, &v);
  return v;
}

class StateTest : public TestPlugTest {
protected:
  // ASSERT_TRUE inside a void helper ends only this helper on failure, not the calling test.
  void SetValues() {
    for (AudioUnitParameterID id = 0; id < 4; ++id)
      ASSERT_TRUE(host->SetParameter(id, static_cast<float>(kValues[id])).ok());
  }
  // Checks the host passed in, or the fixture's own host when none is given, so the same check
  // serves a second instance. Each parameter must read back as its kValues entry cast to float.
  void ExpectValues(AUHost* h = nullptr) {
    AUHost* target = h ? h : host.get();
    for (AudioUnitParameterID id = 0; id < 4; ++id) {
      AudioUnitParameterValue v = -1;
      ASSERT_TRUE(target->GetParameter(id, &v).ok());
      EXPECT_EQ(v, static_cast<float>(kValues[id])) << id;
    }
  }
  // A failed save is recorded but the handle is still returned; callers ASSERT on the dictionary
  // before using it.
  PlistHandle Save() {
    PlistHandle state;
    const HostStatus s = host->SaveState(&state);
    EXPECT_TRUE(s.ok()) << s.message;
    return state;
  }
};

TEST_F(StateTest, ClassInfoNamesTheComponentAndHoldsTheValuesAsLittleEndianDoubles) {
  SetValues();
  PlistHandle state = Save();
  auto dict = static_cast<plist_t>(state.get());
  ASSERT_TRUE(dict);
  // The version is compared with a fixed number, and the three identity codes are compared with
  // the codes the registration uses.
  EXPECT_EQ(UInt(dict, "version"), 66051u);
  EXPECT_EQ(UInt(dict, "type"), FourCharCode("aufx"));
  EXPECT_EQ(UInt(dict, "subtype"), FourCharCode("tstp"));
  EXPECT_EQ(UInt(dict, "manufacturer"), FourCharCode("Brtz"));
  plist_t name = plist_dict_get_item(dict, "name");
  ASSERT_TRUE(name && plist_get_node_type(name) == PLIST_STRING);
  EXPECT_STREQ(plist_get_string_ptr(name, nullptr), "-");
  plist_t data = plist_dict_get_item(dict, "data");
  ASSERT_TRUE(data && plist_get_node_type(data) == PLIST_DATA);
  uint64_t len = 0;
  const char* bytes = plist_get_data_ptr(data, &len);
  const std::vector<uint8_t> expected = LittleEndian({kValues[0], kValues[1], kValues[2], kValues[3]});
  // The length is checked first, so the memcmp below never reads past the data the dictionary
  // holds.
  ASSERT_EQ(len, expected.size());
  EXPECT_EQ(std::memcmp(bytes, expected.data(), expected.size()), 0);
}

TEST_F(StateTest, RestoreSelectsTheNamedPresetThenSetsTheSavedValues) {
  SetValues();
  PlistHandle state = Save();
  // Every parameter is moved to 3.0 so that only a working restore can bring back kValues.
  for (AudioUnitParameterID id = 0; id < 4; ++id) ASSERT_TRUE(host->SetParameter(id, 3.0f).ok());
  // The counters are cleared after the setup calls, so only the restore's notifications are
  // counted.
  ClearCounters();
  const HostStatus s = host->RestoreState(static_cast<plist_t>(state.get()));
  ASSERT_TRUE(s.ok()) << s.message;
  ExpectValues();
  // Preset "-" passes its defaults through OnParamChange, then the saved values do.
  const TestPlugCounters n = Counters();
  // 8 is 4 for the preset's defaults plus 4 for the saved values; i % 4 expects the IDs
  // 0,1,2,3,0,1,2,3, e.g. i = 5 gives parameter 1.
  ASSERT_EQ(n.paramChanges, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(n.paramOrder[i], i % 4);
}

TEST_F(StateTest, RestoreOfAStateNamingNoPresetSetsOnlyTheValues) {
  SetValues();
  PlistHandle state = Save();
  // Renames the state to a name no preset has, so no preset pass happens and only the 4 saved
  // values arrive.
  plist_dict_set_item(static_cast<plist_t>(state.get()), "name", plist_new_string("My sound"));
  ClearCounters();
  ASSERT_TRUE(host->RestoreState(static_cast<plist_t>(state.get())).ok());
  ExpectValues();
  EXPECT_EQ(Counters().paramChanges, 4);
}

TEST_F(StateTest, RestoredValuesAreClampedToTheirRanges) {
  // The state is saved without SetValues; only its data is replaced, so every other key still
  // passes the checks.
  PlistHandle state = Save();
  const std::vector<uint8_t> bytes = LittleEndian({12.0, -3.0, 4.97, 0.5});
  plist_dict_set_item(static_cast<plist_t>(state.get()), "data",
                      plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(host->RestoreState(static_cast<plist_t>(state.get())).ok());
  // 12.0 is brought down to 10.0 and -3.0 up to 0.0, while 4.97 lies inside its range and stays as
  // its float value.
  EXPECT_EQ(Param(0), 10.0f);
  EXPECT_EQ(Param(1), 0.0f);
  EXPECT_EQ(Param(2), 4.97f);
  EXPECT_EQ(Param(3), 1.0f);  // an on/off parameter holds 0 or 1
}

TEST_F(StateTest, StateSurvivesAnAupresetFileIntoAnotherInstance) {
  SetValues();
  TempDir dir;
  const std::string path = (dir / "state.aupreset").string();
  ASSERT_TRUE(host->SaveStateFile(path).ok());
  // rfind with start 0 equal to 0 means the file begins with an XML declaration.
  EXPECT_EQ(ReadWholeFile(path).rfind("<?xml", 0), 0u);
  // A separate instance, so the values can only come from the file.
  auto other = Open();
  ASSERT_TRUE(other);
  const HostStatus s = other->RestoreStateFile(path);
  EXPECT_TRUE(s.ok()) << s.message;
  ExpectValues(other.get());
}

TEST_F(StateTest, UnreadableStateFileIsRefused) {
  TempDir dir;
  EXPECT_EQ(host->RestoreStateFile((dir / "missing.aupreset").string()).code, kAudioUnitErr_InvalidFile);
  const std::string path = (dir / "garbage.aupreset").string();
  // A truncated XML plist; any refusal with a message passes, not one particular code.
  std::ofstream(path) << "<plist><dict><key>version";
  const HostStatus s = host->RestoreStateFile(path);
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(s.message.empty());
}

TEST_F(StateTest, StateFileLargerThanTheLimitIsRefusedUnread) {
  // An endless file: reading it whole would never end.
  const HostStatus s = host->RestoreStateFile("/dev/zero");
  // The limit is met before any parsing, so the message names the size and no parameter is
  // touched.
  EXPECT_EQ(s.code, kAudioUnitErr_InvalidFile);
  EXPECT_NE(s.message.find("larger than"), std::string::npos) << s.message;
  EXPECT_EQ(Counters().paramChanges, 0);
}

// ---- Refusals ----

struct BadState {
  const char* what;
  std::function<void(plist_t)> spoil;  // turns a good dictionary into a bad one
};

// Replaces the data item with the given bytes.
void SetData(plist_t d, const std::vector<uint8_t>& bytes) {
  plist_dict_set_item(d, "data", plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Each case spoils exactly one key of a good dictionary: it removes the key, gives it the wrong
// type or another identity code, gives the data the wrong length, or puts a NaN or infinity in it.
// 31 and 33 bytes sit on either side of the 32 that four doubles take.
const BadState kBadStates[] = {
    {"no version", [](plist_t d) { plist_dict_remove_item(d, "version"); }},
    {"no type", [](plist_t d) { plist_dict_remove_item(d, "type"); }},
    {"no subtype", [](plist_t d) { plist_dict_remove_item(d, "subtype"); }},
    {"no manufacturer", [](plist_t d) { plist_dict_remove_item(d, "manufacturer"); }},
    {"no name", [](plist_t d) { plist_dict_remove_item(d, "name"); }},
    {"no data", [](plist_t d) { plist_dict_remove_item(d, "data"); }},
    {"version as text", [](plist_t d) { plist_dict_set_item(d, "version", plist_new_string("66051")); }},
    {"other type", [](plist_t d) { plist_dict_set_item(d, "type", plist_new_uint(FourCharCode("aumu"))); }},
    {"other subtype", [](plist_t d) { plist_dict_set_item(d, "subtype", plist_new_uint(FourCharCode("bmrl"))); }},
    {"other manufacturer",
     [](plist_t d) { plist_dict_set_item(d, "manufacturer", plist_new_uint(FourCharCode("Falt"))); }},
    {"subtype as text", [](plist_t d) { plist_dict_set_item(d, "subtype", plist_new_string("tstp")); }},
    {"name as number", [](plist_t d) { plist_dict_set_item(d, "name", plist_new_uint(0)); }},
    {"data as text", [](plist_t d) { plist_dict_set_item(d, "data", plist_new_string("1.5 7.25 9 0")); }},
    {"data one byte short", [](plist_t d) { SetData(d, std::vector<uint8_t>(31, 0)); }},
    {"data one byte long", [](plist_t d) { SetData(d, std::vector<uint8_t>(33, 0)); }},
    {"data empty", [](plist_t d) { SetData(d, {}); }},
    {"data with NaN",
     [](plist_t d) { SetData(d, LittleEndian({1.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0})); }},
    {"data with infinity",
     [](plist_t d) { SetData(d, LittleEndian({1.0, 1.0, 1.0, -std::numeric_limits<double>::infinity()})); }},
};

// Lets gtest print a case by its description in failure output.
void PrintTo(const BadState& c, std::ostream* os) { *os << c.what; }

class BadStateTest : public StateTest, public ::testing::WithParamInterface<BadState> {};

TEST_P(BadStateTest, RefusedStateChangesNothing) {
  SetValues();
  PlistHandle state = Save();
  GetParam().spoil(static_cast<plist_t>(state.get()));
  // The values are read back after setting 0.75, so the comparison uses whatever the unit actually
  // holds, even for a parameter that holds only 0 or 1.
  float before[4];
  for (AudioUnitParameterID id = 0; id < 4; ++id) {
    ASSERT_TRUE(host->SetParameter(id, 0.75f).ok());
    before[id] = Param(id);
  }
  ClearCounters();
  // Every spoiled dictionary must give this code. Zero notifications shows the refusal comes
  // before any value, or any preset, is applied.
  EXPECT_EQ(host->RestoreState(static_cast<plist_t>(state.get())).code, kAudioUnitErr_InvalidPropertyValue);
  for (AudioUnitParameterID id = 0; id < 4; ++id) EXPECT_EQ(Param(id), before[id]) << id;
  EXPECT_EQ(Counters().paramChanges, 0);
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, BadStateTest, ::testing::ValuesIn(kBadStates),
                         NameFromWhat());

// ---- Deeply nested dictionaries and files ----

// The dictionary a host hands over is its own and may nest to any depth; the
// unit reads the keys it needs and walks nothing else. Built and freed here
// without recursion.
TEST_F(StateTest, DeepValueUnderAnotherKeyIsLeftAlone) {
  SetValues();
  PlistHandle state = Save();
  for (AudioUnitParameterID id = 0; id < 4; ++id) ASSERT_TRUE(host->SetParameter(id, 3.0f).ok());
  plist_t dict = static_cast<plist_t>(state.get());
  // A million nested arrays under a key the unit does not read; the restore must still succeed.
  plist_dict_set_item(dict, "host-notes", plistshapes::NestedArrays(1000000));
  const HostStatus s = host->RestoreState(dict);
  // The handle is released and freed before the assertion, so the deep tree is freed even when the
  // ASSERT returns early.
  plistshapes::FreeWithoutRecursion(static_cast<plist_t>(state.release()));
  ASSERT_TRUE(s.ok()) << s.message;
  ExpectValues();
}

TEST_F(StateTest, DeepDataIsRefused) {
  SetValues();
  PlistHandle state = Save();
  plist_t dict = static_cast<plist_t>(state.get());
  // The deep array replaces data, so data has the wrong type and the state must be refused.
  plist_dict_set_item(dict, "data", plistshapes::NestedArrays(1000000));
  ClearCounters();
  const HostStatus s = host->RestoreState(dict);
  plistshapes::FreeWithoutRecursion(static_cast<plist_t>(state.release()));
  EXPECT_EQ(s.code, kAudioUnitErr_InvalidPropertyValue);
  // The values set by SetValues are untouched, because the refused restore changed nothing.
  ExpectValues();
  EXPECT_EQ(Counters().paramChanges, 0);
}

struct DeepFileCase {
  const char* what;
  // A plain function pointer is enough because the case lambdas capture nothing.
  std::string (*bytes)();
};
void PrintTo(const DeepFileCase& c, std::ostream* os) { *os << c.what; }

// The unclosed XML case must still get the depth message, not a parse error, so depth is refused
// while the file is being read. The binary case covers the other file form.
const DeepFileCase kDeepFiles[] = {
    {"xml", [] { return plistshapes::NestedArraysXml(1000000); }},
    {"xml never closed", [] { return plistshapes::NestedArraysXml(1000000, false); }},
    {"binary", [] { return plistshapes::NestedArraysBinary(1000000); }},
};

class DeepStateFileTest : public StateTest, public ::testing::WithParamInterface<DeepFileCase> {};

TEST_P(DeepStateFileTest, IsRefusedUnparsed) {
  TempDir dir;
  const std::string path = (dir / "deep.aupreset").string();
  // Binary mode writes the generated bytes unchanged.
  std::ofstream(path, std::ios::binary) << GetParam().bytes();
  ClearCounters();
  const HostStatus s = host->RestoreStateFile(path);
  EXPECT_EQ(s.code, kAudioUnitErr_InvalidFile);
  // The whole message is matched: the path as given, then the depth limit of 16.
  EXPECT_EQ(s.message, path + " nests values more than 16 levels deep");
  EXPECT_EQ(Counters().paramChanges, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, DeepStateFileTest, ::testing::ValuesIn(kDeepFiles), NameFromWhat());

TEST_F(StateTest, StateThatIsNotADictionaryIsRefused) {
  PlistHandle array(plist_new_array());
  // An array and a null pointer are refused with the same code as a spoiled dictionary.
  EXPECT_EQ(host->RestoreState(static_cast<plist_t>(array.get())).code, kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(host->RestoreState(nullptr).code, kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(Counters().paramChanges, 0);
}

}  // namespace
