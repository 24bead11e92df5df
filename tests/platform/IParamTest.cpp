/*
 * Checks IParam's declaration, clamping, normalising, display text and text parsing, with each
 * case building a fresh parameter. Knob makes a continuous 0..10 parameter with step 0.1, and
 * Power makes a bool that starts on. Text renders any value through the host display path without
 * storing it. Table-driven cases keep each input beside its expected result. The parameterised Set
 * suite names each instance after its case, so a failure shows which input broke.
 */
#include "platform/iplug/IParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Non-finite inputs that Set and SetNormalized are expected to refuse, leaving the value they had
// before.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A step of 0.1 gives one decimal of display precision. The default argument lets position tests
// start mid range, where 5.0 on 0..10 is 0.5.
IParam Knob(double defaultVal = 5.0) {
  IParam p;
  p.InitDouble("DRIVE", defaultVal, 0.0, 10.0, 0.1);
  return p;
}

IParam Power() {
  IParam p;
  p.InitBool("POWER", true);
  return p;
}

// Formats v rather than the stored value, so display rules can be tested without calling Set. Each
// text these tests expect fits the 32-byte buffer.
std::string Text(const IParam& p, double v) {
  char buf[32];
  p.GetDisplayForHost(v, buf, sizeof buf);
  return buf;
}

TEST(IParam, InitDoubleStoresDeclaration) {
  IParam p;
  // Unit and group are given explicitly here. Precision 1 follows from the step of 0.1, and a
  // double parameter gets no display texts.
  p.InitDouble("HIGH CUT", 10.0, 0.0, 10.0, 0.1, "Hz", "Tone");
  EXPECT_EQ(p.Type(), IParam::kTypeDouble);
  EXPECT_EQ(p.Value(), 10.0);
  EXPECT_EQ(p.GetDefault(), 10.0);
  EXPECT_EQ(p.GetMin(), 0.0);
  EXPECT_EQ(p.GetMax(), 10.0);
  EXPECT_EQ(p.GetPrecision(), 1);
  EXPECT_STREQ(p.GetNameForHost(), "HIGH CUT");
  EXPECT_STREQ(p.GetLabelForHost(), "Hz");
  EXPECT_STREQ(p.GetParamGroupForHost(), "Tone");
  EXPECT_EQ(p.GetNDisplayTexts(), 0);
}

TEST(IParam, InitBoolIsZeroToOneWithOffOnTexts) {
  IParam p = Power();
  EXPECT_EQ(p.Type(), IParam::kTypeBool);
  EXPECT_EQ(p.Value(), 1.0);
  EXPECT_EQ(p.GetDefault(), 1.0);
  EXPECT_EQ(p.GetMin(), 0.0);
  EXPECT_EQ(p.GetMax(), 1.0);
  EXPECT_EQ(p.GetStep(), 1.0);
  EXPECT_EQ(p.GetPrecision(), 0);
  // ASSERT stops the test here, so the index reads below never go past texts that are not there.
  ASSERT_EQ(p.GetNDisplayTexts(), 2);
  // Starts at -1 so the checks below prove that GetDisplayTextAtIdx writes the index's value.
  double v = -1.0;
  EXPECT_STREQ(p.GetDisplayTextAtIdx(0, &v), "off");
  EXPECT_EQ(v, 0.0);
  EXPECT_STREQ(p.GetDisplayTextAtIdx(1, &v), "on");
  EXPECT_EQ(v, 1.0);
  EXPECT_EQ(p.GetDisplayTextAtIdx(2), nullptr);
}

TEST(IParam, LongNamesAreTruncatedAndTerminated) {
  IParam p;
  const std::string longName(100, 'N');
  p.InitDouble(longName.c_str(), 0.0, 0.0, 1.0, 0.1);
  // The 100-character name keeps kMaxParamNameLen - 1 characters, leaving one byte for the
  // terminator.
  EXPECT_EQ(std::string(p.GetNameForHost()), std::string(IParam::kMaxParamNameLen - 1, 'N'));
}

TEST(IParam, PrecisionFollowsStep) {
  // Precision is the number of decimals needed to write the step: 0.25 needs two, 0.5 needs one
  // and 1.0 needs none.
  const struct { double step; int precision; } cases[] = {{0.1, 1}, {1.0, 0}, {0.01, 2}, {0.5, 1}, {0.25, 2}};
  for (const auto& c : cases) {
    IParam p;
    p.InitDouble("x", 0.0, 0.0, 10.0, c.step);
    EXPECT_EQ(p.GetPrecision(), c.precision) << "step " << c.step;
  }
}

struct SetCase {
  const char* what;  // case name
  double in;         // value set
  bool stored;       // Set accepts it
  double expected;   // value afterwards
};

// Lets gtest print a failing case by its name instead of the raw bytes of the struct.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.what; }

class IParamSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(IParamSet, ClampsWithoutSteppingAndRefusesNonFinite) {
  IParam p = Knob(5.0);
  // Set returns whether the value was accepted. A refused value leaves the default of 5.0.
  EXPECT_EQ(p.Set(GetParam().in), GetParam().stored);
  EXPECT_EQ(p.Value(), GetParam().expected);
}

// BetweenSteps shows that Set keeps 4.97 rather than snapping it to a 0.1 step. The lambda turns
// each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(Values, IParamSet,
                         ::testing::Values(SetCase{"AboveMax", 12.0, true, 10.0},
                                           SetCase{"BelowMin", -3.0, true, 0.0},
                                           SetCase{"BetweenSteps", 4.97, true, 4.97},
                                           SetCase{"Max", 10.0, true, 10.0},
                                           SetCase{"NaN", kNaN, false, 5.0},
                                           SetCase{"PlusInfinity", kInf, false, 5.0},
                                           SetCase{"MinusInfinity", -kInf, false, 5.0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(IParam, ContinuousTextHasOneDecimal) {
  IParam p = Knob();
  EXPECT_EQ(Text(p, 5.0), "5.0");
  EXPECT_EQ(Text(p, 10.0), "10.0");
  // Display rounds to the precision, so 4.97 shows as 5.0 while the stored value stays 4.97.
  EXPECT_EQ(Text(p, 4.97), "5.0");
  EXPECT_EQ(Text(p, 0.0), "0.0");
  p.Set(4.97);
  char buf[16];
  // This overload formats the stored value, so it shows the same rounding.
  p.GetDisplayForHost(buf, sizeof buf);
  EXPECT_STREQ(buf, "5.0");
}

TEST(IParam, DisplayTextIsTruncatedToBuffer) {
  IParam p = Knob();
  // The buffer is filled with 'x' first, so a missing terminator would show. "10.0" is cut to two
  // characters plus the NUL.
  char buf[3] = {'x', 'x', 'x'};
  p.GetDisplayForHost(10.0, buf, sizeof buf);
  EXPECT_STREQ(buf, "10");
}

TEST(IParam, SetNormalizedOnKnobIsNotStepped) {
  IParam p = Knob();
  // A position of 0.333 maps to 0 + 0.333 × (10 − 0) = 3.33 and is not stepped to 3.3. Positions
  // outside 0..1 clamp to the ends. NaN is refused and the earlier 0.0 stays.
  EXPECT_TRUE(p.SetNormalized(0.333));
  EXPECT_EQ(p.Value(), 3.33);
  EXPECT_TRUE(p.SetNormalized(1.5));
  EXPECT_EQ(p.Value(), 10.0);
  EXPECT_TRUE(p.SetNormalized(-0.5));
  EXPECT_EQ(p.Value(), 0.0);
  EXPECT_FALSE(p.SetNormalized(kNaN));
  EXPECT_EQ(p.Value(), 0.0);
}

TEST(IParam, SetNormalizedOnBoolRoundsToNearestWholeWithinRange) {
  // For a bool the position is clamped to 0..1 and then rounded to the nearest whole: 0.49 gives
  // 0, 0.5 gives 1, 1.7 gives 1 and -0.7 gives 0.
  const struct { double n; double value; } cases[] = {
      {0.0, 0.0}, {0.49, 0.0}, {0.5, 1.0}, {1.0, 1.0}, {1.7, 1.0}, {-0.7, 0.0}};
  for (const auto& c : cases) {
    IParam p = Power();
    EXPECT_TRUE(p.SetNormalized(c.n));
    EXPECT_EQ(p.Value(), c.value) << "n " << c.n;
  }
}

// Limited to 0..1 first, then every value other than 0 is on (1).
TEST(IParam, SetOnBoolHoldsOnlyZeroOrOne) {
  const struct { double plain; double value; } cases[] = {
      {0.0, 0.0},  {-0.0, 0.0},  {1e-300, 1.0}, {0.3, 1.0},  {0.49, 1.0}, {0.5, 1.0},
      {0.999, 1.0}, {1.0, 1.0},  {7.0, 1.0},    {-0.3, 0.0}, {-2.0, 0.0}};
  for (const auto& c : cases) {
    IParam p = Power();
    // Starting from the opposite state makes each Set visibly change the value.
    p.Set(1.0 - c.value);  // start from the other state
    EXPECT_TRUE(p.Set(c.plain));
    EXPECT_EQ(p.Value(), c.value) << "plain " << c.plain;
    // -0.0 compares equal to 0.0, so only signbit shows whether the stored zero kept its sign.
    EXPECT_FALSE(std::signbit(p.Value())) << "plain " << c.plain;
    EXPECT_EQ(Text(p, p.Value()), c.value == 1.0 ? "on" : "off") << "plain " << c.plain;
  }
}

// The position is (value − min) / (max − min), so 5 on 0..10 gives 0.5, and a bool that is on
// gives 1.
TEST(IParam, NormalizedPositionIsLinear) {
  IParam p = Knob(5.0);
  EXPECT_EQ(p.GetNormalized(), 0.5);
  p.Set(10.0);
  EXPECT_EQ(p.GetNormalized(), 1.0);
  EXPECT_EQ(Power().GetNormalized(), 1.0);
}

// Bool text takes the whole part, so 0.999 reads as off. Set, by contrast, turns any value other
// than zero into on.
TEST(IParam, BoolTextFollowsWholePart) {
  IParam p = Power();
  EXPECT_EQ(Text(p, 0.0), "off");
  EXPECT_EQ(Text(p, 1.0), "on");
  EXPECT_EQ(Text(p, 0.5), "off");
  EXPECT_EQ(Text(p, 0.999), "off");
}

struct TextCase {
  const char* text;  // host text
  bool ok;           // accepted
  double value;      // value read when accepted
};

// Only the exact lowercase texts are accepted. A refused text leaves v at its sentinel -7.0, and a
// null text is refused.
TEST(IParam, BoolMapsOnlyExactTexts) {
  const TextCase cases[] = {{"off", true, 0.0}, {"on", true, 1.0}, {"On", false, 0},
                            {"on ", false, 0},  {"1", false, 0},   {"", false, 0}};
  const IParam p = Power();
  for (const TextCase& c : cases) {
    double v = -7.0;
    EXPECT_EQ(p.GetValueFromText(c.text, &v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : -7.0) << '"' << c.text << '"';
  }
  double v = -7.0;
  EXPECT_FALSE(p.GetValueFromText(nullptr, &v));
}

TEST(IParam, ContinuousReadsDecimalsAndRejectsGarbage) {
  // Parsing does not clamp, so "12" is accepted above the maximum. Surrounding spaces and a
  // leading sign are allowed. Non-finite words, overflow such as 1e400 and a trailing unit are all
  // refused.
  const TextCase cases[] = {{"4.5", true, 4.5},   {" 7 ", true, 7.0},  {"+2", true, 2.0},   {"-3", true, -3.0},
                            {"12", true, 12.0},   {"abc", false, 0},   {"4.5x", false, 0},  {"", false, 0},
                            {"   ", false, 0},    {"nan", false, 0},   {"inf", false, 0},   {"1e400", false, 0},
                            {"5.0 Hz", false, 0}};
  const IParam p = Knob();
  for (const TextCase& c : cases) {
    double v = -7.0;
    EXPECT_EQ(p.GetValueFromText(c.text, &v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : -7.0) << '"' << c.text << '"';
  }
}

}  // namespace
