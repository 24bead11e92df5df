/*
 * Checks the oversampling factor N chosen from a sample rate, a QUALITY value and an offline flag.
 * The rate picks one of three bands, each with a base and a slope that QUALITY scales. An offline
 * render ignores QUALITY and takes the top of its band.
 */
#include "host/OversamplingFactor.h"

#include <gtest/gtest.h>

namespace {

// Each case is one rate, QUALITY and offline choice, with the N it must give.
struct FactorCase {
  double rate;      // Hz
  double quality;   // QUALITY value, 0 to 10
  bool offline;
  unsigned factor;  // expected N
};
void PrintTo(const FactorCase& c, std::ostream* os) {
  *os << c.rate << " Hz, QUALITY " << c.quality << (c.offline ? ", offline" : "");
}

class FactorFromQuality : public ::testing::TestWithParam<FactorCase> {};

TEST_P(FactorFromQuality, FollowsTheBandOfTheRate) {
  const FactorCase& c = GetParam();
  EXPECT_EQ(bmhost::OversamplingFactor(c.rate, c.quality, c.offline), c.factor)
      << "rate " << c.rate << " QUALITY " << c.quality << (c.offline ? " offline" : "");
}

// In the band comments q is QUALITY over 10. For example, 44100 Hz at QUALITY 0.3 gives floor(48 ×
// 0.03) = 1, so N = 17, and QUALITY 10 gives 16 + 48 = 64. The cases at 64999, 65000, 129999 and
// 130000 pin each band's edges, and the offline tops are 16 + 48, 8 + 24 and 4 + 12.
INSTANTIATE_TEST_SUITE_P(
    Bands, FactorFromQuality,
    ::testing::Values(
        // Band 1, below 65000 Hz: 16 + floor(48 q).
        FactorCase{44100, 0, false, 16}, FactorCase{44100, 0.2, false, 16}, FactorCase{44100, 0.3, false, 17},
        FactorCase{44100, 1, false, 20}, FactorCase{44100, 2, false, 25}, FactorCase{44100, 2.5, false, 28},
        FactorCase{44100, 5, false, 40}, FactorCase{44100, 7.5, false, 52}, FactorCase{44100, 9.9, false, 63},
        FactorCase{44100, 10, false, 64}, FactorCase{64999, 0, false, 16},
        // Band 2, 65000 Hz to below 130000 Hz: 8 + floor(24 q).
        FactorCase{65000, 0, false, 8}, FactorCase{96000, 0.4, false, 8}, FactorCase{96000, 0.5, false, 9},
        FactorCase{96000, 5, false, 20}, FactorCase{96000, 9.9, false, 31}, FactorCase{96000, 10, false, 32},
        FactorCase{129999, 10, false, 32},
        // Band 3, from 130000 Hz: 4 + floor(12 q).
        FactorCase{130000, 0, false, 4}, FactorCase{192000, 0.8, false, 4}, FactorCase{192000, 0.9, false, 5},
        FactorCase{192000, 7.5, false, 13}, FactorCase{192000, 10, false, 16},
        // Offline: the top of the band whatever QUALITY is.
        FactorCase{44100, 0, true, 64}, FactorCase{96000, 0, true, 32}, FactorCase{192000, 0, true, 16},
        FactorCase{48000, 5, true, 64}));

}  // namespace
