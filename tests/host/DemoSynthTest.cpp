/*
 * Checks SynthesizeDemo at five sample rates: two equal-length channels of kDemoSeconds × rate
 * frames with finite samples peaking at kDemoPeak, identical output on repeated calls, silence
 * before the first pluck, and left and right channels that differ.
 */
#include "host/DemoSynth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class DemoSynthAtRate : public ::testing::TestWithParam<int> {};

TEST_P(DemoSynthAtRate, IsTwoChannelsOfTheDemoLengthWithTheStatedPeak) {
  const int rate = GetParam();
  const auto demo = bmhost::SynthesizeDemo(rate);
  ASSERT_EQ(demo.size(), 2u);
  // Rounded to the nearest frame, so the length matches for rates where the product is not whole.
  const size_t frames = static_cast<size_t>(std::llround(bmhost::kDemoSeconds * rate));
  ASSERT_EQ(demo[0].size(), frames);
  ASSERT_EQ(demo[1].size(), frames);
  double peak = 0.0;
  for (const auto& ch : demo)
    for (float x : ch) {
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, static_cast<double>(std::fabs(x)));
    }
  EXPECT_NEAR(peak, bmhost::kDemoPeak, 1e-6);
}

TEST_P(DemoSynthAtRate, IsTheSameOnEveryCall) {
  const int rate = GetParam();
  EXPECT_EQ(bmhost::SynthesizeDemo(rate), bmhost::SynthesizeDemo(rate));
}

TEST_P(DemoSynthAtRate, StartsSilentAndSoundsOnceTheFirstStringIsPlucked) {
  const int rate = GetParam();
  const auto demo = bmhost::SynthesizeDemo(rate);
  // At 44100 Hz the onset is 4410 frames; every sample before it must be exactly zero, and the
  // next rate / 10 frames (4410) must hold some energy.
  const size_t onset = static_cast<size_t>(std::llround(0.1 * rate));
  for (size_t n = 0; n < onset; ++n) ASSERT_EQ(demo[0][n], 0.0f) << n;
  double energy = 0.0;
  for (size_t n = onset; n < onset + static_cast<size_t>(rate / 10); ++n) energy += demo[0][n] * demo[0][n];
  EXPECT_GT(energy, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, DemoSynthAtRate, ::testing::Values(8000, 44100, 48000, 96000, 192000));

TEST(DemoSynth, ChannelsDifferBecauseTheStringsArePanned) {
  const auto demo = bmhost::SynthesizeDemo(44100);
  EXPECT_NE(demo[0], demo[1]);
}

}  // namespace
