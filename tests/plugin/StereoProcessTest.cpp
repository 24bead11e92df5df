// Block processing steps both drive stages side by side. Whatever the factor,
// the gates and POWER, every output and every record must come out bit for
// bit as when each channel's chain runs one frame at a time through the
// single-channel drive stage, the left chain before the right one.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

// One channel's chain with the single-channel drive stage, non-finite input
// entering as 0.
double ChainAlone(Biquad& preShelf, Biquad& hiCut, Biquad& loCut, TDSG& drive, OnePole& bass, Biquad& mid,
                  Biquad& treble, double volume, double x)
{
  if (!std::isfinite(x)) x = 0.0;
  const double s = drive.Run(loCut.Process(hiCut.Process(preShelf.Process(x))));
  const double lp = bass.Process(s);
  return treble.Process(mid.Process(s - lp)) * volume;
}

// A block the way it runs frame by frame: the gates and the set-up at its
// start, then per frame the gate decisions, the left chain, the right chain.
void ReferenceBlock(Brindlemoor& p, const std::vector<double>& inL, const std::vector<double>& inR,
                    std::vector<double>& outL, std::vector<double>& outR)
{
  const int n = static_cast<int>(inL.size());
  outL.assign(inL.size(), 0.0);
  outR.assign(inR.size(), 0.0);
  p.UpdateGate(Brindlemoor::Channel::Left, inL.data(), n);
  p.UpdateGate(Brindlemoor::Channel::Right, inR.data(), n);
  p.SetupDriveStages();
  for (int i = 0; i < n; ++i) {
    double yL = inL[i];
    double yR = inR[i];
    if (p.power) {
      if (p.GateOpen(Brindlemoor::Channel::Left)) {
        yL = ChainAlone(*p.preShelfL, *p.hiCutL, *p.loCutL, *p.tdsgL, *p.bassL, *p.midL, *p.trebleL, p.volume, yL);
        ++p.countL;
      }
      if (p.GateOpen(Brindlemoor::Channel::Right)) {
        yR = ChainAlone(*p.preShelfR, *p.hiCutR, *p.loCutR, *p.tdsgR, *p.bassR, *p.midR, *p.trebleR, p.volume, yR);
        ++p.countR;
      }
    }
    outL[i] = yL;
    outR[i] = yR;
  }
}

// Every value that block processing writes, bit for bit: the chains' states
// and the gates.
::testing::AssertionResult SameInstanceState(const Brindlemoor& a, const Brindlemoor& b)
{
  ::testing::AssertionResult chains = ChainState(a).Matches(ChainState(b));
  if (!chains) return chains;
  if (a.countL != b.countL || a.countR != b.countR || a.activeL != b.activeL || a.activeR != b.activeR)
    return ::testing::AssertionFailure() << "gate";
  return ::testing::AssertionSuccess();
}

// Random samples with signed zeros, subnormals, NaN and the infinities mixed
// in, scaled by level; a level below 1e-8 / 4 makes the block silent.
std::vector<double> Noise(std::mt19937_64& gen, int n, double level, bool specials)
{
  std::uniform_real_distribution<double> sample(-1.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 99);
  constexpr double kOdd[] = {0.0, -0.0, 4.9e-324, -2.2250738585072014e-308, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  std::vector<double> v(n);
  for (double& x : v) {
    const int p = pick(gen);
    x = specials && p < static_cast<int>(std::size(kOdd)) ? kOdd[p] : level * sample(gen);
  }
  return v;
}

// One block for each channel: its level (0.5 sounds, 1e-9 is silent), whether
// it carries special values, and the block's length.
struct Block {
  int frames;
  double levelL, levelR;
  bool specials;
  bool power;
};

// Sounding, then each gate in turn closing in the middle of a block (2 ms
// hold), both closed, both reopening, POWER off and on, odd lengths.
constexpr Block kBlocks[] = {
    {512, 0.5, 0.5, false, true},  {100, 0.5, 1e-9, false, true}, {300, 0.5, 1e-9, false, true},
    {65, 1e-9, 0.5, true, true},   {700, 1e-9, 0.5, false, true}, {64, 1e-9, 1e-9, false, true},
    {1, 0.5, 0.5, false, true},    {63, 0.5, 0.5, true, true},    {128, 0.5, 0.5, false, false},
    {0, 0.5, 0.5, false, true},    {200, 0.3, 0.7, false, true},
};

// Sample rate and QUALITY value (0..10) that give factor N.
struct Setting {
  double rate;
  double quality;
};

Setting SettingFor(std::uint32_t N)
{
  const double bottom = N <= 16 ? 4.0 : N <= 32 ? 8.0 : 16.0;
  const double range = N <= 16 ? 12.0 : N <= 32 ? 24.0 : 48.0;
  const double rate = N <= 16 ? 192000.0 : N <= 32 ? 96000.0 : 44100.0;
  return {rate, std::fmin(10.0, 10.0 * ((N - bottom) + 0.5) / range)};
}

class StereoProcess : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(StereoProcess, GivesEachChannelsFrameByFrameChainBitForBit)
{
  const std::uint32_t factor = GetParam();
  const Setting setting = SettingFor(factor);
  PlugPtr stereo = MakeBrindlemoor();
  PlugPtr single = MakeBrindlemoor();
  for (Brindlemoor* p : {stereo.get(), single.get()}) {
    SetRate(*p, setting.rate);
    ChangeParam(*p, Brindlemoor::kQuality, setting.quality);
    ChangeParam(*p, Brindlemoor::kDrive, 8.0);
    ChangeParam(*p, Brindlemoor::kVolume, 9.0);
  }
  std::mt19937_64 gen(factor);
  for (const Block& b : kBlocks) {
    SCOPED_TRACE("block of " + std::to_string(b.frames) + " frames");
    const std::vector<double> inL = Noise(gen, b.frames, b.levelL, b.specials);
    const std::vector<double> inR = Noise(gen, b.frames, b.levelR, b.specials);
    for (Brindlemoor* p : {stereo.get(), single.get()}) ChangeParam(*p, Brindlemoor::kPower, b.power ? 1.0 : 0.0);
    std::vector<double> outL, outR, refL, refR;
    RunBlock(*stereo, inL, inR, outL, outR);
    ReferenceBlock(*single, inL, inR, refL, refR);
    ASSERT_EQ(stereo->N, factor);
    for (int i = 0; i < b.frames; ++i) {
      ASSERT_TRUE(SameBits(outL[i], refL[i])) << "left, frame " << i << ": " << Bits(outL[i]) << " vs " << Bits(refL[i]);
      ASSERT_TRUE(SameBits(outR[i], refR[i])) << "right, frame " << i << ": " << Bits(outR[i]) << " vs " << Bits(refR[i]);
    }
    ASSERT_TRUE(SameInstanceState(*stereo, *single));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFactor, StereoProcess, ::testing::Range(4u, 65u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                           return "N" + std::to_string(info.param);
                         });

}  // namespace
