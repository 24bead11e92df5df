// The rule that chooses each coefficient row's ripple and attenuation, checked
// on the stored rows themselves: the stopband edge of every row lies at or
// below 29/24 of the host's Nyquist frequency, the attenuation is the largest
// whole number of decibels that allows it, and the stopband maxima lie at that
// attenuation. The degree equation is solved here through the arithmetic-
// geometric mean, and the responses come from the stored coefficients alone;
// nothing here uses the generator's design.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/OverGSets.h"
#include "tools/overg_design/OverGDesign.h"

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kPassbandEdge = 19.0L / 24.0L;  // host Nyquist
constexpr long double kStopbandLimit = 29.0L / 24.0L;  // host Nyquist
constexpr int kOrder = 7;

// ---- The elliptic degree equation ----

long double Agm(long double a, long double b)
{
  // Quadratic convergence: 1e-10 reaches full precision in under ten steps.
  for (int i = 0; i < 40 && a != b; ++i) {
    const long double m = (a + b) / 2;
    b = std::sqrt(a * b);
    a = m;
  }
  return a;
}

// K'(k) / K(k), from K(k) = pi / (2 agm(1, k')) and K'(k) = pi / (2 agm(1, k)).
long double PeriodRatio(long double k, long double kc) { return Agm(1, kc) / Agm(1, k); }

long double EpsilonSquared(long double db) { return std::pow(10.0L, db / 10) - 1; }

// Selectivity k of the order-7 elliptic low-pass with ripple rp and attenuation
// rs: the root of K'(k) / K(k) = K'(k1) / (7 K(k1)), k1 the discrimination.
long double Selectivity(long double rp, long double rs)
{
  const long double k1Sq = EpsilonSquared(rp) / EpsilonSquared(rs);
  const long double target = PeriodRatio(std::sqrt(k1Sq), std::sqrt(1 - k1Sq)) / kOrder;
  long double lo = 0, hi = 1;  // the ratio falls as k rises
  for (int i = 0; i < 200; ++i) {
    const long double k = (lo + hi) / 2;
    if (PeriodRatio(k, std::sqrt(1 - k * k)) > target) lo = k;
    else hi = k;
  }
  return (lo + hi) / 2;
}

// Stopband edge in host Nyquist for factor N: tan(theta_s / 2) = tan(theta_p / 2) / k.
long double StopbandEdge(std::uint32_t N, long double rp, long double rs)
{
  const long double thetaP = kPassbandEdge * kPi / N;
  const long double thetaS = 2 * std::atan(std::tan(thetaP / 2) / Selectivity(rp, rs));
  return thetaS * N / kPi;
}

bool MeetsTheLimit(std::uint32_t N, long double rp, long double rs) { return StopbandEdge(N, rp, rs) <= kStopbandLimit; }

struct Targets {
  long double rp;
  int rs;
};

// The rule: with 0.42 dB ripple, the largest whole attenuation that keeps the
// stopband edge within the limit; where that is below 80 dB, 0.43 dB and 80 dB.
Targets TargetsByTheRule(std::uint32_t N)
{
  int rs = 120;
  while (!MeetsTheLimit(N, 0.42L, rs)) --rs;
  if (rs >= 80) return {0.42L, rs};
  return {0.43L, 80};
}

// ---- The stored rows' response ----

// |H(e^{j theta})| of a stored row. The symmetric numerator is
// e^{-j 3.5 theta} 2 (b0 cos 3.5t + b1 cos 2.5t + b2 cos 1.5t + b3 cos 0.5t);
// the denominator is z^7 + a1 z^6 + ... + a7 at z = e^{j theta}, by Horner.
long double Magnitude(const OverGRow& row, long double theta)
{
  long double num = 0;
  for (int i = 0; i < 4; ++i) num += static_cast<long double>(row[7 + i]) * std::cos((3.5L - i) * theta);
  const long double c = std::cos(theta), s = std::sin(theta);
  long double re = 1, im = 0;
  for (int i = 0; i < kOrder; ++i) {
    const long double r = re * c - im * s + static_cast<long double>(row[i]);
    im = re * s + im * c;
    re = r;
  }
  return 2 * std::fabs(num) / std::hypot(re, im);
}

long double ResponseDb(const OverGRow& row, std::uint32_t N, long double hostNyquist)
{
  return 20 * std::log10(Magnitude(row, hostNyquist * kPi / N));
}

// Where the response first falls to -rs dB above host Nyquist, in host Nyquist:
// found in steps of 1/1000, then by bisection within the step (the response
// falls steadily from the passband edge to its first zero).
long double MeasuredEdge(const OverGRow& row, std::uint32_t N, int rs)
{
  long double lo = 1;
  while (lo < N && ResponseDb(row, N, lo + 1e-3L) > -rs) lo += 1e-3L;
  long double hi = lo + 1e-3L;
  for (int i = 0; i < 64; ++i) {
    const long double mid = (lo + hi) / 2;
    if (ResponseDb(row, N, mid) > -rs) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

// The local maxima of the response above the stopband limit, in dB. The grid
// runs evenly in tan(theta_limit / 2) / tan(theta / 2), the measure in which an
// elliptic stopband repeats its ripples most evenly; each maximum found on it is
// refined by a golden-section search.
std::vector<long double> StopbandMaximaDb(const OverGRow& row, std::uint32_t N)
{
  const long double t0 = std::tan(kStopbandLimit * kPi / N / 2);
  auto theta = [&](long double x) { return 2 * std::atan(t0 / x); };
  auto mag = [&](long double x) { return Magnitude(row, theta(x)); };
  constexpr int kSteps = 4000;
  std::vector<long double> grid(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) grid[i] = mag(static_cast<long double>(i == 0 ? 1e-9L : i) / kSteps);
  std::vector<long double> maxima;
  const long double g = (std::sqrt(5.0L) - 1) / 2;
  for (int i = 1; i < kSteps; ++i) {
    if (!(grid[i] > grid[i - 1] && grid[i] >= grid[i + 1])) continue;
    long double a = static_cast<long double>(i - 1) / kSteps, b = static_cast<long double>(i + 1) / kSteps;
    for (int it = 0; it < 80; ++it) {
      const long double x1 = b - g * (b - a), x2 = a + g * (b - a);
      if (mag(x1) < mag(x2)) a = x1;
      else b = x2;
    }
    maxima.push_back(20 * std::log10(mag((a + b) / 2)));
  }
  return maxima;
}

// ---- The rule ----

TEST(OverGDegreeEquation, GivesTheSelectivitiesOfTheRows)
{
  const struct {
    long double rp;
    int rs;
    double k;
  } cases[] = {{0.42L, 98, 0.5158051977}, {0.42L, 86, 0.6068570662}, {0.42L, 83, 0.6306634108},
               {0.42L, 82, 0.6386632870}, {0.42L, 81, 0.6466899137}, {0.42L, 80, 0.6547397797},
               {0.43L, 80, 0.6556045431}};
  for (const auto& c : cases)
    EXPECT_NEAR(static_cast<double>(Selectivity(c.rp, c.rs)), c.k, 6e-11) << c.rs << " dB";
}

struct RowRule {
  std::uint32_t first, last;  // factors
  long double rp;             // dB
  int rs;                     // dB
};

// The ripple and attenuation of every row.
const RowRule kRows[] = {{2, 2, 0.42L, 98},  {3, 3, 0.42L, 86},  {4, 4, 0.42L, 83},  {5, 5, 0.42L, 82},
                         {6, 7, 0.42L, 81},  {8, 32, 0.42L, 80}, {33, 64, 0.43L, 80}};

RowRule RuleOf(std::uint32_t N)
{
  for (const RowRule& r : kRows)
    if (N >= r.first && N <= r.last) return r;
  ADD_FAILURE() << "no row for N = " << N;
  return {};
}

class OverGDesignRule : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(OverGDesignRule, TargetsAreTheLargestAttenuationWithinTheLimit)
{
  const std::uint32_t N = GetParam();
  const RowRule row = RuleOf(N);
  const Targets rule = TargetsByTheRule(N);
  EXPECT_EQ(rule.rp, row.rp);
  EXPECT_EQ(rule.rs, row.rs);
  EXPECT_TRUE(MeetsTheLimit(N, row.rp, row.rs));
  EXPECT_FALSE(MeetsTheLimit(N, row.rp, row.rs + 1));
  // The generator designs with these targets.
  const overg_design::RowTargets generator = overg_design::TargetsFor(N);
  EXPECT_EQ(static_cast<long double>(generator.rpDb), row.rp);
  EXPECT_EQ(static_cast<long double>(generator.rsDb), row.rs);
}

TEST_P(OverGDesignRule, StoredRowReachesItsAttenuationWithinTheLimit)
{
  const std::uint32_t N = GetParam();
  const RowRule rule = RuleOf(N);
  const OverGRow& row = kOverGSets[N - 2];
  const long double edge = MeasuredEdge(row, N, rule.rs);
  EXPECT_LE(edge, kStopbandLimit) << "N = " << N;
  // Where the design puts it: the stored row's rounding moves it by far less
  // than the smallest margin (N = 32, 1.2e-5 host Nyquist).
  EXPECT_NEAR(static_cast<double>(edge), static_cast<double>(StopbandEdge(N, rule.rp, rule.rs)), 1e-6);
}

TEST_P(OverGDesignRule, StoredRowHasThreeStopbandMaximaAtItsAttenuation)
{
  const std::uint32_t N = GetParam();
  const RowRule rule = RuleOf(N);
  const std::vector<long double> maxima = StopbandMaximaDb(kOverGSets[N - 2], N);
  ASSERT_EQ(maxima.size(), 3u) << "N = " << N;
  for (long double db : maxima) EXPECT_NEAR(static_cast<double>(db), -rule.rs, 1e-4) << "N = " << N;
}

INSTANTIATE_TEST_SUITE_P(EveryFactor, OverGDesignRule, ::testing::Range(2u, 65u));

}  // namespace
