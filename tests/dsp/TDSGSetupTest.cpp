/*
 * Checks what a new TDSG holds and what Setup changes. Setup stores the factor in N and lastN and
 * the drive unchanged. It derives curve, knee and floorLevel, and designs dc's coefficient from
 * the factor and the rate. It loads the row for the factor into both oversampling filters: factors
 * 2 to 64 get their own row, while 0, 1 and anything above 64 get the row for 16. It clears the
 * oversampling rings only when the factor differs from lastN. It never resets dc's state or the
 * output low-pass state.
 */
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "dsp/OverGSets.h"
#include "dsp/TDSG.h"
#include "tests/dsp/OverGExpect.h"

namespace {

using namespace overgtest;

TEST(TDSGCreation, InitialValues)
{
  const TDSG s;
  EXPECT_EQ(s.N, 16u);
  EXPECT_EQ(s.lastN, 16u);
  EXPECT_EQ(s.drive, 1.25);
  EXPECT_EQ(s.curve, 0.0005);
  ASSERT_TRUE(s.up && s.down && s.outState && s.dc);
  EXPECT_NE(s.up.get(), s.down.get());
  ExpectRingsZero(*s.up);
  ExpectRingsZero(*s.down);
  ExpectCoefficients(*s.up, 16);
  ExpectCoefficients(*s.down, 16);
  for (const OutSection& sec : *s.outState) {
    // Each output low-pass field starts at 1e-20 rather than zero.
    EXPECT_EQ(sec.w0, 1e-20);
    EXPECT_EQ(sec.w1, 1e-20);
    EXPECT_EQ(sec.w2, 1e-20);
    EXPECT_EQ(sec.spare, 1e-20);
  }
  EXPECT_EQ(s.dc->x1, 0.0);
  EXPECT_EQ(s.dc->y1, 0.0);
  EXPECT_EQ(s.dc->g, 0.93);
  EXPECT_EQ(s.dc->c, 0.86);
}

TEST(TDSGSetup, FirstSetupAtFactor16)
{
  TDSG s;
  s.Setup(16, 1251.0, 44100.0);
  EXPECT_EQ(s.N, 16u);
  EXPECT_EQ(s.lastN, 16u);
  EXPECT_EQ(s.drive, 1251.0);
  EXPECT_EQ(s.curve, 0.7);
  // With curve 0.7 these agree with knee = 1/(2·0.7) and floorLevel = knee/2.
  EXPECT_EQ(s.knee, 0.7142857142857143);
  EXPECT_EQ(s.floorLevel, 0.35714285714285715);
  // exp(-2π·1436/(16·44100)); the FactorCase comment gives the formula.
  EXPECT_EQ(s.dc->c, 0.9872942007862033);
  EXPECT_EQ(s.dc->y1, 0.0);
  ExpectRingsZero(*s.up);
  ExpectRingsZero(*s.down);
  for (const OutSection& sec : *s.outState) EXPECT_EQ(sec.w1, 1e-20);
}

TEST(TDSGSetup, RepeatedSetupLeavesRunningStateAlone)
{
  TDSG s, reference;
  s.Setup(24, 50.0, 48000.0);
  reference.Setup(24, 50.0, 48000.0);
  for (int n = 0; n < 40; ++n) {
    const double x = 0.4 * std::sin(0.05 * n);
    ASSERT_EQ(s.Run(x), reference.Run(x));
  }
  // Repeating the same Setup mid-stream must leave the rings, and so every later output, exactly
  // as they would be without it.
  s.Setup(24, 50.0, 48000.0);
  ExpectSameOverG(*s.up, *reference.up);
  ExpectSameOverG(*s.down, *reference.down);
  for (int n = 40; n < 80; ++n) {
    const double x = 0.4 * std::sin(0.05 * n);
    ASSERT_EQ(s.Run(x), reference.Run(x)) << "sample " << n;
  }
}

TEST(TDSGSetup, FactorChangeClearsOnlyTheOversamplingHistories)
{
  TDSG s;
  s.Setup(16, 100.0, 44100.0);
  for (int n = 0; n < 30; ++n) s.Run(0.3 * std::sin(0.1 * n));
  const double dcState = s.dc->y1;
  const TDSG::OutState out = *s.outState;
  // Confirms that the rings really are dirty before the factor change, so the clearing is visible.
  ASSERT_NE(s.up->yHist[1], 0.0);

  s.Setup(64, 100.0, 44100.0);
  EXPECT_EQ(s.lastN, 64u);
  ExpectRingsZero(*s.up);
  ExpectRingsZero(*s.down);
  ExpectCoefficients(*s.up, 64);
  ExpectCoefficients(*s.down, 64);
  // Changing the factor clears only the oversampling rings; dc and the output low-pass keep their
  // running values.
  EXPECT_EQ(s.dc->y1, dcState);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ((*s.outState)[i].w1, out[i].w1);
    EXPECT_EQ((*s.outState)[i].w2, out[i].w2);
  }

  s.Run(0.2);
  // lastN follows each change, so going back from 64 to 16 clears the rings again.
  s.Setup(16, 100.0, 44100.0);
  EXPECT_EQ(s.lastN, 16u);
  ExpectRingsZero(*s.up);
  ExpectRingsZero(*s.down);
}

struct FactorCase {
  std::uint32_t factor;
  std::uint32_t rowFactor;  // row loaded into up and down
  double dc;                // the high-pass coefficient exp(-2 pi 1436 / (factor 44100)), to the last bit
};
void PrintTo(const FactorCase& c, std::ostream* os) { *os << "factor " << c.factor; }

class TDSGSetupFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(TDSGSetupFactor, StoresFactorLoadsRowAndDesignsDcForTheFactor)
{
  const FactorCase c = GetParam();
  TDSG s;
  s.Setup(16, 10.0, 44100.0);
  // Setup(16) and Run dirty the rings first. A factor 16 case is exempt from the ring check
  // because it matches lastN and nothing gets cleared.
  s.Run(0.5);
  s.Setup(c.factor, 10.0, 44100.0);
  EXPECT_EQ(s.N, c.factor);
  EXPECT_EQ(s.lastN, c.factor);
  if (c.factor != 16) {
    ExpectRingsZero(*s.up);
    ExpectRingsZero(*s.down);
  }
  ExpectCoefficients(*s.up, c.rowFactor);
  ExpectCoefficients(*s.down, c.rowFactor);
  EXPECT_EQ(s.dc->c, c.dc);
}

// For factor 0 the quotient is infinite, which gives c = 0. Factor 1 loads row 16 even though Run
// bypasses the filters at that factor. From 65 up, row 16 is loaded, but the dc coefficient still
// follows the given factor.
INSTANTIATE_TEST_SUITE_P(Factors, TDSGSetupFactor,
                         ::testing::Values(FactorCase{0, 16, 0.0}, FactorCase{1, 16, 0.8149770455632944},
                                           FactorCase{2, 2, 0.9027607908872064},
                                           FactorCase{5, 5, 0.9599068156928395},
                                           FactorCase{16, 16, 0.9872942007862033},
                                           FactorCase{64, 64, 0.996808302282745},
                                           FactorCase{65, 16, 0.9968573280855871},
                                           FactorCase{2147483648u, 16, 0.9999999999047279},
                                           FactorCase{4294967295u, 16, 0.9999999999523639}));

// The high-pass coefficient from the independent model: the corner times
// -2 pi first, then the quotient by N times the rate.
struct DcCase {
  const char* name;
  std::uint32_t factor;
  double rate;
  double c;
};
void PrintTo(const DcCase& c, std::ostream* os) { *os << c.name; }

class TDSGSetupDc : public ::testing::TestWithParam<DcCase> {};

TEST_P(TDSGSetupDc, DesignsTheIndependentModelsCoefficient)
{
  const DcCase& c = GetParam();
  TDSG s;
  s.Setup(c.factor, 10.0, c.rate);
  EXPECT_EQ(s.dc->c, c.c);
}

// Both values are compared to the last bit, so the order of operations in the design matters.
INSTANTIATE_TEST_SUITE_P(Model, TDSGSetupDc,
                         ::testing::Values(DcCase{"Factor31At48000", 31, 48000.0, 0.9939547349649591},
                                           DcCase{"Factor33At96000", 33, 96000.0, 0.9971559918686631}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TDSGSetup, DcCoefficientAtTheEdges)
{
  TDSG s;
  s.Setup(0, 10.0, 44100.0);
  EXPECT_EQ(s.dc->c, 0.0);
  // Even at 2^31 the coefficient stays strictly below 1.
  s.Setup(2147483648u, 10.0, 44100.0);
  EXPECT_LT(s.dc->c, 1.0);
  EXPECT_GT(s.dc->c, 0.9999999);
  for (std::uint32_t factor : {1u, 16u, 64u}) {
    // A rate of 0 gives c = 0 at every tested factor.
    s.Setup(factor, 10.0, 0.0);
    EXPECT_EQ(s.dc->c, 0.0) << "factor " << factor;
  }
}

TEST(TDSGSetup, DriveStoredUnchanged)
{
  TDSG s;
  // No clamping: 0, negative and huge drives are all stored as given.
  for (double drive : {1.0, 10001.0, 0.0, -3.5, 1e300}) {
    s.Setup(16, drive, 44100.0);
    EXPECT_EQ(s.drive, drive);
  }
}

}  // namespace
