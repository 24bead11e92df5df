// Cost of one channel's drive stage per input sample.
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
