// The oversampling factor: QUALITY within the band of the sample rate, the
// band's top while rendering offline; the gate's hold length per rate.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

struct FactorRow {
  double rate;
  double qualityValue;  // the parameter's value, 0 to 10
  bool offline;
  unsigned expected;
};

// Names a failing row by rate, QUALITY and offline state.
void PrintTo(const FactorRow& row, std::ostream* os) { *os << row.rate << " Hz, QUALITY " << row.qualityValue << (row.offline ? ", offline" : ""); }

// Below 65000 Hz the factor spans 16 to 64, from 65000 Hz to just under 130000 Hz it spans 8 to
// 32, and from 130000 Hz up it spans 4 to 16. QUALITY 0 gives the bottom of the band and 10 its
// top. For example, 44100 Hz at QUALITY 5 expects 40, midway between 16 and 64.
const FactorRow kFactorRows[] = {
    {44100, 0, false, 16},    {44100, 0.2, false, 16},  {44100, 0.3, false, 17},  {44100, 1, false, 20},
    {44100, 2, false, 25},    {44100, 2.5, false, 28},  {44100, 5, false, 40},    {44100, 7.5, false, 52},
    {44100, 9.9, false, 63},  {44100, 10, false, 64},   {96000, 0, false, 8},     {96000, 0.3, false, 8},
    {96000, 0.4, false, 8},   {96000, 0.5, false, 9},   {96000, 1, false, 10},    {96000, 2, false, 12},
    {96000, 2.5, false, 14},  {96000, 5, false, 20},    {96000, 7.5, false, 26},  {96000, 9.9, false, 31},
    {96000, 10, false, 32},   {192000, 0, false, 4},    {192000, 0.8, false, 4},  {192000, 0.9, false, 5},
    {192000, 1, false, 5},    {192000, 2, false, 6},    {192000, 2.5, false, 7},  {192000, 5, false, 10},
    {192000, 7.5, false, 13}, {192000, 9.9, false, 15}, {192000, 10, false, 16},
    // Band edges: both tests strict.
    {64999, 0, false, 16},    {65000, 0, false, 8},     {129999, 0, false, 8},    {130000, 0, false, 4},
    {65000, 10, false, 32},   {130000, 10, false, 16},  {8000, 10, false, 64},    {384000, 0, false, 4},
    // Offline: the band's top whatever QUALITY is.
    {44100, 0, true, 64},     {44100, 5, true, 64},     {96000, 0, true, 32},     {192000, 0, true, 16},
};

class FactorChoice : public ::testing::TestWithParam<FactorRow> {};

TEST_P(FactorChoice, FollowsQualityBandAndOfflineState)
{
  const FactorRow& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  // The offline flag and the rate are set before QUALITY changes, and N is read back only after
  // that change.
  SetOffline(*plug, row.offline);
  SetRate(*plug, row.rate);
  ChangeParam(*plug, Brindlemoor::kQuality, row.qualityValue);
  // The instance's N and both drive stages' N must agree.
  EXPECT_EQ(plug->N, row.expected);
  EXPECT_EQ(plug->tdsgL->N, row.expected);
  EXPECT_EQ(plug->tdsgR->N, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rates, FactorChoice, ::testing::ValuesIn(kFactorRows), [](const auto& info) {
  const FactorRow& r = info.param;
  // QUALITY times ten, truncated, keeps the name free of a decimal point: 2.5 becomes "Q25" and
  // 9.9 becomes "Q99". Together with the rate and the offline suffix, every row gets a distinct
  // name.
  std::string q = std::to_string(static_cast<int>(r.qualityValue * 10));
  return std::to_string(static_cast<int>(r.rate)) + "Hz_Q" + q + (r.offline ? "_offline" : "");
});

TEST(FactorChoice, OfflineStateReachesTheNextBlockWithoutResetOrParameter)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  const std::vector<double> in = Tone(16, 0.2, 0.01);
  RunBlock(*plug, in, in, outL, outR);
  EXPECT_EQ(plug->N, 16u);
  SetOffline(*plug, true);
  // Setting the offline flag alone leaves N unchanged. The next block applies it, and clearing the
  // flag returns N to QUALITY's factor of 16 at the following block.
  EXPECT_EQ(plug->N, 16u);
  RunBlock(*plug, in, in, outL, outR);
  EXPECT_EQ(plug->N, 64u);
  EXPECT_EQ(plug->tdsgL->N, 64u);
  SetOffline(*plug, false);
  RunBlock(*plug, in, in, outL, outR);
  EXPECT_EQ(plug->tdsgR->N, 16u);
}

struct HoldRow {
  double rate;
  unsigned holdSamples;
};

void PrintTo(const HoldRow& row, std::ostream* os) { *os << row.rate << " Hz"; }

class HoldLength : public ::testing::TestWithParam<HoldRow> {};

// For example, 0.002 s at 44100 Hz is 88.2 frames, rounded up to 89. Rates where the product is
// whole, such as 48000 Hz giving 96, keep it as it is.
TEST_P(HoldLength, IsTwoMillisecondsRoundedUp)
{
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, GetParam().rate);
  // The rate change must also reach sampleRate.
  EXPECT_EQ(plug->sampleRate, GetParam().rate);
  EXPECT_EQ(plug->holdSamples, GetParam().holdSamples);
}

INSTANTIATE_TEST_SUITE_P(Rates, HoldLength,
                         ::testing::Values(HoldRow{8000, 16}, HoldRow{11025, 23}, HoldRow{16000, 32},
                                           HoldRow{22050, 45}, HoldRow{32000, 64}, HoldRow{44100, 89},
                                           HoldRow{48000, 96}, HoldRow{88200, 177}, HoldRow{96000, 192},
                                           HoldRow{176400, 353}, HoldRow{192000, 384}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.rate)); });

}  // namespace
