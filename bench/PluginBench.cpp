// Stereo blocks through the whole plug-in chain at 44100 Hz, blocks of 512,
// reported as times faster than real time.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/audiounit/AUTypes.h"
#include "platform/audiounit/ComponentCall.h"
#include "plugin/Brindlemoor.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

// Host's offline-render property, through the component dispatcher.
bool SetOffline(IPlugAU* plug, bool offline)
{
  std::uint32_t value = offline ? 1 : 0;
  ComponentParameters params =
      MakeComponentParameters(kAudioUnitSetPropertySelect, kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global,
                              AudioUnitElement{0}, &value, static_cast<std::uint32_t>(sizeof value));
  return IPlugAU::IPlugAUEntry(&params, plug) == noErr;
}

// Argument: 0 renders in real time with QUALITY 0 (N = 16), 1 offline (N = 64).
void BM_StereoBlocks(benchmark::State& state)
{
  std::unique_ptr<IPlugAU> base(MakePlug());
  auto* plug = static_cast<Brindlemoor*>(base.get());
  plug->SetSampleRate(kRate);
  plug->Reset();
  plug->OnParamReset();
  if (!SetOffline(plug, state.range(0) != 0)) {
    state.SkipWithError("offline-render property refused");
    return;
  }

  // Two seconds of a two-tone input, played in a loop block by block.
  constexpr int kBlocks = 172;
  std::vector<double> inL(kBlock * kBlocks), inR(kBlock * kBlocks), outL(kBlock), outR(kBlock);
  for (std::size_t n = 0; n < inL.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    inL[n] = 0.4 * std::sin(2.0 * std::numbers::pi * 220.0 * t);
    inR[n] = 0.4 * std::sin(2.0 * std::numbers::pi * 330.0 * t);
  }
  double* out[2] = {outL.data(), outR.data()};
  int block = 0;
  for (auto _ : state) {
    double* in[2] = {inL.data() + block * kBlock, inR.data() + block * kBlock};
    plug->ProcessDoubleReplacing(in, out, kBlock);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    block = block + 1 == kBlocks ? 0 : block + 1;
  }
  state.counters["N"] = plug->N;
  // Seconds of audio per second of processing (shown as a rate, "/s").
  state.counters["x_realtime"] = benchmark::Counter(kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_StereoBlocks)->ArgName("offline")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
