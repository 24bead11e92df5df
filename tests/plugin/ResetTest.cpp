// The reset handler: the new rate, the fixed input shelf by band, what it
// clears and what it keeps.

#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/plugin/BiquadResponse.h"
#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

// After warming, a Reset must clear the up and down histories of both drive stages and keep their
// coefficients. It must leave the Biquad, BASS, dc and output low-pass histories exactly as they
// were.
TEST(Reset, ClearsOnlyTheFourOverGHistories)
{
  PlugPtr plug = MakeBrindlemoor();
  Warm(*plug);
  std::vector<Biquad> biquads;
  for (const Biquad* q : Biquads(*plug)) biquads.push_back(*q);
  const double bassL = plug->bassL->y1, bassR = plug->bassR->y1, dcL = plug->tdsgL->dc->y1;
  const TDSG::OutState outR = *plug->tdsgR->outState;
  const OverG upL = *plug->tdsgL->up;
  // Warming has to leave the history non-zero, or the clearing below could not be told apart from
  // nothing.
  ASSERT_FALSE(OverGCleared(upL));
  plug->Reset();
  const std::vector<const Biquad*> after = Biquads(*plug);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(SameHistory(*after[i], biquads[i])) << i;
  EXPECT_TRUE(SameBits(plug->bassL->y1, bassL));
  EXPECT_TRUE(SameBits(plug->bassR->y1, bassR));
  EXPECT_TRUE(SameBits(plug->tdsgL->dc->y1, dcL));
  EXPECT_EQ(std::memcmp(plug->tdsgR->outState.get(), &outR, sizeof outR), 0);
  for (const TDSG* t : {plug->tdsgL.get(), plug->tdsgR.get()}) {
    EXPECT_TRUE(OverGCleared(*t->up));
    EXPECT_TRUE(OverGCleared(*t->down));
  }
  // Only the a coefficients of the left up stage are compared.
  EXPECT_EQ(std::memcmp(plug->tdsgL->up->a, upL.a, sizeof upL.a), 0);  // coefficients kept
}

// At an unchanged rate, a Reset keeps every Biquad and the BASS coefficient bit for bit. After
// three silent blocks it still sets both gates active with their counts at 0.
TEST(Reset, AtTheSameRateKeepsCoefficientsAndRearmsTheGate)
{
  PlugPtr plug = MakeBrindlemoor();
  plug->OnParamReset();
  std::vector<double> outL, outR;
  for (int b = 0; b < 3; ++b) RunBlock(*plug, std::vector<double>(64, 0.0), std::vector<double>(64, 0.0), outL, outR);
  std::vector<Biquad> before;
  for (const Biquad* q : Biquads(*plug)) before.push_back(*q);
  const double bassC = plug->bassL->c;
  plug->Reset();
  const std::vector<const Biquad*> after = Biquads(*plug);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(SameBiquad(*after[i], before[i])) << i;
  EXPECT_TRUE(SameBits(plug->bassL->c, bassC));
  EXPECT_TRUE(plug->activeL);
  EXPECT_TRUE(plug->activeR);
  EXPECT_EQ(plug->countL, 0u);
  EXPECT_EQ(plug->countR, 0u);
}

// A second Reset at the same new rate must change nothing, so Reset depends only on the rate and
// the stored values.
TEST(Reset, TwiceInARowGivesIdenticalState)
{
  PlugPtr once = MakeBrindlemoor();
  PlugPtr twice = MakeBrindlemoor();
  Warm(*once);
  Warm(*twice);
  // The rate is set without SetRate so that the test alone decides how many Resets run.
  once->SetSampleRate(88200);
  twice->SetSampleRate(88200);
  once->Reset();
  twice->Reset();
  twice->Reset();
  for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(SameBiquad(*Biquads(*once)[i], *Biquads(*twice)[i])) << i;
  EXPECT_TRUE(SameOverG(*once->tdsgL->up, *twice->tdsgL->up));
  EXPECT_TRUE(SameBits(once->tdsgR->dc->c, twice->tdsgR->dc->c));
  EXPECT_EQ(once->N, twice->N);
  EXPECT_EQ(once->holdSamples, twice->holdSamples);
}

// At 96000 Hz the factor is 8, against 16 at the starting rate. The plug-in and the left drive
// stage take it at once, and both drive stages record it as their last factor.
TEST(Reset, IntoAnotherBandChangesTheFactorAtOnce)
{
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, 96000);
  EXPECT_EQ(plug->N, 8u);
  EXPECT_EQ(plug->tdsgL->N, 8u);
  EXPECT_EQ(plug->tdsgL->lastN, 8u);
  EXPECT_EQ(plug->tdsgR->lastN, 8u);
}

// SetSampleRate alone leaves the rate the plug-in designs from at 44100, the hold at 89 samples
// and the factor at 16.
TEST(Reset, NewRateWithoutResetReachesNoDesign)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<Biquad> before;
  for (const Biquad* q : Biquads(*plug)) before.push_back(*q);
  plug->SetSampleRate(96000);  // a stream format: no Reset
  // A QUALITY change sets the drive stages up at once, so it would pick up a new rate if the
  // handler read one.
  ChangeParam(*plug, Brindlemoor::kQuality, 0.0);
  EXPECT_EQ(plug->sampleRate, 44100.0);
  EXPECT_EQ(plug->holdSamples, 89u);
  EXPECT_EQ(plug->N, 16u);
  for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(SameBiquad(*Biquads(*plug)[i], before[i])) << i;
}

// A Reset that comes before any parameter handler has run designs from the starting stage values
// at the new rate.
TEST(Reset, BeforeInitialisationDesignsFromTheStartingValues)
{
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, 48000);
  // The starting 270 Hz high-pass and 1525 Hz low-pass, designed for 48000 Hz,
  // to the last bit.
  EXPECT_TRUE(HasCoefficients(*plug->loCutL, 0.9750771122774132, -1.9501542245548265, 0.9750771122774132,
                              -1.9495451027053234, 0.9507633464043295));
  EXPECT_TRUE(HasCoefficients(*plug->hiCutR, 0.008697297712799196, 0.017394595425598392, 0.008697297712799196,
                              -1.7170733850798694, 0.7518625759310661));
}

// Input shelf response in dB at 1, 3, 10 and 20 kHz (NaN: at or above half the rate).
struct ShelfRow {
  double rate;
  double db[4];
};

void PrintTo(const ShelfRow& row, std::ostream* os) { *os << row.rate << " Hz"; }

// The response does not move one way with rate. At 10 kHz it is -19.75 dB at 64000 Hz but -1.66 dB
// at 88200 Hz, so each rate keeps its own row.
const ShelfRow kShelfRows[] = {
    {22050, {-0.09, -0.84, -19.75, NAN}},   {32000, {-0.81, -4.86, -19.75, NAN}},
    {44100, {-1.23, -6.30, -19.75, -36.99}}, {48000, {-1.30, -6.52, -19.75, -34.55}},
    {64000, {-1.48, -7.03, -19.75, -30.41}}, {88200, {-0.02, -0.16, -1.66, -5.68}},
    {96000, {-1.27, -6.46, -19.59, -32.02}}, {128000, {-6.13, -17.17, -35.73, -48.63}},
    {176400, {-0.10, -0.86, -5.68, -12.04}}, {192000, {-1.35, -6.70, -19.68, -30.58}},
};

class InputShelf : public ::testing::TestWithParam<ShelfRow> {};

TEST_P(InputShelf, ResponseMatchesTheTableOnBothChannels)
{
  const ShelfRow& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, row.rate);
  const double hz[4] = {1000, 3000, 10000, 20000};
  for (int i = 0; i < 4; ++i) {
    // NaN marks a frequency at or above half the rate, which is skipped.
    if (std::isnan(row.db[i])) continue;
    // Only the left shelf's response is measured; the right shelf is held to it by equal
    // coefficients.
    EXPECT_NEAR(biquadtest::GainDb(*plug->preShelfL, hz[i] * kTwoPi / row.rate), row.db[i], 0.01) << hz[i];
  }
  EXPECT_TRUE(SameCoefficients(*plug->preShelfL, *plug->preShelfR));
}

INSTANTIATE_TEST_SUITE_P(Rates, InputShelf, ::testing::ValuesIn(kShelfRows),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.rate)); });

// The band decides the shelf's gain at half the rate: 40 e dB.
struct BandRow {
  double rate;
  double nyquistDb;
};

void PrintTo(const BandRow& row, std::ostream* os) { *os << row.rate << " Hz"; }

class InputShelfBand : public ::testing::TestWithParam<BandRow> {};

// Each pair of rates sits on either side of a band edge. 65000 and 130000 already belong to the
// higher band: -39.5 dB at 64999 Hz becomes -140 dB at 65000 Hz, and -140 dB becomes -160 dB at
// 130000 Hz.
TEST_P(InputShelfBand, ChangesAtSixtyFiveAndOneHundredThirtyKilohertz)
{
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, GetParam().rate);
  // An angle of pi is half the sample rate.
  EXPECT_NEAR(biquadtest::GainDb(*plug->preShelfL, M_PI), GetParam().nyquistDb, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rates, InputShelfBand,
                         ::testing::Values(BandRow{64999, -39.5}, BandRow{65000, -140}, BandRow{129999, -140},
                                           BandRow{130000, -160}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.rate)); });

}  // namespace
