/*
 * Checks how OverG::Set loads its a and b coefficients from kOverGSets, comparing them through
 * Coefficients in table layout.
 */
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/OverG.h"
#include "dsp/OverGSets.h"

namespace {

// Packs a into entries 0 to 6 and b into entries 7 to 10, the layout of a kOverGSets row.
OverGRow Coefficients(const OverG& f)
{
  OverGRow row;
  for (int i = 0; i < 7; ++i) row[i] = f.a[i];
  for (int i = 0; i < 4; ++i) row[7 + i] = f.b[i];
  return row;
}

class OverGSetOutsideRange : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(OverGSetOutsideRange, LoadsTheDefaultRow)
{
  OverG f;
  // Loading factor 5 first means the check sees an actual load of the factor-16 row rather than
  // values left from creation.
  f.Set(5);
  f.Set(GetParam());
  EXPECT_EQ(Coefficients(f), kOverGSets[16 - 2]);
}

INSTANTIATE_TEST_SUITE_P(Factors, OverGSetOutsideRange,
                         ::testing::Values(0u, 1u, 16u, 65u, 1000u, 2147483648u, 4294967295u));

TEST(OverGSets, EachFactorLoadsItsOwnRowAndAllRowsDiffer)
{
  std::set<OverGRow> seen;
  for (std::uint32_t N = 2; N <= 64; ++N) {
    OverG f;
    f.Set(N);
    EXPECT_EQ(Coefficients(f), kOverGSets[N - 2]) << "N = " << N;
    seen.insert(Coefficients(f));
  }
  // There are 63 distinct rows for the 63 factors 2 to 64, so no two factors share coefficients.
  EXPECT_EQ(seen.size(), 63u);
}

TEST(OverGSets, LoadingTheDefaultIntoANewRecordChangesNothing)
{
  OverG f;
  const OverGRow created = Coefficients(f);
  f.Set(16);
  // A new record already holds the factor-16 row, so Set(16), even twice, leaves it unchanged.
  EXPECT_EQ(Coefficients(f), created);
  f.Set(16);
  EXPECT_EQ(Coefficients(f), created);
}

}  // namespace
