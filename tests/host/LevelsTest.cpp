/*
 * Checks the level meter and the dBFS helpers. LevelMeter gathers samples across Add calls into a
 * peak, an RMS and a count. ToDbfs turns a linear level into 20·log10 decibels, and FormatDbfs
 * prints that with a sign and two decimals.
 */
#include "host/Levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Levels, PeakAndRmsOfAFullScaleSquareWave) {
  const std::vector<float> x = {1.0f, -1.0f, 1.0f, -1.0f};
  bmhost::LevelMeter m;
  m.Add(x.data(), x.size());
  // Every sample has magnitude 1, so the peak is 1 and the mean square is 4/4, which gives an RMS
  // of exactly 1.
  EXPECT_EQ(m.Peak(), 1.0);
  EXPECT_EQ(m.Rms(), 1.0);
  EXPECT_EQ(m.Count(), 4);
}

TEST(Levels, AccumulatesAcrossCalls) {
  const std::vector<float> a = {0.5f, -0.25f};
  const std::vector<float> b = {0.0f, -0.75f};
  bmhost::LevelMeter m;
  m.Add(a.data(), a.size());
  m.Add(b.data(), b.size());
  // The peak is the largest magnitude over both calls, |-0.75|, not the largest signed value.
  EXPECT_EQ(m.Peak(), 0.75);
  // sqrt((0.25 + 0.0625 + 0 + 0.5625) / 4) = sqrt(0.21875)
  EXPECT_EQ(m.Rms(), std::sqrt(0.21875));
}

TEST(Levels, EmptyMeterReadsZero) {
  bmhost::LevelMeter m;
  // A meter with no samples must read zero rather than divide by a zero count.
  EXPECT_EQ(m.Peak(), 0.0);
  EXPECT_EQ(m.Rms(), 0.0);
}

struct DbfsCase {
  double linear;
  const char* text;
};
void PrintTo(const DbfsCase& c, std::ostream* os) { *os << "linear " << c.linear; }

class DbfsText : public ::testing::TestWithParam<DbfsCase> {};

TEST_P(DbfsText, FormatsTwoDecimalsWithSign) {
  EXPECT_EQ(bmhost::FormatDbfs(GetParam().linear), GetParam().text);
}

// 0.5 gives 20·log10(0.5) ≈ -6.0206, shown as -6.02; zero prints -inf.
INSTANTIATE_TEST_SUITE_P(Levels, DbfsText,
                         ::testing::Values(DbfsCase{1.0, "+0.00 dBFS"}, DbfsCase{0.5, "-6.02 dBFS"},
                                           DbfsCase{0.1, "-20.00 dBFS"}, DbfsCase{2.0, "+6.02 dBFS"},
                                           DbfsCase{1.0 / std::sqrt(2.0), "-3.01 dBFS"},
                                           DbfsCase{0.0, "-inf dBFS"}));

TEST(Levels, ToDbfsIsTwentyLogTen) {
  EXPECT_EQ(bmhost::ToDbfs(10.0), 20.0);
  EXPECT_EQ(bmhost::ToDbfs(0.001), -60.0);
  EXPECT_TRUE(std::isinf(bmhost::ToDbfs(0.0)));
}

}  // namespace
