// Corners at or above half the sample rate: every section stays stable at
// every rate from 8000 to 384000 Hz, while every corner below half the rate
// is designed exactly as given.

#include <cmath>
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

// Both poles strictly inside the unit circle (the stability triangle).
bool Stable(const Biquad& q)
{
  return std::isfinite(q.b0) && std::isfinite(q.b1) && std::isfinite(q.b2) && std::fabs(q.a2) < 1.0 &&
         std::fabs(q.a1) < 1.0 + q.a2;
}

const double kRates[] = {8000,  11025, 12000, 16000,  20000,  22050,  24000,  32000,  44100,  48000,  64000,
                         65000, 76000, 87384, 88200,  96000,  128000, 130000, 150000, 172000, 176400, 192000,
                         256000, 384000};

class Stability : public ::testing::TestWithParam<double> {};

TEST_P(Stability, EverySectionIsStableAtEveryKnobSetting)
{
  const double rate = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, rate);
  plug->OnParamReset();
  for (int step = 0; step <= 20; ++step) {
    const double v = step * 0.5;
    for (int param : {Brindlemoor::kLowCut, Brindlemoor::kHighCut, Brindlemoor::kMid, Brindlemoor::kMidFreq,
                      Brindlemoor::kTreble})
      ChangeParam(*plug, param, v);
    for (const Biquad* q : Biquads(*plug)) EXPECT_TRUE(Stable(*q)) << rate << " Hz, knobs at " << v;
  }
}

TEST_P(Stability, LoudNoiseAtTheTopSettingsStaysBounded)
{
  const double rate = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, rate);
  plug->OnParamReset();
  ChangeParam(*plug, Brindlemoor::kHighCut, 10);
  ChangeParam(*plug, Brindlemoor::kTreble, 10);
  ChangeParam(*plug, Brindlemoor::kVolume, 10);
  std::uint32_t seed = 12345;
  std::vector<double> inL(512), inR(512), outL, outR;
  double peak = 0.0;
  for (int b = 0; b < 16; ++b) {
    for (int i = 0; i < 512; ++i) {
      seed = seed * 1664525u + 1013904223u;
      inL[i] = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 2.0;
      inR[i] = -inL[i];
    }
    RunBlock(*plug, inL, inR, outL, outR);
    for (int i = 0; i < 512; ++i) peak = std::fmax(peak, std::fmax(std::fabs(outL[i]), std::fabs(outR[i])));
  }
  EXPECT_TRUE(std::isfinite(peak));
  EXPECT_LT(peak, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, Stability, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

// At the common rates every design whose corner lies below half the rate is
// the plain design of the stored value, bit for bit.
const double kCommonRates[] = {22050, 32000, 44100, 48000, 64000, 88200, 96000, 128000, 176400, 192000};

class UnchangedDesigns : public ::testing::TestWithParam<double> {};

TEST_P(UnchangedDesigns, CornersBelowHalfTheRateAreDesignedAsGiven)
{
  const double rate = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, rate);
  plug->OnParamReset();
  int compared = 0;
  for (int step = 0; step <= 10; ++step) {
    for (int param : {Brindlemoor::kLowCut, Brindlemoor::kHighCut, Brindlemoor::kMid, Brindlemoor::kMidFreq,
                      Brindlemoor::kTreble})
      ChangeParam(*plug, param, step);
    const Brindlemoor& p = *plug;
    Biquad q;
    q.SetHighPass(p.loCutHz * kTwoPi / rate);
    EXPECT_TRUE(SameCoefficients(*p.loCutL, q));
    q.SetPeak(p.midHz * kTwoPi / rate, std::pow(10.0, p.midDb / 40));
    EXPECT_TRUE(SameCoefficients(*p.midR, q));
    if (p.hiCutHz < rate / 2) {
      q.SetLowPass(p.hiCutHz * kTwoPi / rate);
      EXPECT_TRUE(SameCoefficients(*p.hiCutL, q)) << p.hiCutHz;
      ++compared;
    }
    const double trebleHz = p.treble * 11000 + 1000;
    if (trebleHz < rate / 2) {
      q.SetHighShelf(trebleHz * kTwoPi / rate, std::pow(10.0, (p.treble * 8 - 16) / 40));
      EXPECT_TRUE(SameCoefficients(*p.trebleR, q)) << trebleHz;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10);
  // The fixed input shelf: its band's corner lies below half of each of these rates.
  const double e = rate < 65000 ? -0.9875 : rate < 130000 ? -3.5 : -4;
  const double twoPiF0 = rate < 65000 ? 62831.853071795864 : rate < 130000 ? 274524.93244129047 : 540353.9364174444;
  Biquad shelf;
  shelf.SetHighShelf(twoPiF0 / rate, std::pow(10.0, e));
  EXPECT_TRUE(SameCoefficients(*plug->preShelfL, shelf));
}

INSTANTIATE_TEST_SUITE_P(Rates, UnchangedDesigns, ::testing::ValuesIn(kCommonRates),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

// A corner at or above half the rate is designed at kCornerLimit of the rate.
struct LimitedRow {
  const char* name;
  double rate;
  int param;
  double value;
  std::unique_ptr<Biquad> Brindlemoor::*section;
  void (*design)(Biquad&, double w);
};

void PrintTo(const LimitedRow& row, std::ostream* os) { *os << row.name; }

const LimitedRow kLimitedRows[] = {
    {"HighCutTopAt32000", 32000, Brindlemoor::kHighCut, 10, &Brindlemoor::hiCutL,
     [](Biquad& q, double w) { q.SetLowPass(w); }},
    {"HighCutTopAt22050", 22050, Brindlemoor::kHighCut, 10, &Brindlemoor::hiCutR,
     [](Biquad& q, double w) { q.SetLowPass(w); }},
    {"TrebleDefaultAt11025", 11025, Brindlemoor::kTreble, 5, &Brindlemoor::trebleL,
     [](Biquad& q, double w) { q.SetHighShelf(w, std::pow(10.0, -12.0 / 40)); }},
    {"InputShelfAt65000", 65000, -1, 0, &Brindlemoor::preShelfL,
     [](Biquad& q, double w) { q.SetHighShelf(w, std::pow(10.0, -3.5)); }},
    {"InputShelfAt150000", 150000, -1, 0, &Brindlemoor::preShelfR,
     [](Biquad& q, double w) { q.SetHighShelf(w, std::pow(10.0, -4.0)); }},
    {"InputShelfCornerAtHalfOf172000", 172000, -1, 0, &Brindlemoor::preShelfL,
     [](Biquad& q, double w) { q.SetHighShelf(w, std::pow(10.0, -4.0)); }},
    {"InputShelfAt16000", 16000, -1, 0, &Brindlemoor::preShelfL,
     [](Biquad& q, double w) { q.SetHighShelf(w, std::pow(10.0, -0.9875)); }},
};

class LimitedCorners : public ::testing::TestWithParam<LimitedRow> {};

TEST_P(LimitedCorners, AreDesignedJustBelowHalfTheRate)
{
  const LimitedRow& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, row.rate);
  if (row.param >= 0) ChangeParam(*plug, row.param, row.value);
  Biquad expected;
  row.design(expected, Brindlemoor::kCornerLimit * kTwoPi);
  EXPECT_TRUE(SameCoefficients(*(plug.get()->*row.section), expected));
}

INSTANTIATE_TEST_SUITE_P(Corners, LimitedCorners, ::testing::ValuesIn(kLimitedRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
