/*
 * Checks OnePole, a one-pole recursion with state x1 and y1 and a coefficient c. It covers the
 * values a new record holds, how SetLowPass forms c without touching the state, and what Process
 * returns for a fixed c from silence, from a held one, at extreme c and on non-finite input. The
 * numbers show a 1e-20 term in the recursion: with c = 1 three silent calls give 3e-20, and with
 * kC16 silence settles at kC16 × 1e-20 / (1 − kC16), about 7.77e-19. Once NaN enters y1,
 * SetLowPass does not clear it.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dsp/DriveConstants.h"
#include "dsp/OnePole.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The dc coefficient at factor 16 and 44100 Hz.
constexpr double kC16 = 0.9872942007862033;

TEST(OnePole, CreationValues)
{
  const OnePole p;
  EXPECT_EQ(p.x1, 0.0);
  EXPECT_EQ(p.y1, 0.0);
  EXPECT_EQ(p.g, 0.93);
  EXPECT_EQ(p.c, 0.86);
}

TEST(OnePole, SetLowPassFormsOneQuotientAndLeavesStateAlone)
{
  OnePole p;
  p.y1 = 0.125;
  p.x1 = 3.0;
  // The rate here is the oversampled one, 16 × 44100 Hz, and exact equality with kC16 fixes how
  // the quotient must round.
  p.SetLowPass(1436.0, 16.0 * 44100.0);
  EXPECT_EQ(p.c, kC16);
  EXPECT_EQ(p.y1, 0.125);
  EXPECT_EQ(p.x1, 3.0);
  EXPECT_EQ(p.g, 0.93);
}

TEST(OnePole, ZeroRateGivesZeroCoefficient)
{
  OnePole p;
  // A zero rate must give c = 0, not a NaN or an infinity.
  p.SetLowPass(kDcCornerHz, 0.0);
  EXPECT_EQ(p.c, 0.0);
}

struct SettleCase {
  const char* name;
  double input;
  double first;      // first output
  int settleStep;    // first step (1-based) that returns the settled value
  double settled;
};
void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

class OnePoleSettling : public ::testing::TestWithParam<SettleCase> {};

TEST_P(OnePoleSettling, RisesMonotonicallyAndStops)
{
  const SettleCase& c = GetParam();
  OnePole p;
  p.c = kC16;
  // The first output for input 1 is 1 − kC16, about 0.0127, and for silence it is kC16 × 1e-20.
  double previous = p.Process(c.input);
  EXPECT_EQ(previous, c.first);
  for (int step = 2; step <= c.settleStep + 500; ++step) {
    const double lp = p.Process(c.input);
    ASSERT_GE(lp, previous) << "step " << step;
    // Before settleStep the output must differ from the settled value, and from settleStep on it
    // must equal that value exactly, so the recursion reaches a fixed point instead of creeping.
    if (step < c.settleStep) {
      ASSERT_NE(lp, c.settled) << "step " << step;
    } else {
      ASSERT_EQ(lp, c.settled) << "step " << step;
    }
    previous = lp;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Factor16At44100, OnePoleSettling,
    ::testing::Values(SettleCase{"Zero", 0.0, 9.872942007862034e-21, 2569, 7.770421869362958e-19},
                      SettleCase{"One", 1.0, 0.012705799213796665, 2577, 0.9999999999999957}),
    [](const auto& info) { return info.param.name; });

TEST(OnePole, HighPassOfConstantOneSettlesAboveZero)
{
  OnePole p;
  p.c = kC16;
  double lp = 0;
  for (int n = 0; n < 3000; ++n) lp = p.Process(1.0);
  // After 3000 calls the low-pass sits 4.33e-15 below 1, so a high pass taken as the input minus
  // it stays just above zero.
  EXPECT_EQ(1.0 - lp, 4.3298697960381105e-15);
}

TEST(OnePole, ZeroCoefficientFollowsTheInput)
{
  OnePole p;
  p.c = 0.0;
  // With c = 0 the output equals the input exactly, even for 1e10 and 1e-30.
  for (double in : {0.5, -3.25, 1e10, 1e-30}) EXPECT_EQ(p.Process(in), in);
}

TEST(OnePole, UnitCoefficientHolds)
{
  OnePole p;
  p.c = 1.0;
  p.Process(0.0);
  p.Process(0.0);
  EXPECT_EQ(p.Process(0.0), 2.9999999999999997e-20);
  p.y1 = 0.25;
  // Setting y1 by hand shows that c = 1 returns the held value and ignores the input.
  EXPECT_EQ(p.Process(0.75), 0.25);
}

class OnePoleNonFinite : public ::testing::TestWithParam<std::tuple<double, double>> {};

TEST_P(OnePoleNonFinite, InputLatchesNan)
{
  const auto [c, in] = GetParam();
  OnePole p;
  p.c = c;
  p.Process(0.3);
  // Every pairing of c with NaN or ±infinity latches, even c = 0, which otherwise follows the
  // input.
  EXPECT_TRUE(std::isnan(p.Process(in)));
  EXPECT_TRUE(std::isnan(p.y1));
  for (int n = 0; n < 10; ++n) EXPECT_TRUE(std::isnan(p.Process(0.5)));
}

INSTANTIATE_TEST_SUITE_P(Inputs, OnePoleNonFinite,
                         ::testing::Combine(::testing::Values(0.0, 0.5, kC16, 1.0),
                                            ::testing::Values(kNaN, kInf, -kInf)));

TEST(OnePole, NanDesignLatchesEvenAfterRedesign)
{
  OnePole p;
  p.SetLowPass(kNaN, 44100.0);
  EXPECT_TRUE(std::isnan(p.c));
  EXPECT_TRUE(std::isnan(p.Process(0.1)));
  // SetLowPass leaves y1 alone, so a valid redesign cannot flush the NaN that the first design put
  // there.
  p.SetLowPass(1000.0, 44100.0);
  EXPECT_TRUE(std::isnan(p.Process(0.1)));
}

}  // namespace
