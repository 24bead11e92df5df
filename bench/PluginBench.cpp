// Stereo blocks through the whole plug-in chain at 44100 Hz, blocks of 512,
// reported as times faster than real time, side by side with the floor kernel
// (bench/FloorKernel.h) on blocks of the same length; at the end the ratio of
// the two is printed for each factor.
//
//   bench_plugin --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// gives the medians and their ratio.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/FloorKernel.h"
#include "dsp/OverG.h"
#include "platform/audiounit/AUTypes.h"
#include "platform/audiounit/ComponentCall.h"
#include "plugin/Brindlemoor.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr int kBlocks = 172;  // two seconds, played in a loop

// Host's offline-render property, through the component dispatcher.
bool SetOffline(IPlugAU* plug, bool offline)
{
  std::uint32_t value = offline ? 1 : 0;
  ComponentParameters params =
      MakeComponentParameters(kAudioUnitSetPropertySelect, kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global,
                              AudioUnitElement{0}, &value, static_cast<std::uint32_t>(sizeof value));
  return IPlugAU::IPlugAUEntry(&params, plug) == noErr;
}

// A two-tone input, one tone per channel.
void TwoTones(std::vector<double>& inL, std::vector<double>& inR)
{
  inL.resize(kBlock * kBlocks);
  inR.resize(kBlock * kBlocks);
  for (std::size_t n = 0; n < inL.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    inL[n] = 0.4 * std::sin(2.0 * std::numbers::pi * 220.0 * t);
    inR[n] = 0.4 * std::sin(2.0 * std::numbers::pi * 330.0 * t);
  }
}

void SetCounters(benchmark::State& state, double factor)
{
  state.counters["N"] = factor;
  // Seconds of audio per second of processing (shown as a rate, "/s").
  state.counters["x_realtime"] = benchmark::Counter(kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

// Argument N: 16 renders in real time with QUALITY 0, 64 renders offline.
void BM_StereoBlocks(benchmark::State& state)
{
  const auto factor = static_cast<std::uint32_t>(state.range(0));
  std::unique_ptr<IPlugAU> base(MakePlug());
  auto* plug = static_cast<Brindlemoor*>(base.get());
  plug->SetSampleRate(kRate);
  plug->Reset();
  plug->OnParamReset();
  if (!SetOffline(plug, factor == 64)) {
    state.SkipWithError("offline-render property refused");
    return;
  }

  std::vector<double> inL, inR, outL(kBlock), outR(kBlock);
  TwoTones(inL, inR);
  double* out[2] = {outL.data(), outR.data()};
  int block = 0;
  for (auto _ : state) {
    double* in[2] = {inL.data() + block * kBlock, inR.data() + block * kBlock};
    plug->ProcessDoubleReplacing(in, out, kBlock);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    block = block + 1 == kBlocks ? 0 : block + 1;
  }
  if (plug->N != factor) {
    state.SkipWithError("the plug-in ran at another factor");
    return;
  }
  SetCounters(state, factor);
}

template <unsigned n>
void RunFloor(benchmark::State& state)
{
  OverG filter;
  filter.Set(n);
  double a[7];
  for (int i = 0; i < 7; ++i) a[i] = filter.a[i];
  const double s = kAntiDenormal + kAntiDenormal;
  const double stuffed = (((s * filter.b[0] + s * filter.b[1]) + s * filter.b[2]) + s * filter.b[3]);
  std::vector<double> inL, inR, outL(kBlock), outR(kBlock);
  TwoTones(inL, inR);
  for (double& x : inL) x = (n * x) * filter.b[0];
  for (double& x : inR) x = (n * x) * filter.b[0];
  floorkernel::Chain left, right;
  int block = 0;
  for (auto _ : state) {
    floorkernel::Run<n>(a, stuffed, left, right, inL.data() + block * kBlock, inR.data() + block * kBlock,
                        outL.data(), outR.data(), kBlock);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    block = block + 1 == kBlocks ? 0 : block + 1;
  }
  SetCounters(state, n);
}

// Argument N: the floor kernel at factor 16 or 64.
void BM_FloorKernel(benchmark::State& state)
{
  if (state.range(0) == 16)
    RunFloor<16>(state);
  else
    RunFloor<64>(state);
}

BENCHMARK(BM_FloorKernel)->ArgName("N")->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StereoBlocks)->ArgName("N")->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The console report, remembering each benchmark's CPU time per block: the
// median when the runs are repeated, otherwise the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        const std::string key = run.run_name.function_name + "/" + run.run_name.args;
        if (median || !medians_.count(key)) times_[key] = run.GetAdjustedCPUTime();
        if (median) medians_[key] = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const
  {
    std::printf("\nStereo blocks against the floor kernel (CPU time per block of %d frames%s):\n", kBlock,
                medians_.empty() ? "" : ", medians");
    for (const char* factor : {"16", "64"}) {
      const auto stereo = times_.find(std::string("BM_StereoBlocks/N:") + factor);
      const auto floor = times_.find(std::string("BM_FloorKernel/N:") + factor);
      if (stereo == times_.end() || floor == times_.end()) continue;
      std::printf("  N=%s: stereo blocks %.1f us, floor %.1f us, ratio %.2f\n", factor, stereo->second,
                  floor->second, stereo->second / floor->second);
    }
  }

private:
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
