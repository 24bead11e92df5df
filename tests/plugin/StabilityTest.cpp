// Corners near or above half the sample rate: every section stays stable at
// every rate from 8000 to 384000 Hz, a knob step to just below half the rate
// neither blasts nor silences, while every HIGH CUT and TREBLE corner below
// kCornerLimit of the rate, and every other corner below half of it, is
// designed where it is.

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

// At the common rates every section whose corner lies below its limit (half
// the rate; kCornerLimit of it for HIGH CUT and TREBLE) has its corner where
// the stored value puts it: there it shows the response that marks a design's
// corner (0.7 of the input through the low- and high-pass, the full gain at the
// peak's centre, half the plateau's decibels on a shelf).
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
    if (p.hiCutHz < Brindlemoor::kCornerLimit * rate) {
      EXPECT_NEAR(Magnitude(*p.hiCutL, Angle(p.hiCutHz, rate)), 0.7, 1e-9) << p.hiCutHz;
      ++compared;
    }
    // TREBLE's shelf: 1000 to 12000 Hz and -16 to -8 dB over the knob's travel.
    const double trebleHz = 1000 + 11000 * (step / 10.0), trebleDb = -16 + 8 * (step / 10.0);
    if (trebleHz < Brindlemoor::kCornerLimit * rate) {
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

// A corner at or above half the rate, and a HIGH CUT or TREBLE corner at or
// above kCornerLimit of it, is designed at kCornerLimit of the rate.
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
    {"HighCutInTheTopBandOf16000", 16000, Brindlemoor::kHighCut, 8.03, &Brindlemoor::hiCutR,
     [](Biquad& q, double w) { q.SetLowPass(w); }},
    {"TrebleJustBelowHalfOf22050", 22050, Brindlemoor::kTreble, 9.1136, &Brindlemoor::trebleR,
     [](Biquad& q, double w) { q.SetHighShelf(w, std::pow(10.0, (0.9113600000000001 * 8 - 16) / 40)); }},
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

// One step of HIGH CUT or TREBLE that puts its corner just below half the
// rate. The drive stage's clipper holds its signal near 1 and every stage after
// it only cuts, so at VOLUME 5 the output stays below 1; and a higher corner
// lets more through, so the output keeps its level. The step itself sends a
// click through the redesigned section, which dies within a few milliseconds
// when its poles lie well inside the unit circle; the levels are checked from
// 10 ms after the step on, for two seconds.
struct KnobStepRow {
  const char* name;
  double rate;
  int param;
  double from;
  double to;
};

void PrintTo(const KnobStepRow& row, std::ostream* os) { *os << row.name; }

const KnobStepRow kKnobStepRows[] = {
    {"HighCutAt8000", 8000, Brindlemoor::kHighCut, 5, 6.6874},
    {"TrebleAt8000", 8000, Brindlemoor::kTreble, 0, 2.7272},
    {"HighCutAt11025", 11025, Brindlemoor::kHighCut, 5, 7.3002},
    {"TrebleAt11025", 11025, Brindlemoor::kTreble, 0, 4.1022},
    {"HighCutAt16000", 16000, Brindlemoor::kHighCut, 5, 8.0609},
    {"TrebleAt16000", 16000, Brindlemoor::kTreble, 2, 6.3636},
    {"HighCutAt22050", 22050, Brindlemoor::kHighCut, 5, 8.7652},
    {"TrebleAt22050", 22050, Brindlemoor::kTreble, 2, 9.1136},
};

class KnobStepNearHalfTheRate : public ::testing::TestWithParam<KnobStepRow> {};

TEST_P(KnobStepNearHalfTheRate, NeitherBlastsNorSilencesTheOutput)
{
  const KnobStepRow& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, row.rate);
  plug->OnParamReset();
  ChangeParam(*plug, row.param, row.from);

  // 10 ms blocks of a 220 Hz tone: one second before the step, two after it.
  const int block = static_cast<int>(row.rate / 100);
  std::vector<double> outL, outR;
  auto run = [&](int b, double* peak, double* rms) {
    const std::vector<double> in = Tone(block, 0.5, 220.0 / row.rate, b * block);
    RunBlock(*plug, in, in, outL, outR);
    double sum = 0.0;
    *peak = 0.0;
    for (int i = 0; i < block; ++i) {
      *peak = std::fmax(*peak, std::fmax(std::fabs(outL[i]), std::fabs(outR[i])));
      sum += outL[i] * outL[i];
    }
    *rms = std::sqrt(sum / block);
  };
  double peak = 0.0, rms = 0.0;
  for (int b = 0; b < 100; ++b) run(b, &peak, &rms);
  const double rmsBefore = rms;
  ASSERT_GT(rmsBefore, 0.1);

  ChangeParam(*plug, row.param, row.to);
  run(100, &peak, &rms);
  ASSERT_TRUE(std::isfinite(peak));
  for (int b = 101; b < 300; ++b) {
    run(b, &peak, &rms);
    ASSERT_LT(peak, 1.0) << "blast " << (b - 100) * 10 << " ms after the step";
    ASSERT_GT(rms, 0.5 * rmsBefore) << "silence " << (b - 100) * 10 << " ms after the step";
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, KnobStepNearHalfTheRate, ::testing::ValuesIn(kKnobStepRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
