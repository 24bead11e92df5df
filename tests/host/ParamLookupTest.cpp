/*
 * Checks ParamTable and the helpers that turn --set arguments into settings. Find matches a key by
 * name, ignoring case and surrounding spaces and taking an underscore for a space, or by a numeric
 * id. ParseParamValue reads a number, or on/off for an on/off parameter. SplitSetting cuts
 * NAME=VALUE, and Resolve runs these over a list of settings. Each refusal is a HostError carrying
 * the usage exit code and a message that quotes the input.
 */
#include "host/ParamLookup.h"

#include <gtest/gtest.h>

#include "host/HostError.h"
#include "tests/support/EffectParameters.h"

namespace {

using bmhost::ExitCode;
using bmhost::HostError;
using bmhost::ParamEntry;
using bmhost::ParamTable;

// The effect's parameters as the component reports them.
ParamTable EffectTable() {
  // Each entry's id is its index in kEffectParameters, so ids run from 0 to kEffectParameterCount
  // - 1 in table order.
  std::vector<ParamEntry> e;
  for (uint32_t i = 0; i < kEffectParameterCount; ++i) {
    const ExpectedParameter& p = kEffectParameters[i];
    e.push_back({i, p.name, p.minValue, p.maxValue, p.defaultValue, p.onOff});
  }
  return ParamTable(e);
}

struct LookupCase {
  const char* key;
  uint32_t id;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << '"' << c.key << '"'; }

class ParamLookupFinds : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ParamLookupFinds, TheParameterTheKeyNames) {
  EXPECT_EQ(EffectTable().Find(GetParam().key).id, GetParam().id) << GetParam().key;
}

// "mid" finds MID (4) and not MID FREQ, so the whole key is compared, not a prefix. " power "
// shows that surrounding spaces are trimmed.
INSTANTIATE_TEST_SUITE_P(Keys, ParamLookupFinds,
                         ::testing::Values(LookupCase{"DRIVE", 2}, LookupCase{"drive", 2}, LookupCase{"Drive", 2},
                                           LookupCase{"MID FREQ", 5}, LookupCase{"MID_FREQ", 5},
                                           LookupCase{"mid_freq", 5}, LookupCase{"mid", 4},
                                           LookupCase{"LOW_CUT", 0}, LookupCase{" power ", 9},
                                           LookupCase{"0", 0}, LookupCase{"9", 9}, LookupCase{"5", 5}));

class ParamLookupRefuses : public ::testing::TestWithParam<const char*> {};

TEST_P(ParamLookupRefuses, AnUnknownKeyWithTheKnownNames) {
  try {
    EffectTable().Find(GetParam());
    FAIL() << "found " << GetParam();
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), ExitCode::kUsage);
    // The message lists every known name in id order, plus "or an id".
    EXPECT_EQ(std::string(e.what()),
              std::string("unknown parameter '") + GetParam() +
                  "' (known: LOW CUT, HIGH CUT, DRIVE, BASS, MID, MID FREQ, TREBLE, VOLUME, QUALITY, POWER, or an id)");
  }
}

// "10" is one past the last id, "2.0" and "-1" are not taken as ids, and a hyphen, unlike an
// underscore, does not stand for a space.
INSTANTIATE_TEST_SUITE_P(Keys, ParamLookupRefuses,
                         ::testing::Values("DRIVEE", "MIDFREQ", "10", "-1", "", "2.0", "MID-FREQ"));

struct ValueCase {
  uint32_t id;
  const char* text;
  double value;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << "id " << c.id << " \"" << c.text << '"'; }

class ParamValueParses : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ParamValueParses, ToTheNumber) {
  const ParamTable t = EffectTable();
  const ParamEntry& p = t.Find(std::to_string(GetParam().id));
  EXPECT_EQ(bmhost::ParseParamValue(p, GetParam().text), GetParam().value) << GetParam().text;
}

// Numbers may carry a sign, an exponent or surrounding spaces. POWER, the on/off parameter, takes
// on and off in any case as 1 and 0, as well as plain digits.
INSTANTIATE_TEST_SUITE_P(Values, ParamValueParses,
                         ::testing::Values(ValueCase{2, "7", 7.0}, ValueCase{2, "7.5", 7.5},
                                           ValueCase{2, "+3.25", 3.25}, ValueCase{2, "-1", -1.0},
                                           ValueCase{2, "12", 12.0}, ValueCase{2, "1e1", 10.0},
                                           ValueCase{2, " 4.97 ", 4.97}, ValueCase{9, "on", 1.0},
                                           ValueCase{9, "OFF", 0.0}, ValueCase{9, "Off", 0.0},
                                           ValueCase{9, "0", 0.0}, ValueCase{9, "1", 1.0}));

struct BadValueCase {
  uint32_t id;
  const char* text;
  const char* message;
};
void PrintTo(const BadValueCase& c, std::ostream* os) { *os << "id " << c.id << " \"" << c.text << '"'; }

class ParamValueRefuses : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(ParamValueRefuses, WithAMessageNamingValueAndParameter) {
  const ParamTable t = EffectTable();
  const ParamEntry& p = t.Find(std::to_string(GetParam().id));
  try {
    bmhost::ParseParamValue(p, GetParam().text);
    FAIL() << "accepted '" << GetParam().text << "'";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), ExitCode::kUsage);
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// "on" is refused for DRIVE because only on/off parameters take it. nan and inf parse but are
// refused as not finite, and 1e999 overflows a double. Only POWER's message adds the hint about on
// and off.
INSTANTIATE_TEST_SUITE_P(
    Values, ParamValueRefuses,
    ::testing::Values(BadValueCase{2, "loud", "value 'loud' for DRIVE is not a number"},
                      BadValueCase{2, "", "value '' for DRIVE is not a number"},
                      BadValueCase{2, "5x", "value '5x' for DRIVE is not a number"},
                      BadValueCase{2, "on", "value 'on' for DRIVE is not a number"},
                      BadValueCase{2, "nan", "value 'nan' for DRIVE is not a finite number"},
                      BadValueCase{2, "inf", "value 'inf' for DRIVE is not a finite number"},
                      BadValueCase{2, "1e999", "value '1e999' for DRIVE is out of range for a number"},
                      BadValueCase{9, "maybe", "value 'maybe' for POWER is not a number (a number, on or off)"}));

// Only the first '=' splits, so "DRIVE==" keeps "=" as its value, and an empty value is still
// accepted.
TEST(ParamLookup, SplitSettingCutsAtTheFirstEqualsSign) {
  EXPECT_EQ(bmhost::SplitSetting("MID FREQ=3"), std::make_pair(std::string("MID FREQ"), std::string("3")));
  EXPECT_EQ(bmhost::SplitSetting("DRIVE=="), std::make_pair(std::string("DRIVE"), std::string("=")));
  EXPECT_EQ(bmhost::SplitSetting("DRIVE="), std::make_pair(std::string("DRIVE"), std::string("")));
}

// The argument is refused when it has no '=' or when the name before it is empty or only spaces,
// as in " =1".
TEST(ParamLookup, SplitSettingRefusesAnArgumentWithoutNameOrEqualsSign) {
  for (const char* s : {"DRIVE", "=5", "", " =1"}) {
    try {
      bmhost::SplitSetting(s);
      ADD_FAILURE() << "accepted '" << s << "'";
    } catch (const HostError& e) {
      EXPECT_EQ(e.Code(), ExitCode::kUsage);
      EXPECT_EQ(std::string(e.what()), std::string("--set expects NAME=VALUE, got '") + s + "'");
    }
  }
}

// Settings come back in argument order, and a parameter named twice is kept twice (MID FREQ at 0
// and 3). The name field holds the table's spelling, so "2" comes back as DRIVE.
TEST(ParamLookup, ResolveKeepsTheOrderOfTheSettings) {
  const auto r = EffectTable().Resolve({"mid_freq=2", "POWER=off", "2=7.5", "MID FREQ=3"});
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].id, 5u);
  EXPECT_EQ(r[0].value, 2.0);
  EXPECT_EQ(r[1].id, 9u);
  EXPECT_EQ(r[1].value, 0.0);
  EXPECT_EQ(r[2].id, 2u);
  EXPECT_EQ(r[2].name, "DRIVE");
  EXPECT_EQ(r[2].value, 7.5);
  EXPECT_EQ(r[3].id, 5u);
  EXPECT_EQ(r[3].value, 3.0);
}

}  // namespace
