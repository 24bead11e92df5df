/*
 * Drives a TDSG channel, set up with a factor, the drive of 1251 and 44100 Hz, through whole
 * signals of Run calls and checks what comes out. It covers the small negative level that silence
 * settles to, the steady-state peaks and mean of a 1 kHz sine, and the settling and overshoot of
 * held constants. It also covers what a single NaN, infinity or huge sample leaves behind. Each
 * test builds a fresh TDSG and calls Setup before any Run, and two tests call Setup again
 * mid-stream to see which effects it clears.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/TDSG.h"

// Whole-signal behaviour of one channel at 44100 Hz with a drive of 1251.
namespace {

constexpr double kRate = 44100.0;
constexpr double kDrive = 1251.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sample n of a 1 kHz sine at kRate: one period is 44.1 samples, so 44100 samples hold exactly
// 1000 periods, and n = 0 gives 0.
double Sine1k(double amplitude, int n)
{
  return amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * n / kRate);
}

struct SilenceCase {
  std::uint32_t factor;
  double level;
};
void PrintTo(const SilenceCase& c, std::ostream* os) { *os << "factor " << c.factor; }

class DriveSilence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(DriveSilence, SettlesToASmallNegativeLevel)
{
  const SilenceCase c = GetParam();
  TDSG s;
  s.Setup(c.factor, kDrive, kRate);
  // The first 1000 outputs are discarded so that only the settled level is checked.
  for (int n = 0; n < 1000; ++n) s.Run(0.0);
  for (int n = 0; n < 1000; ++n) {
    const double y = s.Run(0.0);
    ASSERT_LT(y, 0.0);
    // The tolerance is relative, 0.2% of the level: for factor 16 that is about ±1.9e-18 around
    // -9.609e-16.
    ASSERT_NEAR(y, c.level, std::fabs(c.level) * 2e-3) << "call " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, DriveSilence,
                         ::testing::Values(SilenceCase{1, -5.446e-17}, SilenceCase{16, -9.609e-16},
                                           SilenceCase{64, -3.862e-15}));

struct SineCase {
  double amplitude;
  double peak;
};
void PrintTo(const SineCase& c, std::ostream* os) { *os << "amplitude " << c.amplitude; }

class DriveSinePeak : public ::testing::TestWithParam<SineCase> {};

TEST_P(DriveSinePeak, AtFactor16)
{
  const SineCase c = GetParam();
  TDSG s;
  s.Setup(16, kDrive, kRate);
  // Peak of the steady state, after the onset of the sine has died away.
  double peak = 0;
  // 22050 calls make half a second, and the first 2000 calls, about 45 ms, are left out of the
  // peak.
  for (int n = 0; n < 22050; ++n) {
    const double y = s.Run(Sine1k(c.amplitude, n));
    if (n >= 2000) peak = std::max(peak, std::fabs(y));
  }
  // The peaks grow far less than the input: a 10000-fold rise from 1e-4 to 1.0 lifts the peak only
  // from 0.069 to 1.407.
  EXPECT_NEAR(peak, c.peak, 0.0015);
}

INSTANTIATE_TEST_SUITE_P(Amplitudes, DriveSinePeak,
                         ::testing::Values(SineCase{1e-4, 0.069}, SineCase{1e-3, 0.618},
                                           SineCase{1e-2, 1.096}, SineCase{0.5, 1.400},
                                           SineCase{1.0, 1.407}));

TEST(DriveSine, FullScaleHasANegativeMean)
{
  TDSG s;
  s.Setup(16, kDrive, kRate);
  double sum = 0;
  const int count = 44100;
  // Over exactly 1000 input periods the input's own mean is near zero, so the -0.16 mean comes
  // from the stage.
  for (int n = 0; n < count; ++n) sum += s.Run(Sine1k(1.0, n));
  EXPECT_NEAR(sum / count, -0.16, 0.01);
}

struct ConstantCase {
  double input;
  double settled;
  double tolerance;
};
void PrintTo(const ConstantCase& c, std::ostream* os) { *os << "input " << c.input; }

class DriveConstant : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(DriveConstant, SettlesWithinFiveHundredCalls)
{
  // The settled level keeps moving a little: the rounding noise of up is
  // amplified by the drive.
  const ConstantCase c = GetParam();
  TDSG s;
  s.Setup(16, kDrive, kRate);
  std::vector<double> out;
  for (int n = 0; n < 1000; ++n) out.push_back(s.Run(c.input));
  // For input -0.5 a tolerance of 3.5e-6 around 4e-6 accepts anything from 0.5e-6 to 7.5e-6 on
  // each of calls 500 to 999.
  for (int n = 500; n < 1000; ++n) ASSERT_NEAR(out[n], c.settled, c.tolerance) << "call " << n;
}

INSTANTIATE_TEST_SUITE_P(Levels, DriveConstant,
                         ::testing::Values(ConstantCase{1.0, 0.0108, 0.0002},
                                           ConstantCase{0.5, 8.4e-4, 0.2e-4},
                                           ConstantCase{-0.5, 4e-6, 3.5e-6}));

TEST(DriveConstant, HeldOnePeaksAtTheSixthOutput)
{
  TDSG s;
  s.Setup(16, kDrive, kRate);
  std::vector<double> out;
  for (int n = 0; n < 50; ++n) out.push_back(s.Run(1.0));
  const auto peak = std::max_element(out.begin(), out.end());
  // Index 5 is the sixth call; the minimum check further requires the response to swing below zero
  // somewhere in the 50 calls.
  EXPECT_EQ(peak - out.begin(), 5);
  EXPECT_NEAR(*peak, 1.12, 0.005);
  EXPECT_LT(*std::min_element(out.begin(), out.end()), 0.0);
}

TEST(DriveNan, AtFactor16TheOutputDiesUntilTheHistoriesAreCleared)
{
  TDSG s;
  s.Setup(16, kDrive, kRate);
  for (int n = 0; n < 2000; ++n) s.Run(Sine1k(0.5, n));
  // One NaN sample, after 2000 sine samples have brought the channel to its steady state.
  s.Run(kNaN);
  double late = 0;
  for (int n = 0; n < 3000; ++n) {
    const double y = s.Run(Sine1k(0.5, n));
    if (n >= 1000) late = std::max(late, std::fabs(y));
  }
  // From the 1000th call after the NaN, the output stays under 3e-6 although the input is still a
  // 0.5 sine.
  EXPECT_LT(late, 3e-6);

  // Setup with another factor and then 16 again brings the output back to full level, with a peak
  // above 1.3.
  s.Setup(32, kDrive, kRate);
  s.Setup(16, kDrive, kRate);
  double peak = 0;
  for (int n = 0; n < 2000; ++n) peak = std::max(peak, std::fabs(s.Run(Sine1k(0.5, n))));
  EXPECT_GT(peak, 1.3);
}

TEST(DriveNan, AtFactor1NothingLatches)
{
  // Both channels get identical input, except that only disturbed sees the NaN; clean is given
  // sample 1000 in its place so the two stay in phase.
  TDSG disturbed, clean;
  disturbed.Setup(1, kDrive, kRate);
  clean.Setup(1, kDrive, kRate);
  for (int n = 0; n < 1000; ++n) {
    const double x = Sine1k(0.5, n);
    disturbed.Run(x);
    clean.Run(x);
  }
  disturbed.Run(kNaN);
  clean.Run(Sine1k(0.5, 1000));
  for (int n = 1001; n < 1600; ++n) {
    const double x = Sine1k(0.5, n);
    const double a = disturbed.Run(x);
    const double b = clean.Run(x);
    ASSERT_FALSE(std::isnan(a));
    // Calls before 1300 may still differ, but from then on the two must agree within 1e-5, and the
    // disturbed channel may never yield NaN.
    if (n >= 1300) {
      ASSERT_LT(std::fabs(a - b), 1e-5) << "call " << n;
    }
  }
}

class DrivePositiveInfinity : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(DrivePositiveInfinity, LatchesNanForGood)
{
  TDSG s;
  s.Setup(GetParam(), kDrive, kRate);
  for (int n = 0; n < 100; ++n) s.Run(Sine1k(0.5, n));
  // A single positive infinity, for each of the factors 1, 16 and 64.
  s.Run(kInf);
  for (int n = 1; n < 200; ++n) s.Run(Sine1k(0.5, n));
  s.Setup(GetParam() == 16 ? 32 : 16, kDrive, kRate);  // clears up and down only
  // All 50 outputs stay NaN even after Setup, so the NaN sits in state that Setup leaves alone.
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(std::isnan(s.Run(Sine1k(0.5, n)))) << "call " << n;
}

INSTANTIATE_TEST_SUITE_P(Factors, DrivePositiveInfinity, ::testing::Values(1u, 16u, 64u));

TEST(DriveNegativeInfinity, AtFactor1PassesLikeNan)
{
  TDSG s;
  s.Setup(1, kDrive, kRate);
  // At factor 1 negative infinity leaves no lasting mark: every later output is a number, and the
  // sine comes through above 0.5.
  s.Run(-kInf);
  double late = 0;
  for (int n = 0; n < 1000; ++n) {
    const double y = s.Run(Sine1k(0.5, n));
    ASSERT_FALSE(std::isnan(y));
    late = std::max(late, std::fabs(y));
  }
  EXPECT_GT(late, 0.5);
}

TEST(DriveHugeInput, HoldsTheNegativeEndForThousandsOfCalls)
{
  TDSG s;
  s.Setup(16, kDrive, kRate);
  // One huge sample followed by 3000 silent calls; the output is then still pinned near -0.98855,
  // the negated level that OutputLowpass settles to for a held 1.0.
  s.Run(1e150);
  for (int n = 0; n < 3000; ++n) s.Run(0.0);
  for (int n = 0; n < 100; ++n) ASSERT_NEAR(s.Run(0.0), -0.98855, 1e-4) << "call " << n;
}

}  // namespace
