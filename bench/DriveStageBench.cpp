// Cost of one channel's drive stage per input sample, and of both channels'
// drive stages per stereo frame.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/TDSG.h"

namespace {

constexpr int kBlock = 1024;
constexpr double kRate = 44100.0;

void BM_TDSGRun(benchmark::State& state)
{
  const auto factor = static_cast<std::uint32_t>(state.range(0));
  std::vector<double> input(kBlock);
  for (int n = 0; n < kBlock; ++n)
    input[n] = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * n / kRate);

  TDSG stage;
  stage.Setup(factor, 1251.0, kRate);
  for (auto _ : state) {
    for (double x : input) benchmark::DoNotOptimize(stage.Run(x));
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  // Time per input sample (shown with its SI prefix, n for nanoseconds).
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_TDSGRun)->Arg(1)->Arg(16)->Arg(32)->Arg(64);

}  // namespace

namespace {

// Cost of both channels' drive stages per stereo frame: TDSG::RunStereo
// against the two channels run one after the other with TDSG::Run.
void StereoFrames(benchmark::State& state, bool stereo)
{
  const auto factor = static_cast<std::uint32_t>(state.range(0));
  std::vector<double> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  for (int n = 0; n < kBlock; ++n) {
    inL[n] = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * n / kRate);
    inR[n] = 0.5 * std::sin(2.0 * std::numbers::pi * 1500.0 * n / kRate);
  }
  TDSG left, right;
  left.Setup(factor, 1251.0, kRate);
  right.Setup(factor, 1251.0, kRate);
  for (auto _ : state) {
    if (stereo) {
      TDSG::RunStereo(left, right, inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
    } else {
      for (int n = 0; n < kBlock; ++n) {
        outL[n] = left.Run(inL[n]);
        outR[n] = right.Run(inR[n]);
      }
    }
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
  }
  state.counters["per_frame"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RunStereo(benchmark::State& state) { StereoFrames(state, true); }
void BM_RunEachChannel(benchmark::State& state) { StereoFrames(state, false); }

BENCHMARK(BM_RunStereo)->Arg(4)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_RunEachChannel)->Arg(4)->Arg(16)->Arg(32)->Arg(64);

}  // namespace
