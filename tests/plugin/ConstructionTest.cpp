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
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(ref))) - (digits - 1));
  if (std::fabs(v - ref) <= 0.5 * unit * 1.0000001) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << v << " does not round to " << ref << " at " << digits << " digits";
}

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
  EXPECT_EQ(p.bassHz, std::sqrt(0.5) * -200.0 + 280.0);
  EXPECT_EQ(p.midHz, 600.0);
  EXPECT_EQ(p.midDb, -9.06834660170171);
  EXPECT_EQ(p.midDb, std::sqrt(std::sqrt(0.5)) * 13.0 - 20.0);
  EXPECT_EQ(p.treble, 0.5);
  EXPECT_EQ(p.volume, 0.5);
  EXPECT_TRUE(p.power);
}

TEST(Construction, DriveStagesAreSetUpForFactorSixteenWithoutClearing)
{
  PlugPtr plug = MakeBrindlemoor();
  const OverG fresh;
  for (const TDSG* t : {plug->tdsgL.get(), plug->tdsgR.get()}) {
    EXPECT_EQ(t->N, 16u);
    EXPECT_EQ(t->lastN, 16u);
    EXPECT_EQ(t->drive, 1251.0);
    EXPECT_EQ(t->curve, 0.7);
    EXPECT_EQ(t->knee, 0.7142857142857143);
    EXPECT_EQ(t->floorLevel, 0.35714285714285715);
    EXPECT_TRUE(MatchesDigits(t->dc->c, 0.9872942008, 10));
    EXPECT_EQ(t->dc->x1, 0.0);
    EXPECT_EQ(t->dc->y1, 0.0);
    EXPECT_TRUE(SameOverG(*t->up, fresh));
    EXPECT_TRUE(SameOverG(*t->down, fresh));
    for (const OutSection& s : *t->outState) {
      EXPECT_EQ(s.w0, 1e-20);
      EXPECT_EQ(s.w1, 1e-20);
      EXPECT_EQ(s.w2, 1e-20);
      EXPECT_EQ(s.spare, 1e-20);
    }
  }
}

struct StartingDesign {
  const char* name;
  std::unique_ptr<Biquad> Brindlemoor::*left;
  std::unique_ptr<Biquad> Brindlemoor::*right;
  double b0, b1, b2, a1, a2;
};

void PrintTo(const StartingDesign& row, std::ostream* os) { *os << row.name; }

const StartingDesign kStartingDesigns[] = {
    {"InputShelf", &Brindlemoor::preShelfL,
     &Brindlemoor::preShelfR,
     0.08993091104, 0.07329108912, 0.006821978467, -1.022446402, 0.1924903809},
    {"LowCut", &Brindlemoor::loCutL, &Brindlemoor::loCutR,
     0.972903733, -1.945807466, 0.972903733, -1.945087425, 0.9465275068},
    {"HighCut", &Brindlemoor::hiCutL, &Brindlemoor::hiCutR,
     0.01018720986, 0.02037441971, 0.01018720986, -1.692385422, 0.7331342618},
    {"Mid", &Brindlemoor::midL, &Brindlemoor::midR,
     0.8968419330, -1.675454354, 0.7847530378, -1.675454354, 0.6815949709},
    {"Treble", &Brindlemoor::trebleL, &Brindlemoor::trebleR,
     0.4098568497, -0.1228868368, -0.04381890016, -0.8516467603, 0.09479787301},
};

class StartingDesigns : public ::testing::TestWithParam<StartingDesign> {};

TEST_P(StartingDesigns, MatchTheTableWithIdenticalChannelsAndEmptyHistory)
{
  const StartingDesign& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  const Biquad& l = *(plug.get()->*row.left);
  const Biquad& r = *(plug.get()->*row.right);
  EXPECT_TRUE(MatchesDigits(l.b0, row.b0, 10));
  EXPECT_TRUE(MatchesDigits(l.b1, row.b1, 10));
  EXPECT_TRUE(MatchesDigits(l.b2, row.b2, 10));
  EXPECT_TRUE(MatchesDigits(l.a1, row.a1, 10));
  EXPECT_TRUE(MatchesDigits(l.a2, row.a2, 10));
  EXPECT_TRUE(SameBiquad(l, r));
  EXPECT_EQ(l.y1, 0.0);
  EXPECT_EQ(l.y2, 0.0);
  EXPECT_EQ(l.x1, 0.0);
  EXPECT_EQ(l.x2, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Filters, StartingDesigns, ::testing::ValuesIn(kStartingDesigns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Construction, StartingDesignsAreTheOperationsOnTheStoredValues)
{
  PlugPtr plug = MakeBrindlemoor();
  Biquad q;
  q.SetHighShelf(62831.853071795864 / 44100.0, std::pow(10.0, -0.9875));
  EXPECT_TRUE(SameCoefficients(*plug->preShelfL, q));
  q.SetHighPass(270.0 * kTwoPi / 44100.0);
  EXPECT_TRUE(SameCoefficients(*plug->loCutL, q));
  q.SetLowPass(1525.0 * kTwoPi / 44100.0);
  EXPECT_TRUE(SameCoefficients(*plug->hiCutL, q));
  q.SetPeak(600.0 * kTwoPi / 44100.0, std::pow(10.0, -9.06834660170171 / 40.0));
  EXPECT_TRUE(SameCoefficients(*plug->midL, q));
  q.SetHighShelf(6500.0 * kTwoPi / 44100.0, 0.5011872336272722);
  EXPECT_TRUE(SameCoefficients(*plug->trebleL, q));
}

TEST(Construction, BassOnePolesHaveTheStartingCornerAndEmptyState)
{
  PlugPtr plug = MakeBrindlemoor();
  for (const OnePole* b : {plug->bassL.get(), plug->bassR.get()}) {
    EXPECT_TRUE(MatchesDigits(b->c, 0.9804495274, 10));
    EXPECT_EQ(b->c, std::exp(138.5786437626905 * -kTwoPi / 44100.0));
    EXPECT_EQ(b->x1, 0.0);
    EXPECT_EQ(b->y1, 0.0);
  }
}

TEST(Construction, OwnsTwentyTwoDistinctRecords)
{
  PlugPtr plug = MakeBrindlemoor();
  const Brindlemoor& p = *plug;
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
  ASSERT_EQ(records.size(), 22u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_NE(records[i], nullptr) << i;
    for (size_t j = i + 1; j < records.size(); ++j) EXPECT_NE(records[i], records[j]) << i << " " << j;
  }
}

TEST(Construction, DeclaresTenParametersAndTheFactoryPreset)
{
  PlugPtr plug = MakeBrindlemoor();
  ASSERT_EQ(plug->NParams(), kEffectParameterCount);
  for (int i = 0; i < kEffectParameterCount; ++i) {
    const ExpectedParameter& expected = kEffectParameters[i];
    const IParam* param = plug->GetParam(i);
    EXPECT_STREQ(param->GetNameForHost(), expected.name);
    EXPECT_EQ(param->Value(), expected.defaultValue) << i;
    EXPECT_EQ(param->GetDefault(), expected.defaultValue) << i;
    EXPECT_EQ(param->GetMin(), expected.minValue) << i;
    EXPECT_EQ(param->GetMax(), expected.maxValue) << i;
    EXPECT_EQ(param->GetStep(), expected.step) << i;
    EXPECT_EQ(param->Type(), expected.onOff ? IParam::kTypeBool : IParam::kTypeDouble) << i;
  }
  ASSERT_EQ(plug->NPresets(), 1);
  EXPECT_STREQ(plug->GetPresetName(0), "-");
}

TEST(Construction, InitialisationAtDefaultsKeepsTheStartingToneAndDrive)
{
  PlugPtr plug = MakeBrindlemoor();
  const PlugPtr fresh = MakeBrindlemoor();
  plug->OnParamReset();
  const Brindlemoor& p = *plug;
  const Brindlemoor& f = *fresh;
  EXPECT_EQ(p.loCutHz, 20.0);     // the parameters' defaults, not the starting 270 Hz
  EXPECT_EQ(p.hiCutHz, 18400.0);  // and 1525 Hz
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
