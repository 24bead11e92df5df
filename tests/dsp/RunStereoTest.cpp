#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/TDSG.h"
#include "tests/support/SameBits.h"

// TDSG::RunStereo against the single-channel run: a pair of records run side
// by side must give, bit for bit, the outputs and the states that two twin
// records give when each is run one sample at a time with TDSG::Run.
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every value that a run writes: both rings and positions, dc's state and the
// output low-pass's state, compared bit for bit.
::testing::AssertionResult SameRunState(const TDSG& a, const TDSG& b)
{
  const auto ring = [](const char* name, const double* x, const double* y) -> std::string {
    for (int i = 0; i < 8; ++i)
      if (!SameBits(x[i], y[i])) return std::string(name) + "[" + std::to_string(i) + "] " + Bits(x[i]) + " vs " + Bits(y[i]);
    return {};
  };
  for (const auto& [name, x, y] :
       {std::tuple{"up.xHist", a.up->xHist, b.up->xHist}, std::tuple{"up.yHist", a.up->yHist, b.up->yHist},
        std::tuple{"down.xHist", a.down->xHist, b.down->xHist}, std::tuple{"down.yHist", a.down->yHist, b.down->yHist}}) {
    const std::string diff = ring(name, x, y);
    if (!diff.empty()) return ::testing::AssertionFailure() << diff;
  }
  if (a.up->pos != b.up->pos || a.down->pos != b.down->pos)
    return ::testing::AssertionFailure() << "ring positions " << a.up->pos << "/" << a.down->pos << " vs "
                                         << b.up->pos << "/" << b.down->pos;
  if (!SameBits(a.dc->y1, b.dc->y1))
    return ::testing::AssertionFailure() << "dc.y1 " << Bits(a.dc->y1) << " vs " << Bits(b.dc->y1);
  for (int i = 0; i < 3; ++i) {
    const OutSection& x = (*a.outState)[i];
    const OutSection& y = (*b.outState)[i];
    if (!SameBits(x.w0, y.w0) || !SameBits(x.w1, y.w1) || !SameBits(x.w2, y.w2) || !SameBits(x.spare, y.spare))
      return ::testing::AssertionFailure() << "outState section " << i;
  }
  return ::testing::AssertionSuccess();
}

// What a channel's input holds besides its random samples.
enum class Special { None, NaN, NegInf, PosInf };

const char* Name(Special s)
{
  switch (s) {
  case Special::None: return "Finite";
  case Special::NaN: return "NaN";
  case Special::NegInf: return "NegInf";
  case Special::PosInf: return "PosInf";
  }
  return "?";
}

// Random samples between -4 and 4, with signed zeros, subnormals, the
// smallest normals and huge finite values mixed in; special values (if any)
// at two places, at the start and further on.
std::vector<double> Input(std::uint64_t seed, int frames, Special special, int specialAt)
{
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> level(-4.0, 4.0);
  std::uniform_int_distribution<int> pick(0, 39);
  constexpr double kOdd[] = {0.0,   -0.0,   4.9e-324, -4.9e-324, 2.2250738585072014e-308, -1e-310,
                             1e-300, 1e120, -1e120,  3.375,     -0.7142857142857143};
  std::vector<double> x(frames);
  for (double& v : x) {
    const int p = pick(gen);
    v = p < static_cast<int>(std::size(kOdd)) ? kOdd[p] : level(gen) * (p % 3 == 0 ? 1e-3 : 1.0);
  }
  const double value = special == Special::NaN ? kNaN : special == Special::NegInf ? -kInf : kInf;
  if (special != Special::None) {
    x[specialAt] = value;
    x[specialAt + frames / 3] = value;
  }
  return x;
}

struct Twins {
  TDSG stereoL, stereoR;  // run with RunStereo
  TDSG singleL, singleR;  // run with Run, one sample at a time

  // The two channels with different drives and rates, so that a swapped lane
  // shows.
  void Setup(std::uint32_t factorL, std::uint32_t factorR)
  {
    stereoL.Setup(factorL, 1251.0, 44100.0);
    singleL.Setup(factorL, 1251.0, 44100.0);
    stereoR.Setup(factorR, 37.0, 48000.0);
    singleR.Setup(factorR, 37.0, 48000.0);
  }

  // Runs frames [begin, end) both ways and checks every output and, at the
  // end, both states.
  void RunAndCompare(const std::vector<double>& inL, const std::vector<double>& inR, int begin, int end)
  {
    const int n = end - begin;
    std::vector<double> outL(n), outR(n);
    TDSG::RunStereo(stereoL, stereoR, inL.data() + begin, inR.data() + begin, outL.data(), outR.data(), n);
    for (int f = 0; f < n; ++f) {
      const double yL = singleL.Run(inL[begin + f]);
      const double yR = singleR.Run(inR[begin + f]);
      ASSERT_TRUE(SameBits(outL[f], yL)) << "left, frame " << begin + f << ": " << Bits(outL[f]) << " vs " << Bits(yL);
      ASSERT_TRUE(SameBits(outR[f], yR)) << "right, frame " << begin + f << ": " << Bits(outR[f]) << " vs " << Bits(yR);
    }
    ASSERT_TRUE(SameRunState(stereoL, singleL)) << "left after frame " << end;
    ASSERT_TRUE(SameRunState(stereoR, singleR)) << "right after frame " << end;
  }
};

// Blocks of changing length, with the set-up at every block start that the
// plug-in applies.
void RunInBlocks(Twins& t, std::uint32_t factor, const std::vector<double>& inL, const std::vector<double>& inR)
{
  constexpr int kLengths[] = {1, 7, 64, 2, 33, 100, 5};
  int begin = 0;
  for (int b = 0; begin < static_cast<int>(inL.size()); ++b) {
    const int end = std::min<int>(begin + kLengths[b % std::size(kLengths)], static_cast<int>(inL.size()));
    t.Setup(factor, factor);
    t.RunAndCompare(inL, inR, begin, end);
    if (::testing::Test::HasFatalFailure()) return;
    begin = end;
  }
}

using StereoCase = std::tuple<std::uint32_t, Special>;

class RunStereoFactor : public ::testing::TestWithParam<StereoCase> {};

TEST_P(RunStereoFactor, GivesTheSingleRunsOutputsAndStatesBitForBit)
{
  const auto [factor, special] = GetParam();
  constexpr int kFrames = 420;
  // The left channel meets its special value early, the right one later.
  const std::vector<double> inL = Input(factor * 2 + 1, kFrames, special, 20);
  const std::vector<double> inR = Input(factor * 2 + 2, kFrames, special, 90);
  Twins t;
  RunInBlocks(t, factor, inL, inR);
}

INSTANTIATE_TEST_SUITE_P(EveryFactor, RunStereoFactor,
                         ::testing::Combine(::testing::Values(0u, 65u, 4294967295u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u,
                                                              10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u,
                                                              21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 31u,
                                                              32u, 33u, 34u, 35u, 36u, 37u, 38u, 39u, 40u, 41u, 42u,
                                                              43u, 44u, 45u, 46u, 47u, 48u, 49u, 50u, 51u, 52u, 53u,
                                                              54u, 55u, 56u, 57u, 58u, 59u, 60u, 61u, 62u, 63u, 64u),
                                            ::testing::Values(Special::None, Special::NaN, Special::NegInf,
                                                              Special::PosInf)),
                         [](const ::testing::TestParamInfo<StereoCase>& info) {
                           return "Factor" + std::to_string(std::get<0>(info.param)) + "_" +
                                  Name(std::get<1>(info.param));
                         });

// The two channels' rings need not stand at the same position: one channel
// may have run alone (its gate open, the other's closed) for a while.
TEST(RunStereo, ChannelsWhoseRingPositionsDifferMatchTheSingleRuns)
{
  for (const std::uint32_t factor : {3u, 5u, 12u, 17u, 63u}) {
    SCOPED_TRACE(factor);
    const std::vector<double> inL = Input(11, 300, Special::None, 0);
    const std::vector<double> inR = Input(12, 300, Special::None, 0);
    Twins t;
    t.Setup(factor, factor);
    // Three frames of the left channel alone, both ways.
    for (int f = 0; f < 3; ++f) {
      t.stereoL.Run(inL[f]);
      t.singleL.Run(inL[f]);
    }
    ASSERT_NE(t.stereoL.up->pos, t.stereoR.up->pos);
    t.RunAndCompare(inL, inR, 3, 300);
  }
}

// Two records at different factors cannot share their sub-steps; each still
// gets its own run's result.
TEST(RunStereo, ChannelsAtDifferentFactorsMatchTheSingleRuns)
{
  const std::vector<double> inL = Input(21, 200, Special::None, 0);
  const std::vector<double> inR = Input(22, 200, Special::None, 0);
  Twins t;
  t.Setup(16, 64);
  t.RunAndCompare(inL, inR, 0, 200);
}

// An output buffer may be either input buffer, also crosswise, in every form
// of the run: each channel alone (factor 1), written out (3) and the loop (16).
TEST(RunStereo, OutputsMayBeTheInputBuffers)
{
  const std::vector<double> inL = Input(31, 150, Special::None, 0);
  const std::vector<double> inR = Input(32, 150, Special::None, 0);
  for (const std::uint32_t factor : {1u, 3u, 16u}) {
    SCOPED_TRACE(factor);
    const auto setup = [factor](TDSG& l, TDSG& r) {
      l.Setup(factor, 1251.0, 44100.0);
      r.Setup(factor, 1251.0, 44100.0);
    };
    TDSG sepL, sepR;
    setup(sepL, sepR);
    std::vector<double> outL(150), outR(150);
    TDSG::RunStereo(sepL, sepR, inL.data(), inR.data(), outL.data(), outR.data(), 150);

    for (const bool crosswise : {false, true}) {
      // Crosswise, left's output goes to the right input's buffer and the
      // other way round.
      TDSG l, r;
      setup(l, r);
      std::vector<double> bufL = inL, bufR = inR;
      std::vector<double>& toL = crosswise ? bufR : bufL;
      std::vector<double>& toR = crosswise ? bufL : bufR;
      TDSG::RunStereo(l, r, bufL.data(), bufR.data(), toL.data(), toR.data(), 150);
      EXPECT_EQ(toL, outL) << (crosswise ? "crosswise" : "in place");
      EXPECT_EQ(toR, outR) << (crosswise ? "crosswise" : "in place");
    }
  }
}

}  // namespace
