/*
 * Pins TDSG::Shape and TDSG::Clip at exact inputs, including signed zeros, NaN, infinities and
 * neighbours one ulp apart. Shape depends on the values Setup derives, so a TDSG is set up before
 * it is used; Clip is static. Signs are checked apart from equality because -0.0 compares equal to
 * 0.0.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "dsp/TDSG.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct CurvePoint {
  double in;
  double out;
};
// The input in its shortest exact form, so that inputs one ulp apart stay apart.
void PrintTo(const CurvePoint& p, std::ostream* os)
{
  // Thirty-two characters are more than enough for the shortest round-trip form of any double.
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, p.in);
  *os << "x=" << std::string_view(text, r.ptr);
}

class ShapeAt : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(ShapeAt, GivesExactValue)
{
  TDSG s;
  s.Setup(16, 1.0, 44100.0);
  const CurvePoint p = GetParam();
  const double y = s.Shape(p.in);
  EXPECT_EQ(y, p.out) << "Shape(" << p.in << ")";
  EXPECT_EQ(std::signbit(y), std::signbit(p.out));
}

// The finite points fit x + 0.7x². For example, 0.5 + 0.7·0.25 = 0.675 and -0.5 + 0.175 = -0.325.
// At -1/1.4, the parabola's lowest point, the output is -0.357…, and from there downward it is
// held; NaN and -inf also give the held value. The value 2e154 squared overflows, so it gives
// +inf.
INSTANTIATE_TEST_SUITE_P(
    SetUpValues, ShapeAt,
    ::testing::Values(CurvePoint{-0.7142857142857143, -0.35714285714285715},  // -knee: held
                      CurvePoint{-0.714285714285714, -0.3571428571428572},    // curve, 1 ulp below
                      CurvePoint{-10.0, -0.35714285714285715},
                      CurvePoint{-kInf, -0.35714285714285715},
                      CurvePoint{kNaN, -0.35714285714285715},
                      CurvePoint{kInf, kInf},
                      CurvePoint{2e154, kInf},
                      CurvePoint{0.0, 0.0},
                      CurvePoint{-0.0, 0.0},
                      CurvePoint{0.5, 0.675},
                      CurvePoint{-0.5, -0.325}));

class ClipAt : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(ClipAt, GivesExactValueAndIsOdd)
{
  const CurvePoint p = GetParam();
  const double y = TDSG::Clip(p.in);
  EXPECT_EQ(y, p.out) << "Clip(" << p.in << ")";
  EXPECT_FALSE(std::signbit(y) != std::signbit(p.out));
  // Oddness is not checked at zero, because Clip(-0.0) gives +0.0.
  if (p.in != 0.0) {
    EXPECT_EQ(TDSG::Clip(-p.in), -p.out);
  }
}

// At ±3.375 the curve lands slightly beyond ±1. Any input past that threshold, even by one ulp,
// gives exactly ±1.
INSTANTIATE_TEST_SUITE_P(
    Points, ClipAt,
    ::testing::Values(CurvePoint{3.375, 1.0000000000000004},
                      CurvePoint{-3.375, -1.0000000000000004},
                      CurvePoint{std::nextafter(3.375, kInf), 1.0},
                      CurvePoint{std::nextafter(-3.375, -kInf), -1.0},
                      CurvePoint{3.351, 1.0000000000000004},
                      CurvePoint{3.36, 1.0000000000000004},
                      CurvePoint{3.3, 0.9999999999990147},
                      CurvePoint{3.0, 0.9999996627981587},
                      CurvePoint{0.1, 0.09975722422845704},
                      CurvePoint{0.5, 0.47104315499903415},
                      CurvePoint{1.0, 0.7986792317371448},
                      CurvePoint{1.5, 0.951012987989956},
                      CurvePoint{2.25, 0.9985461629405665},
                      // Each of these tells one stage's order of products from
                      // another: -0.67 the first, -1.6243604032859484 the
                      // second, 0.9 the third.
                      CurvePoint{-0.67, -0.602933742746948},
                      CurvePoint{-1.6243604032859484, -0.9685416588158826},
                      CurvePoint{0.9, 0.7480600059062092},
                      CurvePoint{0.0, 0.0},
                      CurvePoint{-0.0, 0.0},
                      CurvePoint{1e300, 1.0},
                      CurvePoint{kInf, 1.0},
                      CurvePoint{-kInf, -1.0}));

TEST(Clip, NanPassesThroughTheStages)
{
  EXPECT_TRUE(std::isnan(TDSG::Clip(kNaN)));
}

TEST(Clip, NeverExceedsItsTopValue)
{
  // Steps of 1/4096 are exact in binary, so the sweep passes exactly through ±3.375.
  for (double v = -3.5; v <= 3.5; v += 1.0 / 4096.0)
    ASSERT_LE(std::fabs(TDSG::Clip(v)), 1.0000000000000004) << "Clip(" << v << ")";
}

TEST(Clip, ConstantsAreTheStoredDecimals)
{
  EXPECT_EQ(kClipThreshold, 3.375);
  // These inequalities pin the cubic constants as rounded decimals rather than exact quotients, so
  // changing them to the quotients would change Clip's results.
  EXPECT_NE(kClipCubic1, -64.0 / 2187.0);
  EXPECT_NE(kClipCubic2, -16.0 / 243.0);
  EXPECT_NE(kClipCubic3, -4.0 / 27.0);
}

}  // namespace
