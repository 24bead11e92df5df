// Corners at or above half the sample rate: every section stays stable at
// every rate from 8000 to 384000 Hz, while every corner below half the rate
// is designed where it is.

#include <cmath>
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "tests/plugin/BiquadResponse.h"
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

// At the common rates every section whose corner lies below half the rate has
// its corner where the stored value puts it: there it shows the response that
// marks a design's corner (0.7 of the input through the low- and high-pass, the
// full gain at the peak's centre, half the plateau's decibels on a shelf).
const double kCommonRates[] = {22050, 32000, 44100, 48000, 64000, 88200, 96000, 128000, 176400, 192000};

// The angle of a frequency at a rate, where a response is read.
double Angle(double hz, double rate) { return 2.0 * M_PI * hz / rate; }

double Magnitude(const Biquad& q, double w) { return std::abs(biquadtest::Response(q, w)); }

class UnchangedDesigns : public ::testing::TestWithParam<double> {};

TEST_P(UnchangedDesigns, CornersBelowHalfTheRateAreDesignedWhereTheyAre)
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
    EXPECT_NEAR(Magnitude(*p.loCutL, Angle(p.loCutHz, rate)), 0.7, 1e-9) << p.loCutHz;
    EXPECT_NEAR(biquadtest::GainDb(*p.midR, Angle(p.midHz, rate)), p.midDb, 1e-9) << p.midHz;
    if (p.hiCutHz < rate / 2) {
      EXPECT_NEAR(Magnitude(*p.hiCutL, Angle(p.hiCutHz, rate)), 0.7, 1e-9) << p.hiCutHz;
      ++compared;
    }
    // TREBLE's shelf: 1000 to 12000 Hz and -16 to -8 dB over the knob's travel.
    const double trebleHz = 1000 + 11000 * (step / 10.0), trebleDb = -16 + 8 * (step / 10.0);
    if (trebleHz < rate / 2) {
      EXPECT_NEAR(biquadtest::GainDb(*p.trebleR, Angle(trebleHz, rate)), trebleDb / 2, 1e-9) << trebleHz;
      EXPECT_NEAR(biquadtest::GainDb(*p.trebleR, M_PI), trebleDb, 1e-9) << trebleHz;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10);
  // The fixed input shelf: 10000 Hz and -39.5 dB below 65000 Hz, 43692 Hz and
  // -140 dB below 130000 Hz, 86000 Hz and -160 dB above; its corner lies below
  // half of each of these rates.
  const double shelfHz = rate < 65000 ? 10000 : rate < 130000 ? 43692 : 86000;
  const double shelfDb = rate < 65000 ? -39.5 : rate < 130000 ? -140 : -160;
  EXPECT_NEAR(biquadtest::GainDb(*plug->preShelfL, Angle(shelfHz, rate)), shelfDb / 2, 1e-9);
  EXPECT_NEAR(biquadtest::GainDb(*plug->preShelfL, M_PI), shelfDb, 1e-6);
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
  // 0.49 of the rate: the angle 0.98 pi.
  Biquad expected;
  row.design(expected, 3.078760800517997);
  EXPECT_TRUE(SameCoefficients(*(plug.get()->*row.section), expected));
  EXPECT_TRUE(Stable(*(plug.get()->*row.section)));
}

INSTANTIATE_TEST_SUITE_P(Corners, LimitedCorners, ::testing::ValuesIn(kLimitedRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
