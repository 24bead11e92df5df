/*
 * Checks OverG, a filter that keeps eight-slot input and output rings (xHist, yHist) with a
 * position pos, and computes each Process output from the new input, those rings, seven a
 * coefficients and four b coefficients. A default OverG carries the factor 16 coefficients and
 * zeroed rings. Set loads another factor's coefficients and leaves the rings and pos alone. Clear
 * zeroes the rings and leaves the coefficients alone. Outputs are compared as exact doubles, so
 * any change to the order of the arithmetic inside Process fails these tests.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/DriveConstants.h"
#include "dsp/OverG.h"
#include "tests/dsp/OverGExpect.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The default constructor must already hold the factor 16 row, bit for bit, with no call to Set.
TEST(OverG, CreatedWithFactor16SetAndEmptyRings)
{
  const OverG f;
  const double a[7] = {-6.768654419729891,  19.681158287424743, -31.866421890356847,
                       31.028465554145342,  -18.168533578170926, 5.923498949478707,
                       -0.8295127465739444};
  const double b[4] = {7.196876771018516e-05, -0.0003333369299205781, 0.0005708404378231655,
                       -0.00030939416702246644};
  // The failure message counts a from 1, so a[0] is reported as a1, while b keeps its index.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.a[i], a[i]) << "a" << i + 1;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.b[i], b[i]) << "b" << i;
  overgtest::ExpectRingsZero(f);
}

// EXPECT_EQ treats -0.0 as equal to 0.0, so the sign bit is checked on its own: a zero stream must
// never produce a negative zero.
TEST(OverG, ZeroInputGivesPositiveZero)
{
  OverG f;
  for (int n = 0; n < 100; ++n) {
    const double y = f.Process(0.0);
    ASSERT_EQ(y, 0.0);
    ASSERT_FALSE(std::signbit(y)) << "step " << n;
  }
}

struct SequenceCase {
  const char* name;
  // Where expected is longer than input, the last input value is fed again; for example, Impulse
  // {1.0, 0.0} feeds 1.0 and then 0.0 for every later step.
  std::vector<double> input;     // repeated last value after the listed ones
  std::vector<double> expected;  // first outputs
};
// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class OverGFirstOutputs : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(OverGFirstOutputs, MatchExactly)
{
  const SequenceCase& c = GetParam();
  OverG f;
  // Clear on a fresh filter must change nothing that shows in the outputs, because it keeps the
  // coefficients.
  f.Clear();
  for (std::size_t n = 0; n < c.expected.size(); ++n) {
    const double in = n < c.input.size() ? c.input[n] : c.input.back();
    EXPECT_EQ(f.Process(in), c.expected[n]) << "step " << n;
  }
}

// In both cases the first output is b[0] times the first input: the impulse gives exactly b[0],
// and the anti-denormal stream gives b[0] scaled by kAntiDenormal.
INSTANTIATE_TEST_SUITE_P(
    Factor16, OverGFirstOutputs,
    ::testing::Values(
        SequenceCase{"AntiDenormalStream",
                     {kAntiDenormal},
                     {7.196876771018516e-25, 2.257635554336657e-24, 4.211590538577313e-24,
                      7.008570446537844e-24}},
        SequenceCase{"Impulse",
                     {1.0, 0.0},
                     {7.196876771018516e-05, 0.00015379478772348053, 0.00019539549842406538}}),
    [](const auto& info) { return info.param.name; });

// Sixteen varied inputs, so that every pair term and every feedback product
// carries weight and a different grouping of the four pair terms changes the
// result. The caller's kAntiDenormal leaves each of these inputs unchanged.
TEST(OverG, VariedInputsAtFactor16EndOnTheIndependentModelsValue)
{
  const double inputs[] = {0.5, -0.25, 0.75, 1, -1, 0.125, 0.3, -0.6, 0.9, 0.2, -0.4, 0.65, -0.85, 0.05, 0.45, -0.15};
  OverG f;
  // Set(16) on a default filter has to reproduce the same coefficients, or the pinned end value
  // would move.
  f.Set(16);
  double y = 0.0;
  for (double x : inputs) y = f.Process(x + kAntiDenormal);
  EXPECT_EQ(y, 0.006575548520316462);
}

TEST(OverG, AntiDenormalStreamSettlesToItsLevel)
{
  OverG f;
  double y = 0;
  // After 20000 steps of a constant input, the output must sit within 0.1% of that input, so the
  // filter passes a constant level unchanged once it has settled.
  for (int n = 0; n < 20000; ++n) y = f.Process(kAntiDenormal);
  EXPECT_NEAR(y, kAntiDenormal, kAntiDenormal * 1e-3);
}

// Process advances pos before it writes. The first step therefore fills slot 1, and the eighth
// step wraps to slot 0.
TEST(OverG, FirstStepWritesSlotOneAndEighthWritesSlotZero)
{
  OverG f;
  f.Process(1.0);
  EXPECT_EQ(f.pos, 1u);
  EXPECT_EQ(f.xHist[1], 1.0);
  // The first output is stored in the output ring at the same slot, and with input 1.0 it equals
  // b[0].
  EXPECT_EQ(f.yHist[1], f.b[0]);
  for (int n = 2; n <= 8; ++n) f.Process(static_cast<double>(n));
  EXPECT_EQ(f.pos, 0u);
  EXPECT_EQ(f.xHist[0], 8.0);
  // Inputs 1 to 7 land in slots 1 to 7; input 8 has wrapped around into slot 0.
  for (int slot = 1; slot < 8; ++slot) EXPECT_EQ(f.xHist[slot], static_cast<double>(slot));
}

TEST(OverG, ClearZeroesRingsAndKeepsCoefficients)
{
  OverG f;
  f.Set(37);
  for (int n = 0; n < 13; ++n) f.Process(0.25 * n);
  // OverG copies as a plain value, so the whole state can be snapshotted and compared.
  const OverG before = f;
  f.Clear();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.a[i], before.a[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.b[i], before.b[i]);
  overgtest::ExpectRingsZero(f);
}

TEST(OverG, SetChangesOnlyCoefficients)
{
  OverG f;
  for (int n = 0; n < 11; ++n) f.Process(std::sin(0.3 * n) + kAntiDenormal);
  const OverG before = f;
  f.Set(32);
  overgtest::ExpectSameRings(f, before);
  EXPECT_EQ(f.a[0], -6.895328044460537);
  EXPECT_EQ(f.b[3], -0.00017034250693042643);

  // The next step runs the new coefficients over the old history.
  OverG expected;
  expected.Set(32);
  for (int i = 0; i < 8; ++i) {
    expected.xHist[i] = before.xHist[i];
    expected.yHist[i] = before.yHist[i];
  }
  expected.pos = before.pos;
  const double next = f.Process(0.5);
  EXPECT_EQ(next, expected.Process(0.5));
  OverG old = before;
  EXPECT_NE(next, old.Process(0.5));
}

TEST(OverG, NanLatchesUntilClear)
{
  OverG f;
  for (int n = 0; n < 5; ++n) f.Process(0.1 * n);
  // A NaN stored in the history contaminates every later output, whatever the input, until Clear
  // is called.
  EXPECT_TRUE(std::isnan(f.Process(kNaN)));
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(std::isnan(f.Process(0.5))) << "step " << n;

  f.Clear();
  // After Clear the filter must produce exactly the outputs of a new one, so nothing from the NaN
  // survives.
  OverG fresh;
  for (int n = 0; n < 50; ++n) {
    const double in = std::sin(0.1 * n);
    ASSERT_EQ(f.Process(in), fresh.Process(in)) << "step " << n;
  }
}

struct InfinityCase {
  std::uint32_t factor;
  // For example, infiniteSteps 2 means the first output and one output after it are infinite, and
  // every output from then on is NaN.
  int infiniteSteps;  // outputs that stay infinite before the first NaN
};
void PrintTo(const InfinityCase& c, std::ostream* os) { *os << "factor " << c.factor; }

class OverGInfinity : public ::testing::TestWithParam<InfinityCase> {};

TEST_P(OverGInfinity, InfiniteInputTurnsIntoNan)
{
  const InfinityCase c = GetParam();
  for (double sign : {1.0, -1.0}) {
    OverG f;
    f.Set(c.factor);
    // The first output keeps the sign of the infinite input, as b[0] times that input.
    const double first = f.Process(sign * kInf);
    EXPECT_EQ(first, sign * kInf);
    for (int n = 1; n < c.infiniteSteps; ++n) EXPECT_TRUE(std::isinf(f.Process(0.0)));
    for (int n = 0; n < 20; ++n) EXPECT_TRUE(std::isnan(f.Process(0.0)));
  }
}

// Factors 2 and 3 give two infinite outputs before NaN appears; factors 4, 16 and 64 give one.
INSTANTIATE_TEST_SUITE_P(Factors, OverGInfinity,
                         ::testing::Values(InfinityCase{2, 2}, InfinityCase{3, 2},
                                           InfinityCase{4, 1}, InfinityCase{16, 1},
                                           InfinityCase{64, 1}));

}  // namespace
