/*
 * Ties the committed coefficient table kOverGSets, one row per factor 2 to 64 at index N − 2, to
 * the generator in overg_design. The table and the text of dsp/OverGSets.cpp must equal what the
 * generator produces, and the generator's design must reproduce the listed rows. Its selectivities
 * and per-factor targets are pinned. The stored rows are checked through their transfer functions
 * for DC gain, passband ripple, pole positions and stopband depth.
 */
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "dsp/OverGSets.h"
#include "tests/support/ReadWholeFile.h"
#include "tools/overg_design/OverGDesign.h"

namespace {

using namespace overg_design;

TEST(OverGDesign, CommittedTableIsWhatTheGeneratorWrites)
{
  for (std::uint32_t N = 2; N <= 64; ++N) EXPECT_EQ(kOverGSets[N - 2], GeneratedRow(N)) << "N = " << N;

  // Comparing the file text catches an edit to the table's source even when its values still give
  // the same rows.
  EXPECT_EQ(ReadWholeFile(std::string(BRINDLEMOOR_SOURCE_DIR) + "/dsp/OverGSets.cpp"), TableSource());
}

class OverGDesignListedRow : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(OverGDesignListedRow, DesignReproducesTheFixedRow)
{
  const std::uint32_t N = GetParam();
  // The design at higher precision may differ from the listed row only within the relative
  // tolerance, while the generated row must match it exactly.
  const double diff = MaxRelativeDifference(DesignRowExtended(N), ListedRow(N));
  EXPECT_LE(diff, kListedRowTolerance) << "N = " << N;
  EXPECT_EQ(GeneratedRow(N), ListedRow(N));
}

INSTANTIATE_TEST_SUITE_P(Factors, OverGDesignListedRow, ::testing::ValuesIn(kListedFactors));

struct SelectivityCase {
  const char* rp;  // decimal text
  int rs;
  long long tenDigits;  // k times 1e10, rounded
};
void PrintTo(const SelectivityCase& c, std::ostream* os) { *os << "Rp " << c.rp << " dB, Rs " << c.rs << " dB"; }

class OverGDesignSelectivity : public ::testing::TestWithParam<SelectivityCase> {};

TEST_P(OverGDesignSelectivity, MatchesTenDigits)
{
  const SelectivityCase c = GetParam();
  // The ripple arrives as decimal text so that Real holds the exact decimal, and k is compared to
  // ten digits by scaling by 1e10 and rounding.
  const Real k = Selectivity(Real(c.rp), Real(c.rs));
  EXPECT_EQ(static_cast<long long>(round(k * Real(1e10))), c.tenDigits);
}

INSTANTIATE_TEST_SUITE_P(RippleAndAttenuation, OverGDesignSelectivity,
                         ::testing::Values(SelectivityCase{"0.42", 98, 5158051977},
                                           SelectivityCase{"0.42", 86, 6068570662},
                                           SelectivityCase{"0.42", 83, 6306634108},
                                           SelectivityCase{"0.42", 82, 6386632870},
                                           SelectivityCase{"0.42", 81, 6466899137},
                                           SelectivityCase{"0.42", 80, 6547397797},
                                           SelectivityCase{"0.43", 80, 6556045431}));

TEST(OverGDesign, RowTargetsFollowTheFactor)
{
  EXPECT_EQ(TargetsFor(2).rsDb, 98);
  EXPECT_EQ(TargetsFor(7).rsDb, 81);
  EXPECT_EQ(TargetsFor(8).rsDb, 80);
  // Factors outside 2 to 64 have no row and throw std::out_of_range.
  EXPECT_THROW(TargetsFor(1), std::out_of_range);
  EXPECT_THROW(TargetsFor(65), std::out_of_range);
}

// The design runs with the ripple as the decimal number of decibels, not with
// the double nearest to it (0.42 as a double is 0.41999999999999998446...).
TEST(OverGDesign, RippleIsTheExactDecimal)
{
  const Real hundredths(100);
  for (std::uint32_t N = 2; N <= 64; ++N) {
    // The ripple is 0.42 dB for factors up to 32 and 0.43 dB above, each built as an exact
    // quotient of whole numbers.
    const Real expected = Real(N <= 32 ? 42 : 43) / hundredths;
    EXPECT_EQ(TargetsFor(N).rpDb, expected) << "N = " << N;
  }
}

// Response checks on the stored rows, through their exact transfer functions.
class OverGStoredRow : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(OverGStoredRow, UnityGainAtDc)
{
  const std::uint32_t N = GetParam();
  // A position of 0 host Nyquist is DC, where the gain must be within 0.006 dB of unity.
  EXPECT_NEAR(static_cast<double>(ResponseDb(kOverGSets[N - 2], N, 0.0L)), 0.0, 0.006);
}

TEST_P(OverGStoredRow, RippleDepthAtThePassbandEdge)
{
  const std::uint32_t N = GetParam();
  // 19/24 of host Nyquist is the passband edge, where the response sits at minus the ripple, for
  // example -0.42 dB for N up to 32.
  const double edge = static_cast<double>(ResponseDb(kOverGSets[N - 2], N, 19.0L / 24.0L));
  EXPECT_NEAR(edge, -static_cast<double>(TargetsFor(N).rpDb), 0.007);
}

TEST_P(OverGStoredRow, PolesInsideTheUnitCircle)
{
  const std::uint32_t N = GetParam();
  const OverGRow& row = kOverGSets[N - 2];
  long double largest = 0;
  for (const std::complex<long double>& p : Poles(row)) {
    // Each is a root of the stored denominator.
    std::complex<long double> d = 1;
    // Horner's rule starting from 1 evaluates p^7 + row[0] p^6 + ... + row[6].
    for (int i = 0; i < 7; ++i) d = d * p + static_cast<long double>(row[i]);
    EXPECT_LT(std::abs(d), 1e-12L);
    largest = std::max(largest, std::abs(p));
  }
  EXPECT_LT(largest, 1.0L);
  // At factor 64 the largest pole magnitude is pinned at 0.998287, only 0.0017 inside the unit
  // circle.
  if (N == 64) {
    EXPECT_NEAR(static_cast<double>(largest), 0.998287, 1e-6);
  }
}

TEST_P(OverGStoredRow, StopbandAtLeastRsDown)
{
  const std::uint32_t N = GetParam();
  const OverGRow& row = kOverGSets[N - 2];
  // The stopband may rise at most 0.05 dB above -Rs, for example to -79.95 dB for an 80 dB row.
  const long double limit = -static_cast<long double>(TargetsFor(N).rsDb) + 0.05L;
  // Fine steps over the stopband ripples near the host's Nyquist frequency,
  // coarser ones up to the oversampled Nyquist frequency (N host Nyquist).
  long double worst = -1000, worstAt = 0;
  // The scan starts at 1.21 host Nyquist, just above the 29/24 ≈ 1.2083 limit; for N = 64 it takes
  // about 27900 fine steps below 4 and 60000 coarse steps above.
  for (long double f = 1.21L; f <= N; f += f < 4.0L ? 1e-4L : 1e-3L) {
    const long double db = ResponseDb(row, N, f);
    if (db > worst) {
      worst = db;
      worstAt = f;
    }
  }
  EXPECT_LE(worst, limit) << "at " << static_cast<double>(worstAt) << " host Nyquist";
  // The end point just below N host Nyquist is the oversampled Nyquist frequency, which the loop's
  // steps may not land on.
  EXPECT_LE(ResponseDb(row, N, static_cast<long double>(N) - 1e-9L), limit);
}

INSTANTIATE_TEST_SUITE_P(EveryFactor, OverGStoredRow, ::testing::Range(2u, 65u));

}  // namespace
