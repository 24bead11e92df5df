/*
 * Checks TDSG::Run against ReferenceRun, a plain loop over the sub-steps of one call. Each call
 * feeds the up filter with n times the input on the first sub-step and with kAntiDenormal only on
 * the rest. It then applies Shape, subtracts dc's output, multiplies by drive, clips, and filters
 * downward. Only the down output of the first sub-step is kept, and it passes through the output
 * low-pass once per call. Further tests pin the fallback for factors outside 1 to 64, the bypass
 * at factor 1, how the ring positions advance, and which ring slot holds the kept sample.
 */
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/TDSG.h"
#include "tests/dsp/OverGExpect.h"

namespace {

// Straightforward loop over the sub-steps, as a reference for the unrolled
// bodies: up, shaper, high-pass, drive, clipper, down; keep the first output.
double ReferenceRun(TDSG& s, std::uint32_t n, double x)
{
  double decimated;
  // At factor 1 the up and down filters and the anti-denormal offset are skipped completely.
  if (n == 1) {
    const double w = s.Shape(x);
    const double h = w - s.dc->Process(w);
    decimated = TDSG::Clip(h * s.drive);
  } else {
    decimated = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
      // The first sub-step is scaled by n to make up for the n-1 sub-steps that carry no input.
      const double in = k == 0 ? static_cast<double>(n) * x + kAntiDenormal : kAntiDenormal;
      const double w = s.Shape(s.up->Process(in));
      const double h = w - s.dc->Process(w);
      const double d = s.down->Process(TDSG::Clip(h * s.drive) + kAntiDenormal);
      // The later sub-steps are computed only to advance the filters' states; their down outputs
      // are thrown away.
      if (k == 0) decimated = d;
    }
  }
  return s.OutputLowpass(decimated);
}

double TestSignal(int n)
{
  // A 997 Hz tone at 44100 Hz plus a second component at 0.9 radians per sample, so the signal
  // does not repeat within a test.
  return 0.6 * std::sin(2.0 * std::numbers::pi * 997.0 * n / 44100.0) + 0.2 * std::sin(0.9 * n);
}

class RunFactor : public ::testing::TestWithParam<std::uint32_t> {};

// Exact equality for every factor from 1 to 64 means each unrolled body has to keep the
// reference's order of operations.
TEST_P(RunFactor, MatchesTheSubStepLoopExactly)
{
  const std::uint32_t factor = GetParam();
  TDSG s, reference;
  s.Setup(factor, 40.0, 44100.0);
  reference.Setup(factor, 40.0, 44100.0);
  for (int n = 0; n < 300; ++n) {
    const double x = TestSignal(n);
    ASSERT_EQ(s.Run(x), ReferenceRun(reference, factor, x)) << "factor " << factor << " sample " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFactor, RunFactor, ::testing::Range(1u, 65u));

class RunOutsideRange : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RunOutsideRange, RunsAsFactor16WithTheDcOfTheGivenFactor)
{
  const std::uint32_t factor = GetParam();
  TDSG s, reference;
  s.Setup(factor, 1251.0, 44100.0);
  reference.Setup(16, 1251.0, 44100.0);
  // An out-of-range factor runs 16 sub-steps but keeps the dc coefficient designed for its own
  // factor, so that coefficient is copied into the factor 16 reference.
  reference.dc->c = s.dc->c;
  for (int n = 0; n < 400; ++n) {
    const double x = TestSignal(n);
    ASSERT_EQ(s.Run(x), reference.Run(x)) << "sample " << n;
  }
  EXPECT_EQ(s.up->pos, reference.up->pos);
}

INSTANTIATE_TEST_SUITE_P(Factors, RunOutsideRange,
                         ::testing::Values(0u, 65u, 1000u, 2147483648u, 4294967295u));

TEST(Run, FactorZeroStaysAtTheAntiDenormalScale)
{
  TDSG s;
  s.Setup(0, 1251.0, 44100.0);
  // At factor 0, dc's coefficient is 0 (see TDSGSetupTest), and every output stays below 3.2e-20.
  for (int n = 0; n < 2000; ++n)
    ASSERT_LT(std::fabs(s.Run(TestSignal(n))), 3.2e-20) << "sample " << n;
}

TEST(Run, FactorOneLeavesTheOversamplingFiltersAlone)
{
  TDSG s;
  s.Setup(1, 100.0, 44100.0);
  for (OverG* f : {s.up.get(), s.down.get()}) {
    // The rings are filled with nonzero values so that any write by Run would show up.
    for (int i = 0; i < 8; ++i) {
      f->xHist[i] = 0.5 + i;
      f->yHist[i] = -0.25 * i;
    }
    f->pos = 3;
  }
  const OverG up = *s.up, down = *s.down;
  for (int n = 0; n < 100; ++n) s.Run(TestSignal(n));
  overgtest::ExpectSameRings(*s.up, up);
  overgtest::ExpectSameRings(*s.down, down);
}

class RunPosition : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RunPosition, AdvancesByTheFactorModuloEight)
{
  const std::uint32_t factor = GetParam();
  // Out-of-range factors advance as 16. For example, factor 5 from pos 0 gives 5, and the next
  // call gives (5 + 5) & 7 = 2.
  const std::uint32_t n = factor >= 1 && factor <= 64 ? factor : 16;
  TDSG s;
  s.Setup(factor, 20.0, 44100.0);
  for (int call = 0; call < 5; ++call) {
    const std::uint32_t upBefore = s.up->pos, downBefore = s.down->pos;
    s.Run(TestSignal(call));
    EXPECT_EQ(s.up->pos, (upBefore + n) & 7u);
    EXPECT_EQ(s.down->pos, (downBefore + n) & 7u);
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, RunPosition,
                         ::testing::Values(2u, 3u, 5u, 7u, 8u, 9u, 16u, 24u, 40u, 63u, 64u, 0u,
                                           65u, 4294967295u));

class RunKeptSample : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RunKeptSample, IsDownsFirstOutputStillInItsRing)
{
  const std::uint32_t factor = GetParam();
  TDSG s;
  s.Setup(factor, 300.0, 44100.0);
  for (int call = 0; call < 20; ++call) {
    const double x = TestSignal(call);
    // The first sub-step writes the slot after pos, as OverG's first step writes slot 1 from 0.
    const std::uint32_t slot = (s.up->pos + 1) & 7u;
    TDSG::OutState outBefore = *s.outState;
    const double y = s.Run(x);
    EXPECT_EQ(s.up->xHist[slot], static_cast<double>(factor) * x + kAntiDenormal);
    // The output is the output low-pass applied to the value left in the slot.
    TDSG twin;
    *twin.outState = outBefore;
    // The twin receives only the earlier output low-pass state, so y must be that low-pass applied
    // to down's first sub-step output as it still sits in the ring.
    EXPECT_EQ(twin.OutputLowpass(s.down->yHist[slot]), y) << "call " << call;
  }
}

// Only factors up to 8 are tested. From 9 sub-steps upward the eight-slot ring wraps back onto the
// kept slot: factor 9 writes pos+9, which is pos+1 again.
INSTANTIATE_TEST_SUITE_P(Factors2To8, RunKeptSample, ::testing::Range(2u, 9u));

}  // namespace
