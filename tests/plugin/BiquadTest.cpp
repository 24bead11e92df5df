/*
 * Checks Biquad as a plain record of nine doubles. The tests cover the order of arithmetic in
 * Process and the 1e-20 offset it adds to each stored input. The four designs are checked against
 * tables rounded to 9 or 10 significant digits and against exact bit patterns. Further tests check
 * the numerator identities each design must keep exactly, that designs leave the history alone,
 * and gains at DC, Nyquist and the corner through BiquadResponse.h. Angle turns a frequency in Hz
 * into radians per sample.
 */
#include "plugin/Biquad.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <type_traits>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "tests/plugin/BiquadBits.h"
#include "tests/plugin/BiquadResponse.h"
#include "tests/support/SameBits.h"

namespace {

using biquadtest::GainDb;
using biquadtest::Response;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = 44100.0;

// For example, 270 Hz at 44100 gives 1696.46/44100, about 0.03847 radians, the same value the Ten
// rows write out directly.
double Angle(double hz, double rate = kRate) { return hz * kTwoPi / rate; }

// True when v equals ref rounded to `digits` significant digits.
::testing::AssertionResult MatchesDigits(double v, double ref, int digits)
{
  // unit is one step in the last kept digit: for ref -1.94580747 and 9 digits, floor(log10 1.9458)
  // is 0, so unit is 1e-8 and v must lie within 0.5e-8 of ref; the factor 1.0000001 keeps that
  // half-step bound from failing through rounding in unit itself.
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(ref))) - (digits - 1));
  if (std::fabs(v - ref) <= 0.5 * unit * 1.0000001) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << v << " does not round to " << ref << " at " << digits << " digits";
}

// A plain record of nine doubles, in this order.
static_assert(std::is_standard_layout_v<Biquad>);
// These positions matter because the tests build records with brace lists such as Biquad{b0, b1,
// b2, a1, a2, y1, y2, x1, x2}, which fill the fields in exactly this order.
static_assert(sizeof(Biquad) == 9 * sizeof(double));
static_assert(offsetof(Biquad, b0) == 0 * sizeof(double));
static_assert(offsetof(Biquad, b1) == 1 * sizeof(double));
static_assert(offsetof(Biquad, b2) == 2 * sizeof(double));
static_assert(offsetof(Biquad, a1) == 3 * sizeof(double));
static_assert(offsetof(Biquad, a2) == 4 * sizeof(double));
static_assert(offsetof(Biquad, y1) == 5 * sizeof(double));
static_assert(offsetof(Biquad, y2) == 6 * sizeof(double));
static_assert(offsetof(Biquad, x1) == 7 * sizeof(double));
static_assert(offsetof(Biquad, x2) == 8 * sizeof(double));

// With the coefficients a new record starts with, every input gives 0, even 1e300; a step still
// stores the input plus 1e-20 into x1.
TEST(Biquad, NewSectionOutputsZeroAndStoresTheOffset)
{
  Biquad q;
  for (double x : {0.0, 1.0, -3.5, 1e300}) EXPECT_EQ(q.Process(x), 0.0);
  Biquad fresh;
  EXPECT_EQ(fresh.Process(0.0), 0.0);
  EXPECT_EQ(fresh.x1, 1e-20);
  EXPECT_EQ(fresh.y1, 0.0);
}

TEST(Biquad, StepStoresInputPlusOffsetAndShiftsHistory)
{
  Biquad q;
  // The second step shows the history moving along: the old x1 shifts into x2.
  q.Process(1.0);
  EXPECT_EQ(q.x1, 1.0);  // 1 + 1e-20 rounds to 1
  q.Process(0.0);
  EXPECT_EQ(q.x1, 1e-20);
  EXPECT_EQ(q.x2, 1.0);
}

TEST(Biquad, StepSumsFromTheLeftWithEachTermRounded)
{
  // Exact arithmetic gives 1; left-to-right rounding loses the 1 against 1e16.
  Biquad q{1.0, 1.0, 1.0, 1.0, 0.0, 1e16, 0.0, 1e16, 1.0};
  // Trace with u = 1e-20: b0*u + b1*x1 gives 1e16, adding b2*x2 = 1 rounds back to 1e16, and
  // subtracting a1*y1 = 1e16 gives 0; the history then shifts, so y2 and x2 take the old y1 and
  // x1.
  EXPECT_EQ(q.Process(0.0), 0.0);
  EXPECT_EQ(q.y1, 0.0);
  EXPECT_EQ(q.y2, 1e16);
  EXPECT_EQ(q.x1, 1e-20);
  EXPECT_EQ(q.x2, 1e16);
}

// digits is the number of significant digits the table gives for each coefficient.
struct CoefficientRow {
  const char* name;
  void (*design)(Biquad&);
  double b0, b1, b2, a1, a2;
  int digits;
};

void PrintTo(const CoefficientRow& row, std::ostream* os) { *os << row.name; }

// The peak and shelf designs take a linear amplitude of 10^(dB/40): -12/40 gives 10^-0.3, about
// 0.5012, the literal the Shelf6500Ten row passes. The Ten rows write Angle's product out
// directly: 1696.46 is 270 times 2π, and 62831.85 is 10000 times 2π.
const CoefficientRow kCoefficientRows[] = {
    {"HighPass270", [](Biquad& q) { q.SetHighPass(Angle(270)); },
     0.972903733, -1.94580747, 0.972903733, -1.94508743, 0.946527507, 9},
    {"LowPass1525", [](Biquad& q) { q.SetLowPass(Angle(1525)); },
     0.0101872099, 0.0203744197, 0.0101872099, -1.69238542, 0.733134262, 9},
    {"Peak600", [](Biquad& q) { q.SetPeak(Angle(600), std::pow(10.0, -9.06834660170171 / 40)); },
     0.896841933, -1.67545435, 0.784753038, -1.67545435, 0.681594971, 9},
    {"Shelf6500", [](Biquad& q) { q.SetHighShelf(Angle(6500), std::pow(10.0, -12.0 / 40)); },
     0.409856850, -0.122886837, -0.0438189002, -0.851646760, 0.0947978730, 9},
    // The same designs to ten digits, as the plug-in's starting filters.
    {"HighPass270Ten", [](Biquad& q) { q.SetHighPass(1696.4600329384882 / kRate); },
     0.972903733, -1.945807466, 0.972903733, -1.945087425, 0.9465275068, 10},
    {"LowPass1525Ten", [](Biquad& q) { q.SetLowPass(9581.857593448869 / kRate); },
     0.01018720986, 0.02037441971, 0.01018720986, -1.692385422, 0.7331342618, 10},
    {"Peak600Ten", [](Biquad& q) { q.SetPeak(Angle(600), std::pow(10.0, -9.06834660170171 / 40)); },
     0.8968419330, -1.675454354, 0.7847530378, -1.675454354, 0.6815949709, 10},
    {"Shelf6500Ten", [](Biquad& q) { q.SetHighShelf(Angle(6500), 0.5011872336272722); },
     0.4098568497, -0.1228868368, -0.04381890016, -0.8516467603, 0.09479787301, 10},
    {"InputShelf10000", [](Biquad& q) { q.SetHighShelf(62831.853071795864 / kRate, std::pow(10.0, -0.9875)); },
     0.08993091104, 0.07329108912, 0.006821978467, -1.022446402, 0.1924903809, 10},
};

class BiquadCoefficients : public ::testing::TestWithParam<CoefficientRow> {};

// Each coefficient is checked separately, so a failure names the coefficient that is off.
TEST_P(BiquadCoefficients, MatchTheTableAt44100)
{
  const CoefficientRow& row = GetParam();
  Biquad q;
  row.design(q);
  EXPECT_TRUE(MatchesDigits(q.b0, row.b0, row.digits));
  EXPECT_TRUE(MatchesDigits(q.b1, row.b1, row.digits));
  EXPECT_TRUE(MatchesDigits(q.b2, row.b2, row.digits));
  EXPECT_TRUE(MatchesDigits(q.a1, row.a1, row.digits));
  EXPECT_TRUE(MatchesDigits(q.a2, row.a2, row.digits));
}

INSTANTIATE_TEST_SUITE_P(Designs, BiquadCoefficients, ::testing::ValuesIn(kCoefficientRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Designs to the bit. The first four are the exact results, rounded once, of
// the formulas at the maths library's cos and sin, and a reciprocal in place
// of any of their quotients changes at least one coefficient; the last four are
// the designs of the table above.
struct ExactRow {
  const char* name;
  void (*design)(Biquad&);
  double b0, b1, b2, a1, a2;
};

void PrintTo(const ExactRow& row, std::ostream* os) { *os << row.name; }

// Compared bit for bit, these rows catch any change in the order or form of the design arithmetic
// that rounding to ten digits would hide.
const ExactRow kExactRows[] = {
    {"LowPass9700At48000", [](Biquad& q) { q.SetLowPass(Angle(9700, 48000)); },
     0.20909415169755577, 0.41818830339511154, 0.20909415169755577, -0.3525729843120203, 0.18894959110224335},
    {"HighPass9700At48000", [](Biquad& q) { q.SetHighPass(Angle(9700, 48000)); },
     0.3853806438535659, -0.7707612877071318, 0.3853806438535659, -0.3525729843120203, 0.18894959110224335},
    {"Peak4600At48000", [](Biquad& q) { q.SetPeak(Angle(4600, 48000), 0.47644177196703413); },
     0.5284513519111083, -0.642782875867605, 0.25150550996507276, -0.642782875867605, -0.22004313812381898},
    {"Shelf2600At48000", [](Biquad& q) { q.SetHighShelf(Angle(2600, 48000), 0.4570881896148751); },
     0.27453123200908836, -0.29628827212301584, 0.06267843197912053, -1.4955951823029847, 0.5365165741681779},
    {"HighPass270", [](Biquad& q) { q.SetHighPass(Angle(270)); },
     0.972903733010876, -1.945807466021752, 0.972903733010876, -1.9450874252599852, 0.9465275067835185},
    {"LowPass1525", [](Biquad& q) { q.SetLowPass(Angle(1525)); },
     0.010187209855118354, 0.020374419710236708, 0.010187209855118354, -1.692385422396162, 0.7331342618166355},
    {"Peak600", [](Biquad& q) { q.SetPeak(Angle(600), 0.5933232062786077); },
     0.8968419330358516, -1.675454354441064, 0.784753037824031, -1.675454354441064, 0.6815949708598827},
    {"Shelf6500", [](Biquad& q) { q.SetHighShelf(Angle(6500), 0.5011872336272722); },
     0.409856849737134, -0.12288683682582102, -0.04381890016488973, -0.8516467602588226, 0.09479787300524563},
};

class BiquadExactCoefficients : public ::testing::TestWithParam<ExactRow> {};

TEST_P(BiquadExactCoefficients, MatchToTheBit)
{
  const ExactRow& row = GetParam();
  Biquad q;
  row.design(q);
  // The expected record is built from five values, and SameCoefficients compares only b0 through
  // a2, so the history fields play no part in the result.
  EXPECT_TRUE(biquadtest::SameCoefficients(q, Biquad{row.b0, row.b1, row.b2, row.a1, row.a2}));
}

INSTANTIATE_TEST_SUITE_P(Designs, BiquadExactCoefficients, ::testing::ValuesIn(kExactRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The angles run from nearly zero up to 3.14, just below π, and include several frequencies in Hz
// at 44100.
const double kAngles[] = {1e-4, 0.01, Angle(20), Angle(270), Angle(1020), Angle(1525), Angle(6500),
                          1.0, 2.0, Angle(18400), 3.0, 3.14};

TEST(Biquad, HighPassNumeratorIsExactlyOneMinusTwoOne)
{
  for (double w : kAngles) {
    Biquad q;
    q.SetHighPass(w);
    EXPECT_EQ(q.b1, -2.0 * q.b0) << w;
    EXPECT_EQ(q.b2, q.b0) << w;
    // Since b1 is exactly -2*b0 and b2 is exactly b0, the sum b0 + b1 is exactly -b0, and adding
    // b2 gives exactly 0, so the numerator has no DC gain at all, not merely a tiny one.
    EXPECT_EQ((q.b0 + q.b1) + q.b2, 0.0) << w;
  }
}

TEST(Biquad, LowPassNumeratorIsExactlyOneTwoOne)
{
  for (double w : kAngles) {
    Biquad q;
    q.SetLowPass(w);
    EXPECT_EQ(q.b1, 2.0 * q.b0) << w;
    EXPECT_EQ(q.b2, q.b0) << w;
  }
}

// With an amplitude of 1, the numerator must equal the denominator exactly, giving a response of
// exactly 1 at every angle.
TEST(Biquad, ZeroDecibelPeakAndShelfPassThrough)
{
  for (double w : kAngles) {
    Biquad p;
    p.SetPeak(w, 1.0);
    EXPECT_EQ(p.b0, 1.0) << w;
    EXPECT_EQ(p.b1, p.a1) << w;
    EXPECT_EQ(p.b2, p.a2) << w;
    Biquad s;
    s.SetHighShelf(w, 1.0);
    EXPECT_EQ(s.b0, 1.0) << w;
    EXPECT_EQ(s.b1, s.a1) << w;
    EXPECT_EQ(s.b2, s.a2) << w;
  }
}

TEST(Biquad, DesignsLeaveTheHistoryAlone)
{
  // The history values are nonzero and all different, so a design that overwrote any of them would
  // show.
  Biquad q{0, 0, 0, 0, 0, 0.25, -0.5, 0.75, -1.0};
  q.SetLowPass(0.3);
  q.SetHighPass(0.3);
  q.SetPeak(0.3, 0.6);
  q.SetHighShelf(0.3, 0.6);
  EXPECT_EQ(q.y1, 0.25);
  EXPECT_EQ(q.y2, -0.5);
  EXPECT_EQ(q.x1, 0.75);
  EXPECT_EQ(q.x2, -1.0);
}

TEST(Biquad, RedesignBetweenStepsUsesNewCoefficientsWithOldHistory)
{
  Biquad q;
  q.SetLowPass(0.2);
  for (double x : {1.0, -0.5, 0.25}) q.Process(x);
  // The copy takes the same history before either redesign; y then repeats the step's
  // left-to-right sum with input 0.125 plus the offset, and the result is compared bit for bit.
  Biquad expected = q;  // history carried over as it stands
  q.SetHighPass(0.7);
  expected.SetHighPass(0.7);
  const double u = 0.125 + 1e-20;
  const double y = (((expected.b0 * u + expected.b1 * expected.x1) + expected.b2 * expected.x2) -
                    expected.a1 * expected.y1) - expected.a2 * expected.y2;
  EXPECT_TRUE(SameBits(q.Process(0.125), y));
}

struct ResponseRow {
  const char* name;
  void (*design)(Biquad&, double w);
  // NaN marks a gain of zero magnitude, whose value in dB would be minus infinity; such a gain is
  // checked as a magnitude within 1e-12 of 0.
  double dcDb, nyquistDb, cornerDb;  // NaN: zero gain expected
};

void PrintTo(const ResponseRow& row, std::ostream* os) { *os << row.name; }

const double kA = 0.6;  // amplitude used for the peak and shelf rows
// 20 log10 0.6 is about -4.44 dB; the peak's corner and the shelf's Nyquist gain are twice that,
// about -8.87 dB, while the shelf's corner is once that.
const double kADb = 20.0 * std::log10(kA);

const ResponseRow kResponseRows[] = {
    {"LowPass", [](Biquad& q, double w) { q.SetLowPass(w); }, 0.0, NAN, 20.0 * std::log10(0.7)},
    {"HighPass", [](Biquad& q, double w) { q.SetHighPass(w); }, NAN, 0.0, 20.0 * std::log10(0.7)},
    {"Peak", [](Biquad& q, double w) { q.SetPeak(w, kA); }, 0.0, 0.0, 2.0 * kADb},
    {"HighShelf", [](Biquad& q, double w) { q.SetHighShelf(w, kA); }, 0.0, 2.0 * kADb, kADb},
};

class BiquadResponse : public ::testing::TestWithParam<ResponseRow> {};

TEST_P(BiquadResponse, GainAtZeroNyquistAndCornerFollowsTheDesign)
{
  const ResponseRow& row = GetParam();
  // The four corner angles spread across the band, from low up to near Nyquist.
  for (double w : {0.05, 0.5, 1.5, 2.5}) {
    Biquad q;
    row.design(q, w);
    const double dc = std::abs(Response(q, 0.0));
    const double ny = std::abs(Response(q, M_PI));
    if (std::isnan(row.dcDb)) EXPECT_NEAR(dc, 0.0, 1e-12) << w;
    else EXPECT_NEAR(GainDb(q, 0.0), row.dcDb, 1e-9) << w;
    if (std::isnan(row.nyquistDb)) EXPECT_NEAR(ny, 0.0, 1e-12) << w;
    else EXPECT_NEAR(GainDb(q, M_PI), row.nyquistDb, 1e-9) << w;
    EXPECT_NEAR(GainDb(q, w), row.cornerDb, 1e-9) << w;
  }
}

TEST_P(BiquadResponse, ConstantInputSettlesToTheGainAtZero)
{
  const ResponseRow& row = GetParam();
  Biquad q;
  // 20000 steps at w = 0.3 give the transient time to die out; the output must then be 0.75 times
  // the DC gain, either 1 or 0.
  row.design(q, 0.3);
  double y = 0.0;
  for (int i = 0; i < 20000; ++i) y = q.Process(0.75);
  const double expected = std::isnan(row.dcDb) ? 0.0 : 0.75;
  EXPECT_NEAR(y, expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Designs, BiquadResponse, ::testing::ValuesIn(kResponseRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Biquad, ImpulseResponseMatchesTheTransferFunction)
{
  Biquad q;
  q.SetPeak(0.4, 0.5);
  std::vector<double> h;
  h.push_back(q.Process(1.0));
  // The impulse response is cut off after 4000 samples, so what remains of it must already be
  // small enough for the 1e-9 tolerance.
  for (int i = 1; i < 4000; ++i) h.push_back(q.Process(0.0));
  for (double w : {0.1, 0.4, 1.0, 2.0}) {
    std::complex<double> sum = 0.0;
    // sum is the discrete-time Fourier transform of h at w, the sum of h[k] times e^(-jwk), which
    // must match H(e^jw) from Response.
    for (size_t k = 0; k < h.size(); ++k) sum += h[k] * std::polar(1.0, -w * static_cast<double>(k));
    EXPECT_NEAR(std::abs(sum), std::abs(Response(q, w)), 1e-9) << w;
  }
}

}  // namespace
