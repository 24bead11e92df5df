// The object as the constructor leaves it: starting fields, records and
// designs at 44100 Hz, parameters and the factory preset.

#include <cmath>
#include <cstring>

#include <ostream>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/EffectParameters.h"

namespace {

using namespace plugtest;

::testing::AssertionResult MatchesDigits(double v, double ref, int digits)
{
  // unit is one step in the last of the requested significant digits of ref. For ref 0.9872942008
  // at 10 digits, log10 gives about -0.0055, whose floor is -1, so unit = 10^(-1-9) = 1e-10. A
  // zero ref drives log10 to minus infinity and unit to 0, which then demands exact equality.
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(ref))) - (digits - 1));
  // v passes when it lies within half a unit of ref, that is when it rounds to ref at that many
  // digits. The factor 1.0000001 widens the bound slightly so that a value exactly half a unit
  // away still passes.
  if (std::fabs(v - ref) <= 0.5 * unit * 1.0000001) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << v << " does not round to " << ref << " at " << digits << " digits";
}

// Every field is compared with exact equality, so the constructor must produce these very bits.
// For example, holdSamples 89 is 0.002 s at 44100 Hz, which is 88.2 frames rounded up.
TEST(Construction, StartingFieldsHoldTheirValues)
{
  PlugPtr plug = MakeBrindlemoor();
  const Brindlemoor& p = *plug;
  EXPECT_EQ(p.sampleRate, 44100.0);
  EXPECT_TRUE(p.activeL);
  EXPECT_TRUE(p.activeR);
  EXPECT_EQ(p.holdTime, 0.002);
  EXPECT_EQ(p.holdSamples, 89u);
  EXPECT_EQ(p.countL, 0u);
  EXPECT_EQ(p.countR, 0u);
  EXPECT_EQ(p.loCutHz, 270.0);
  EXPECT_EQ(p.hiCutHz, 1525.0);
  EXPECT_EQ(p.drive, 1251.0);
  EXPECT_EQ(p.quality, 0.0);
  EXPECT_EQ(p.N, 16u);
  EXPECT_EQ(p.bassHz, 138.5786437626905);
  EXPECT_EQ(p.midHz, 600.0);
  EXPECT_EQ(p.midDb, -9.06834660170171);
  EXPECT_EQ(p.treble, 0.5);
  EXPECT_EQ(p.volume, 0.5);
  EXPECT_TRUE(p.power);
}

TEST(Construction, DriveStagesAreSetUpForFactorSixteenWithoutClearing)
{
  PlugPtr plug = MakeBrindlemoor();
  // A default-constructed OverG is the reference for a resampler the constructor left untouched,
  // compared through SameOverG.
  const OverG fresh;
  for (const TDSG* t : {plug->tdsgL.get(), plug->tdsgR.get()}) {
    EXPECT_EQ(t->N, 16u);
    EXPECT_EQ(t->lastN, 16u);
    EXPECT_EQ(t->drive, 1251.0);
    EXPECT_EQ(t->curve, 0.7);
    EXPECT_EQ(t->knee, 0.7142857142857143);
    EXPECT_EQ(t->floorLevel, 0.35714285714285715);
    // The DC stage's coefficient is checked to 10 significant digits rather than to the bit.
    EXPECT_TRUE(MatchesDigits(t->dc->c, 0.9872942008, 10));
    EXPECT_EQ(t->dc->x1, 0.0);
    EXPECT_EQ(t->dc->y1, 0.0);
    EXPECT_TRUE(SameOverG(*t->up, fresh));
    EXPECT_TRUE(SameOverG(*t->down, fresh));
    // Every output section holds 1e-20 in all four fields, not zero.
    for (const OutSection& s : *t->outState) {
      EXPECT_EQ(s.w0, 1e-20);
      EXPECT_EQ(s.w1, 1e-20);
      EXPECT_EQ(s.w2, 1e-20);
      EXPECT_EQ(s.spare, 1e-20);
    }
  }
}

// One row per filter pair. The member pointers pick the left and right Biquad owners out of a
// Brindlemoor, and b0 to a2 are the expected coefficients.
struct StartingDesign {
  const char* name;
  std::unique_ptr<Biquad> Brindlemoor::*left;
  std::unique_ptr<Biquad> Brindlemoor::*right;
  double b0, b1, b2, a1, a2;
};

// Lets GoogleTest name a failing row by its name instead of dumping its bytes.
void PrintTo(const StartingDesign& row, std::ostream* os) { *os << row.name; }

// The starting designs at 44100 Hz to the last bit, as the section designs
// give them for the starting corners and gains: the input shelf at 10000 Hz
// with A = 10^-0.9875, LOW CUT's high-pass at 270 Hz, HIGH CUT's low-pass at
// 1525 Hz, MID's peak at 600 Hz and -9.06834660170171 dB, and TREBLE's shelf
// at 6500 Hz and -12 dB.
const StartingDesign kStartingDesigns[] = {
    {"InputShelf", &Brindlemoor::preShelfL, &Brindlemoor::preShelfR, 0.08993091103965314, 0.07329108912144697,
     0.006821978467198052, -1.0224464022403577, 0.192490380868656},
    {"LowCut", &Brindlemoor::loCutL, &Brindlemoor::loCutR, 0.972903733010876, -1.945807466021752, 0.972903733010876,
     -1.9450874252599852, 0.9465275067835185},
    {"HighCut", &Brindlemoor::hiCutL, &Brindlemoor::hiCutR, 0.010187209855118354, 0.020374419710236708,
     0.010187209855118354, -1.692385422396162, 0.7331342618166355},
    {"Mid", &Brindlemoor::midL, &Brindlemoor::midR, 0.8968419330358516, -1.675454354441064, 0.784753037824031,
     -1.675454354441064, 0.6815949708598827},
    {"Treble", &Brindlemoor::trebleL, &Brindlemoor::trebleR, 0.409856849737134, -0.12288683682582102,
     -0.04381890016488973, -0.8516467602588226, 0.09479787300524563},
};

class StartingDesigns : public ::testing::TestWithParam<StartingDesign> {};

TEST_P(StartingDesigns, MatchTheTableToTheBitWithIdenticalChannelsAndEmptyHistory)
{
  const StartingDesign& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  // ->* applies the member pointer to the instance and yields the unique_ptr, and * then reaches
  // the Biquad it owns.
  const Biquad& l = *(plug.get()->*row.left);
  const Biquad& r = *(plug.get()->*row.right);
  EXPECT_TRUE(HasCoefficients(l, row.b0, row.b1, row.b2, row.a1, row.a2));
  // The right channel is checked only against the left, so one row covers both channels.
  EXPECT_TRUE(SameBiquad(l, r));
  EXPECT_EQ(l.y1, 0.0);
  EXPECT_EQ(l.y2, 0.0);
  EXPECT_EQ(l.x1, 0.0);
  EXPECT_EQ(l.x2, 0.0);
}

// The name lambda turns each row's name into the test's suffix, such as
// Filters/StartingDesigns.MatchTheTable.../LowCut, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Filters, StartingDesigns, ::testing::ValuesIn(kStartingDesigns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Construction, BassOnePolesHaveTheStartingCornerAndEmptyState)
{
  PlugPtr plug = MakeBrindlemoor();
  for (const OnePole* b : {plug->bassL.get(), plug->bassR.get()}) {
    // exp(138.5786437626905 Hz * -2 pi / 44100 Hz), to the last bit.
    EXPECT_TRUE(SameBits(b->c, 0.9804495273862179)) << Bits(b->c);
    EXPECT_EQ(b->x1, 0.0);
    EXPECT_EQ(b->y1, 0.0);
  }
}

TEST(Construction, OwnsTwentyTwoDistinctRecords)
{
  PlugPtr plug = MakeBrindlemoor();
  const Brindlemoor& p = *plug;
  // The 14 top-level records plus four owned by each of the two drive stages make 22.
  std::vector<const void*> records = {
      p.hiCutL.get(), p.loCutL.get(), p.preShelfL.get(), p.midL.get(), p.trebleL.get(),
      p.hiCutR.get(), p.loCutR.get(), p.preShelfR.get(), p.midR.get(), p.trebleR.get(),
      p.bassL.get(),  p.bassR.get(),  p.tdsgL.get(),     p.tdsgR.get()};
  for (const TDSG* t : {p.tdsgL.get(), p.tdsgR.get()}) {
    records.push_back(t->up.get());
    records.push_back(t->down.get());
    records.push_back(t->outState.get());
    records.push_back(t->dc.get());
  }
  // The ASSERT stops the test here if the list was built wrong, because the pairwise loop would
  // otherwise check the wrong set.
  ASSERT_EQ(records.size(), 22u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_NE(records[i], nullptr) << i;
    // Comparing every pair catches any two fields that share one record, whether across channels
    // or across stages.
    for (size_t j = i + 1; j < records.size(); ++j) EXPECT_NE(records[i], records[j]) << i << " " << j;
  }
}

TEST(Construction, DeclaresTenParametersAndTheFactoryPreset)
{
  PlugPtr plug = MakeBrindlemoor();
  // The count is asserted first so the loop never reads past the end of kEffectParameters.
  ASSERT_EQ(plug->NParams(), kEffectParameterCount);
  for (int i = 0; i < kEffectParameterCount; ++i) {
    const ExpectedParameter& expected = kEffectParameters[i];
    const IParam* param = plug->GetParam(i);
    EXPECT_STREQ(param->GetNameForHost(), expected.name);
    // Value and GetDefault must both equal the default, so construction leaves every parameter at
    // its default.
    EXPECT_EQ(param->Value(), expected.defaultValue) << i;
    EXPECT_EQ(param->GetDefault(), expected.defaultValue) << i;
    EXPECT_EQ(param->GetMin(), expected.minValue) << i;
    EXPECT_EQ(param->GetMax(), expected.maxValue) << i;
    EXPECT_EQ(param->GetStep(), expected.step) << i;
    // Parameters marked on/off must be boolean, and all the others must be double.
    EXPECT_EQ(param->Type(), expected.onOff ? IParam::kTypeBool : IParam::kTypeDouble) << i;
  }
  ASSERT_EQ(plug->NPresets(), 1);
  EXPECT_STREQ(plug->GetPresetName(0), "-");
}

TEST(Construction, InitialisationAtDefaultsKeepsTheStartingToneAndDrive)
{
  PlugPtr plug = MakeBrindlemoor();
  const PlugPtr fresh = MakeBrindlemoor();
  // OnParamReset runs every parameter's default through its change handler. Only the two cut
  // corners move, and every other field, filter and stage checked below must match a fresh
  // instance bit for bit.
  plug->OnParamReset();
  const Brindlemoor& p = *plug;
  const Brindlemoor& f = *fresh;
  EXPECT_EQ(p.loCutHz, 20.0);     // the parameters' defaults, not the starting 270 Hz
  EXPECT_EQ(p.hiCutHz, 18400.0);  // and 1525 Hz
  // SameBits is used rather than == so that a flipped sign of zero or a NaN counts as a
  // difference.
  EXPECT_TRUE(SameBits(p.drive, f.drive));
  EXPECT_TRUE(SameBits(p.bassHz, f.bassHz));
  EXPECT_TRUE(SameBits(p.midHz, f.midHz));
  EXPECT_TRUE(SameBits(p.midDb, f.midDb));
  EXPECT_TRUE(SameBits(p.treble, f.treble));
  EXPECT_TRUE(SameBits(p.volume, f.volume));
  EXPECT_TRUE(SameBits(p.quality, f.quality));
  EXPECT_EQ(p.N, f.N);
  EXPECT_EQ(p.power, f.power);
  EXPECT_TRUE(SameBiquad(*p.midL, *f.midL));
  EXPECT_TRUE(SameBiquad(*p.trebleR, *f.trebleR));
  EXPECT_TRUE(SameBits(p.bassL->c, f.bassL->c));
  EXPECT_TRUE(SameBits(p.tdsgL->dc->c, f.tdsgL->dc->c));
  EXPECT_TRUE(SameOverG(*p.tdsgR->up, *f.tdsgR->up));
}

}  // namespace
