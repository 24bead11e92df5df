/*
 * Exercises TDSG::OutputLowpass on its own: a chain of OutSection states in outState, each holding
 * w0, w1, w2 and a spare of 1e-20, which a TDSG runs from creation without Setup. The tests pin
 * its exact outputs from silence and for a step, and its attenuation at Nyquist. They also check
 * how NaN and infinity spread through the section states, and that Setup neither resets nor alters
 * it.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dsp/TDSG.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(OutputLowpass, SilenceFromCreation)
{
  TDSG s;
  // From creation, silence gives a tiny positive floor: 3.19e-20 at first, settling to 9.89e-21
  // after 700 calls.
  EXPECT_EQ(s.OutputLowpass(0.0), 3.189009233554051e-20);
  for (int n = 2; n <= 2000; ++n) {
    const double y = s.OutputLowpass(0.0);
    ASSERT_GT(y, 3.3e-21) << "call " << n;
    ASSERT_LT(y, 3.2e-20) << "call " << n;
    if (n > 700) {
      ASSERT_NEAR(y, 9.885530946569388e-21, 1e-35) << "call " << n;
    }
  }
}

TEST(OutputLowpass, StepResponseFromSettledSilence)
{
  TDSG s;
  for (int n = 0; n < 1000; ++n) s.OutputLowpass(0.0);
  // The step overshoots to 1.2007 on the third call before falling back.
  EXPECT_EQ(s.OutputLowpass(1.0), 0.25711915973505156);
  EXPECT_EQ(s.OutputLowpass(1.0), 0.9279472707237972);
  EXPECT_EQ(s.OutputLowpass(1.0), 1.2006849274456457);
  EXPECT_EQ(s.OutputLowpass(1.0), 0.886702945147887);
  for (int n = 0; n < 1000; ++n) s.OutputLowpass(1.0);
  for (int n = 0; n < 200; ++n) {
    const double y = s.OutputLowpass(1.0);
    // The settled gain for a held 1.0 is 0.98855, which is about -0.1 dB.
    ASSERT_GE(y, 0.9885530946569389);
    ASSERT_LE(y, 0.9885530946569394);
  }
}

// Ten varied inputs from creation: the tenth output is the exact result of
// the recursion rounded once, and each section's two sums grouped any other
// way give a different double.
TEST(OutputLowpass, VariedInputsFromCreation)
{
  TDSG s;
  double y = 0.0;
  for (double x : {0.5, -0.25, 0.75, 1.0, -1.0, 0.125, 0.3, -0.6, 0.9, 0.2}) y = s.OutputLowpass(x);
  EXPECT_EQ(y, 0.17562516716712528);
}

TEST(OutputLowpass, NyquistIsDownBy80Decibels)
{
  TDSG s;
  double peak = 0;
  for (int n = 0; n < 4000; ++n) {
    // Alternating ±1 is a tone at Nyquist, and a peak of 1e-4 after 3000 calls means it is 80 dB
    // down.
    const double y = s.OutputLowpass(n % 2 ? -1.0 : 1.0);
    if (n >= 3000) peak = std::max(peak, std::fabs(y));
  }
  EXPECT_NEAR(peak, 1.0e-4, 0.02e-4);
}

TEST(OutputLowpass, NanLatchesInEverySection)
{
  TDSG s;
  for (int n = 0; n < 10; ++n) s.OutputLowpass(0.5);
  EXPECT_TRUE(std::isnan(s.OutputLowpass(kNaN)));
  for (const OutSection& sec : *s.outState) {
    EXPECT_TRUE(std::isnan(sec.w0));
    EXPECT_TRUE(std::isnan(sec.w1));
    // After one call the NaN has reached w0 and w1 but not yet w2, and the next call carries it
    // into w2 of every section.
    EXPECT_FALSE(std::isnan(sec.w2));
    EXPECT_EQ(sec.spare, 1e-20);
  }
  EXPECT_TRUE(std::isnan(s.OutputLowpass(0.0)));
  for (const OutSection& sec : *s.outState) EXPECT_TRUE(std::isnan(sec.w2));
  // Setup does not touch these states, so the NaN stays.
  s.Setup(32, 1.0, 44100.0);
  for (int n = 0; n < 20; ++n) EXPECT_TRUE(std::isnan(s.OutputLowpass(0.0)));
}

TEST(OutputLowpass, InfinityGivesInfinityThenNan)
{
  for (double inf : {kInf, -kInf}) {
    TDSG s;
    // An infinite input comes out unchanged once, and every call after it yields NaN.
    EXPECT_EQ(s.OutputLowpass(inf), inf);
    for (int n = 0; n < 20; ++n) EXPECT_TRUE(std::isnan(s.OutputLowpass(0.0)));
  }
}

TEST(OutputLowpass, UnaffectedBySetup)
{
  TDSG s, reference;
  for (int n = 0; n < 50; ++n) {
    // A Setup at call 20 with another factor, drive and rate must not change a single output
    // compared with the reference.
    if (n == 20) s.Setup(64, 3.0, 96000.0);
    const double x = std::sin(0.7 * n);
    ASSERT_EQ(s.OutputLowpass(x), reference.OutputLowpass(x));
  }
}

}  // namespace
