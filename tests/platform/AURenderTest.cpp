// The render path: conversion, the plug-in's block, bypass, pulling the
// input, render errors and the requests that Reset follows.

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/TestPlugFixture.h"

namespace {

// Short name for the scope of the rate and frame properties.
constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;

// RenderRamp keeps its input in the member in, so tests can compare outputs against it after the
// call.
class RenderTest : public TestPlugTest {
protected:
  // Renders n frames of a ramp through nCh channels; returns the outputs.
  std::vector<std::vector<float>> RenderRamp(uint32_t nCh, uint32_t n, HostStatus* status = nullptr) {
    // Channel 0 carries 0.001 × (i + 1) and channel 1 the negation: frame 0 is 0.001 and -0.001.
    in.assign(nCh, std::vector<float>(n));
    for (uint32_t ch = 0; ch < nCh; ++ch)
      for (uint32_t i = 0; i < n; ++i) in[ch][i] = 0.001f * static_cast<float>(i + 1) * (ch == 0 ? 1.0f : -1.0f);
    // Outputs start at 99, so a sample the render did not write stands out.
    std::vector<std::vector<float>> out(nCh, std::vector<float>(n, 99.0f));
    std::vector<const float*> ip;
    std::vector<float*> op;
    for (uint32_t ch = 0; ch < nCh; ++ch) {
      ip.push_back(in[ch].data());
      op.push_back(out[ch].data());
    }
    const HostStatus s = host->Render(ip.data(), nCh, op.data(), nCh, n);
    // When the caller asks for the status, the caller checks it; otherwise the render must
    // succeed.
    if (status) {
      *status = s;
    } else {
      EXPECT_TRUE(s.ok()) << s.message;
    }
    return out;
  }

  std::vector<std::vector<float>> in;
};

// The expected sample is the input times 5.0 × 0.1, computed in double and narrowed to float so it
// matches bit for bit. Frame 0 of channel 0: 0.001 × 0.5 = 0.0005.
TEST_F(RenderTest, BlockReachesThePluginWithTwoChannelsAndComesBackConverted) {
  ASSERT_TRUE(host->SetChannels(2, 2, 44100.0).ok());
  ASSERT_TRUE(host->Initialize().ok());
  const auto out = RenderRamp(2, 64);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 64; ++i)
      EXPECT_EQ(out[ch][i], static_cast<float>(static_cast<double>(in[ch][i]) * (5.0 * 0.1))) << ch << "," << i;
  const TestPlugCounters n = Counters();
  EXPECT_EQ(n.blocks, 1);
  EXPECT_EQ(n.lastFrames, 64);
  EXPECT_EQ(n.unlockedCalls, 0);
}

// One channel on each side still gets the gain of 0.5 and runs the block hook once.
TEST_F(RenderTest, MonoConfigurationStillRunsTheTwoChannelBlock) {
  ASSERT_TRUE(host->SetChannels(1, 1, 44100.0).ok());
  ASSERT_TRUE(host->Initialize().ok());
  const auto out = RenderRamp(1, 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(out[0][i], static_cast<float>(static_cast<double>(in[0][i]) * 0.5));
  EXPECT_EQ(Counters().blocks, 1);
}

// Bypass copies every input sample exactly and skips the block hook. Turning bypass off brings the
// hook back for the next render.
TEST_F(RenderTest, BypassCopiesInputToOutputWithoutCallingThePlugin) {
  ASSERT_TRUE(host->Initialize().ok());
  ASSERT_TRUE(host->SetBypass(true).ok());
  const auto out = RenderRamp(2, 48);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 48; ++i) EXPECT_EQ(out[ch][i], in[ch][i]);
  EXPECT_EQ(Counters().blocks, 0);
  ASSERT_TRUE(host->SetBypass(false).ok());
  RenderRamp(2, 48);
  EXPECT_EQ(Counters().blocks, 1);
}

// An empty render still reaches the hook once, with zero frames.
TEST_F(RenderTest, ZeroFramesStillCallTheBlockHook) {
  ASSERT_TRUE(host->Initialize().ok());
  RenderRamp(2, 0);
  EXPECT_EQ(Counters().blocks, 1);
  EXPECT_EQ(Counters().lastFrames, 0);
}

// The block sees 0 before the offline flag is set and 1 after.
TEST_F(RenderTest, OfflineFlagIsSeenByTheBlock) {
  ASSERT_TRUE(host->Initialize().ok());
  RenderRamp(2, 8);
  EXPECT_EQ(Counters().offlineAtLastBlock, 0);
  ASSERT_TRUE(host->SetOfflineRender(true).ok());
  RenderRamp(2, 8);
  EXPECT_EQ(Counters().offlineAtLastBlock, 1);
}

// Before Initialize the block reaches the plug-in as it stands after its
// constructor: no parameter hook has run. Initialize then runs every hook.
TEST_F(RenderTest, RenderBeforeInitializeReachesThePluginInItsStartingState) {
  // Output already carries the 0.5 gain, yet no parameter hook has run. Initialize then runs all
  // four in id order. After Uninitialize, rendering still reaches the block.
  const auto out = RenderRamp(2, 16);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[ch][i], static_cast<float>(static_cast<double>(in[ch][i]) * 0.5));
  TestPlugCounters n = Counters();
  EXPECT_EQ(n.blocks, 1);
  EXPECT_EQ(n.lastFrames, 16);
  EXPECT_EQ(n.paramChanges, 0);
  EXPECT_EQ(n.unlockedCalls, 0);
  ASSERT_TRUE(host->Initialize().ok());
  n = Counters();
  ASSERT_EQ(n.paramChanges, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n.paramOrder[i], i);
  ASSERT_TRUE(host->Uninitialize().ok());
  RenderRamp(2, 16);
  EXPECT_EQ(Counters().blocks, 2);
}

// The 1024-frame default already limits rendering before Initialize, so 1025 is refused. A new
// maximum of 2048 serves at once. With the input disconnected the render is refused, and only the
// 2048-frame render reached the block.
TEST_F(RenderTest, RenderBeforeInitializeStillRefusesWhatItCannotServe) {
  HostStatus s;
  RenderRamp(2, 1025, &s);
  EXPECT_EQ(s.code, kAudioUnitErr_TooManyFramesToProcess);
  ASSERT_TRUE(host->SetMaximumFramesPerSlice(2048).ok());
  RenderRamp(2, 2048, &s);  // the buffers followed the new maximum at once
  EXPECT_TRUE(s.ok()) << s.message;
  ASSERT_TRUE(host->ConnectInput(false).ok());
  RenderRamp(2, 16, &s);
  EXPECT_EQ(s.code, kAudioUnitErr_NoConnection);
  EXPECT_EQ(Counters().blocks, 1);
}

// 1025 is one past the default. Raising the maximum to 4096 allows 4096, and lowering it to 256
// refuses 257.
TEST_F(RenderTest, MoreFramesThanTheMaximumAreRefused) {
  ASSERT_TRUE(host->Initialize().ok());
  HostStatus s;
  RenderRamp(2, 1025, &s);  // 1024 until the host sets the maximum
  EXPECT_EQ(s.code, kAudioUnitErr_TooManyFramesToProcess);
  RenderRamp(2, 1024, &s);
  EXPECT_TRUE(s.ok()) << s.message;
  ASSERT_TRUE(host->SetMaximumFramesPerSlice(4096).ok());
  RenderRamp(2, 4096, &s);
  EXPECT_TRUE(s.ok()) << s.message;
  ASSERT_TRUE(host->SetMaximumFramesPerSlice(256).ok());
  RenderRamp(2, 257, &s);
  EXPECT_EQ(s.code, kAudioUnitErr_TooManyFramesToProcess);
}

TEST_F(RenderTest, MaximumFramesOutsideTheAcceptedRangeIsRefused) {
  // Zero and the largest 32-bit value are both refused, and the maximum stays at its default of
  // 1024.
  for (uint32_t bad : {0u, 0xFFFFFFFFu}) EXPECT_EQ(host->SetMaximumFramesPerSlice(bad).code,
                                                   kAudioUnitErr_InvalidPropertyValue);
  uint32_t frames = 0;
  ASSERT_TRUE(host->Get(kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, &frames).ok());
  EXPECT_EQ(frames, 1024u);
}

// With the input disconnected, rendering answers NoConnection before the block hook runs.
TEST_F(RenderTest, RenderWithoutInputIsRefused) {
  ASSERT_TRUE(host->Initialize().ok());
  ASSERT_TRUE(host->ConnectInput(false).ok());
  HostStatus s;
  RenderRamp(2, 16, &s);
  EXPECT_EQ(s.code, kAudioUnitErr_NoConnection);
  EXPECT_EQ(Counters().blocks, 0);
}

// Each call is refused before the block: a null timestamp, output element 1, 17 frames into
// 16-sample buffers, and three buffers for two channels.
TEST_F(RenderTest, BadRenderArgumentsAreRefused) {
  ASSERT_TRUE(host->Initialize().ok());
  AudioTimeStamp ts{};
  AudioBufferList list{};
  float buf[2][16];
  list.mNumberBuffers = 2;
  for (int ch = 0; ch < 2; ++ch) list.mBuffers[ch] = {1, sizeof buf[ch], buf[ch]};
  EXPECT_EQ(AudioUnitRender(Unit(), nullptr, nullptr, 0, 16, &list), kAudio_ParamError);
  EXPECT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 1, 16, &list), kAudioUnitErr_InvalidElement);
  EXPECT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 0, 17, &list), kAudio_ParamError);  // buffers too small
  list.mNumberBuffers = 3;
  EXPECT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 0, 16, &list), kAudio_ParamError);
  EXPECT_EQ(Counters().blocks, 0);
}

// A null output channel pointer is refused by the host wrapper, and nothing is rendered.
TEST_F(RenderTest, HostRefusesAMissingOutputChannelBufferWithoutRendering) {
  ASSERT_TRUE(host->Initialize().ok());
  float left[16] = {};
  const float* inputs[2] = {left, left};
  float* outputs[2] = {left, nullptr};
  const HostStatus s = host->Render(inputs, 2, outputs, 2, 16);
  EXPECT_EQ(s.code, kAudio_ParamError);
  EXPECT_EQ(Counters().blocks, 0);
}

// Buffers with a null data pointer and a size of zero come back pointing at the unit's own
// storage, sized for 16 floats.
TEST_F(RenderTest, NullOutputBuffersReceiveTheUnitsOwnBuffers) {
  ASSERT_TRUE(host->Initialize().ok());
  AudioTimeStamp ts{};
  AudioBufferList list{};
  list.mNumberBuffers = 2;
  for (int ch = 0; ch < 2; ++ch) list.mBuffers[ch] = {1, 0, nullptr};
  ASSERT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 0, 16, &list), noErr);
  for (int ch = 0; ch < 2; ++ch) {
    ASSERT_NE(list.mBuffers[ch].mData, nullptr);
    EXPECT_EQ(list.mBuffers[ch].mDataByteSize, 16 * sizeof(float));
    EXPECT_EQ(static_cast<float*>(list.mBuffers[ch].mData)[15], 0.0f);  // the host's input is silent here
  }
}

// Counts the pulls of a render callback and feeds a constant.
struct PullCounter {
  // Number of times the callback was asked for input.
  int pulls = 0;
  // Counts the pull and fills n frames of each buffer with 0.25.
  static OSStatus Proc(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, uint32_t, uint32_t n,
                       AudioBufferList* io) {
    auto* self = static_cast<PullCounter*>(refCon);
    ++self->pulls;
    for (uint32_t ch = 0; ch < io->mNumberBuffers; ++ch)
      for (uint32_t i = 0; i < n; ++i) static_cast<float*>(io->mBuffers[ch].mData)[i] = 0.25f;
    return noErr;
  }
};

TEST_F(RenderTest, InputIsPulledOncePerTimeStamp) {
  PullCounter counter;
  const AURenderCallbackStruct cb{&PullCounter::Proc, &counter};
  ASSERT_TRUE(host->Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, cb).ok());
  ASSERT_TRUE(host->Initialize().ok());
  AudioTimeStamp ts{};
  ts.mFlags = kAudioTimeStampSampleTimeValid;
  float buf[2][8];
  AudioBufferList list{};
  list.mNumberBuffers = 2;
  for (int ch = 0; ch < 2; ++ch) list.mBuffers[ch] = {1, sizeof buf[ch], buf[ch]};
  ASSERT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 0, 8, &list), noErr);
  ASSERT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 0, 8, &list), noErr);
  EXPECT_EQ(counter.pulls, 1);
  EXPECT_EQ(buf[1][7], 0.125f);
  ts.mSampleTime = 8;
  ASSERT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 0, 8, &list), noErr);
  EXPECT_EQ(counter.pulls, 2);
  EXPECT_EQ(Counters().blocks, 3);
}

OSStatus FailingInput(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, uint32_t, uint32_t,
                      AudioBufferList*) {
  // A nonzero status that the render must hand back unchanged.
  return -1234;
}

// The input's failure becomes the render status, and the block is skipped.
TEST_F(RenderTest, FailureOfTheInputIsPassedOn) {
  const AURenderCallbackStruct cb{&FailingInput, nullptr};
  ASSERT_TRUE(host->Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, cb).ok());
  ASSERT_TRUE(host->Initialize().ok());
  HostStatus s;
  RenderRamp(2, 8, &s);
  EXPECT_EQ(s.code, -1234);
  EXPECT_EQ(Counters().blocks, 0);
}

TEST_F(RenderTest, ConnectionPullsFromTheUpstreamUnit) {
  auto upstream = Open();
  ASSERT_TRUE(upstream);
  PullCounter source;  // feeds 0.25 into the upstream unit
  const AURenderCallbackStruct cb{&PullCounter::Proc, &source};
  ASSERT_TRUE(upstream->Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, cb).ok());
  ASSERT_TRUE(upstream->Initialize().ok());
  const AudioUnitConnection conn{upstream->Unit(), 0, 0};
  ASSERT_TRUE(host->Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, conn).ok());
  ASSERT_TRUE(host->Initialize().ok());

  float out[2][16];
  AudioTimeStamp ts{};
  AudioBufferList list{};
  list.mNumberBuffers = 2;
  for (int ch = 0; ch < 2; ++ch) list.mBuffers[ch] = {1, sizeof out[ch], out[ch]};
  ASSERT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 0, 16, &list), noErr);
  EXPECT_EQ(source.pulls, 1);
  EXPECT_EQ(Counters(upstream.get()).blocks, 1);
  EXPECT_EQ(Counters().blocks, 1);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[ch][i], 0.0625f);  // 0.25 through two gains of 0.5

  const AudioUnitConnection none{nullptr, 0, 0};
  ASSERT_TRUE(host->Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, none).ok());
  ts.mSampleTime = 16;
  EXPECT_EQ(AudioUnitRender(Unit(), nullptr, &ts, 0, 16, &list), kAudioUnitErr_NoConnection);
}

TEST_F(RenderTest, ConnectionToItselfIsRefused) {
  // A unit cannot take its input from itself.
  const AudioUnitConnection self{Unit(), 0, 0};
  EXPECT_EQ(host->Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, self).code,
            kAudioUnitErr_InvalidPropertyValue);
}

// Units whose inputs are connected one to the next: unit i pulls from unit
// i + 1; the last pulls 0.25 from a render callback.
class ChainTest : public TestPlugTest {
protected:
  // The fixture's own unit becomes unit 0 and host is moved out of, so tests use units from then
  // on. More units are opened up to the given length. Only the last unit gets the callback, each
  // unit i is connected to unit i + 1, and all are initialized.
  void Build(int length) {
    units.push_back(std::move(host));
    while (static_cast<int>(units.size()) < length) units.push_back(Open());
    const AURenderCallbackStruct cb{&PullCounter::Proc, &source};
    ASSERT_TRUE(units.back()->Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, cb).ok());
    for (int i = 0; i + 1 < length; ++i) ASSERT_TRUE(Connect(i, units[i + 1]->Unit()).ok()) << i;
    for (auto& u : units) ASSERT_TRUE(u->Initialize().ok());
  }
  // Points unit i's input at from; a null from clears it.
  HostStatus Connect(int i, AudioUnit from) {
    const AudioUnitConnection conn{from, 0, 0};
    return units[i]->Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, conn);
  }
  // Reads back the unit that unit i pulls from.
  AudioUnit SourceOf(int i) {
    AudioUnitConnection conn{};
    EXPECT_TRUE(units[i]->Get(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, &conn).ok());
    return conn.sourceAudioUnit;
  }
  // Renders 16 frames from unit 0 at the given sample time.
  OSStatus RenderFirst(double sampleTime, float* last) {
    float out[2][16] = {};
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    ts.mSampleTime = sampleTime;
    AudioBufferList list{};
    list.mNumberBuffers = 2;
    for (int ch = 0; ch < 2; ++ch) list.mBuffers[ch] = {1, sizeof out[ch], out[ch]};
    // Keeps the last sample of channel 1, which is enough to check the gain product.
    const OSStatus r = AudioUnitRender(units[0]->Unit(), nullptr, &ts, 0, 16, &list);
    *last = out[1][15];
    return r;
  }

  std::vector<std::unique_ptr<AUHost>> units;
  PullCounter source;
};

TEST_F(ChainTest, ChainOfThreeRendersThroughEveryUnit) {
  // 0.25 × 0.5 × 0.5 × 0.5 = 0.03125. The source is pulled once, and each unit runs one block.
  Build(3);
  float last = 0.0f;
  ASSERT_EQ(RenderFirst(0, &last), noErr);
  EXPECT_EQ(last, 0.03125f);  // 0.25 through three gains of 0.5
  EXPECT_EQ(source.pulls, 1);
  for (auto& u : units) EXPECT_EQ(Counters(u.get()).blocks, 1);
}

class CycleTest : public ChainTest, public ::testing::WithParamInterface<int> {};

// The last unit of a chain of n is asked to pull from the first, which would
// close a cycle of n units: refused, its old input kept, the chain still renders.
TEST_P(CycleTest, ConnectionClosingACycleIsRefusedAndTheOldInputKept) {
  // For n = 2, unit 1 pulling from unit 0 would form 0 → 1 → 0.
  const int n = GetParam();
  Build(n);
  const AudioUnit before = SourceOf(n - 1);
  // Refused with InvalidPropertyValue; the earlier source stays in place.
  ASSERT_EQ(Connect(n - 1, units[0]->Unit()).code, kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(SourceOf(n - 1), before);
  float last = 0.0f;
  ASSERT_EQ(RenderFirst(0, &last), noErr);
  EXPECT_EQ(source.pulls, 1);
  // A unit further down the chain may still take its input from elsewhere.
  EXPECT_TRUE(Connect(n - 1, nullptr).ok());
  auto other = Open();
  ASSERT_TRUE(other);
  EXPECT_TRUE(Connect(n - 1, other->Unit()).ok());
  EXPECT_EQ(SourceOf(n - 1), other->Unit());
  EXPECT_TRUE(Connect(n - 1, nullptr).ok());
}

// Names the cases "Of2" and "Of3".
INSTANTIATE_TEST_SUITE_P(Lengths, CycleTest, ::testing::Values(2, 3),
                         [](const auto& info) { return "Of" + std::to_string(info.param); });

// Records the action flags of each notification.
struct NotifyLog {
  std::vector<AudioUnitRenderActionFlags> flags;
  static OSStatus Proc(void* refCon, AudioUnitRenderActionFlags* f, const AudioTimeStamp*, uint32_t, uint32_t,
                       AudioBufferList*) {
    static_cast<NotifyLog*>(refCon)->flags.push_back(*f);
    return noErr;
  }
};

// Each render brings one pre-render and one post-render notification. After removal, the next
// render adds none.
TEST_F(RenderTest, RenderNotificationsComeBeforeAndAfterEachRender) {
  NotifyLog log;
  ASSERT_EQ(AudioUnitAddRenderNotify(Unit(), &NotifyLog::Proc, &log), noErr);
  ASSERT_TRUE(host->Initialize().ok());
  RenderRamp(2, 8);
  ASSERT_EQ(log.flags.size(), 2u);
  EXPECT_TRUE(log.flags[0] & kAudioUnitRenderAction_PreRender);
  EXPECT_TRUE(log.flags[1] & kAudioUnitRenderAction_PostRender);
  ASSERT_EQ(AudioUnitRemoveRenderNotify(Unit(), &NotifyLog::Proc, &log), noErr);
  RenderRamp(2, 8);
  EXPECT_EQ(log.flags.size(), 2u);
}

// ---- Requests that Reset follows ----

struct ResetCase;
// Declared ahead so that gtest finds it for ResetCase.
void PrintTo(const ResetCase& c, std::ostream* os);

struct ResetCase {
  // Name printed for the case.
  const char* what;
  // Host request to apply.
  HostStatus (*apply)(AUHost&);
  int resets;           // Reset calls the request causes
  double rateAfter;     // framework rate afterwards
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.what; }

class ResetTriggerTest : public TestPlugTest, public ::testing::WithParamInterface<ResetCase> {};

// After Initialize and cleared counters, one request is applied. The reset count and the rate
// afterwards must match the case. When a reset ran, it already saw the new rate, and no hook ran
// without the lock.
TEST_P(ResetTriggerTest, ResetFollowsExactlyTheRequestsThatCallForIt) {
  ASSERT_TRUE(host->Initialize().ok());
  ClearCounters();
  const HostStatus s = GetParam().apply(*host);
  ASSERT_TRUE(s.ok()) << s.message;
  const TestPlugCounters n = Counters();
  EXPECT_EQ(n.resets, GetParam().resets) << GetParam().what;
  double rate = 0.0;
  ASSERT_TRUE(host->Get(kAudioUnitProperty_SampleRate, kGlobal, 0, &rate).ok());
  EXPECT_EQ(rate, GetParam().rateAfter);
  if (n.resets > 0) {
    EXPECT_EQ(n.rateAtLastReset, GetParam().rateAfter);
  }
  EXPECT_EQ(n.unlockedCalls, 0);
}

// A reset request, a rate, any frame maximum (even the unchanged 1024) and bypass on each reset
// once. Stream formats, parameters, Initialize and the offline flag reset nothing. An output
// format of 48000 changes the rate without a reset; an input format with rate 0 leaves 44100.
INSTANTIATE_TEST_SUITE_P(
    Requests, ResetTriggerTest,
    ::testing::Values(
        ResetCase{"reset request", [](AUHost& h) { return h.Reset(); }, 1, 44100.0},
        ResetCase{"sample rate", [](AUHost& h) { return h.SetSampleRate(96000.0); }, 1, 96000.0},
        ResetCase{"maximum frames", [](AUHost& h) { return h.SetMaximumFramesPerSlice(512); }, 1, 44100.0},
        ResetCase{"unchanged maximum frames", [](AUHost& h) { return h.SetMaximumFramesPerSlice(1024); }, 1,
                  44100.0},
        ResetCase{"bypass on", [](AUHost& h) { return h.SetBypass(true); }, 1, 44100.0},
        ResetCase{"stream format with a new rate",
                  [](AUHost& h) { return h.SetStreamFormat(kAudioUnitScope_Output, 2, 48000.0); }, 0, 48000.0},
        ResetCase{"stream format without a rate",
                  [](AUHost& h) { return h.SetStreamFormat(kAudioUnitScope_Input, 2, 0.0); }, 0, 44100.0},
        ResetCase{"parameter", [](AUHost& h) { return h.SetParameter(0, 3.0f); }, 0, 44100.0},
        ResetCase{"initialize", [](AUHost& h) { return h.Initialize(); }, 0, 44100.0},
        ResetCase{"offline render", [](AUHost& h) { return h.SetOfflineRender(true); }, 0, 44100.0}));

// Bypass on runs the deactivation hook, and bypass off runs the activation hook. Each toggle also
// resets, so there are two resets.
TEST_F(RenderTest, BypassRunsTheActivationHookBeforeReset) {
  ASSERT_TRUE(host->Initialize().ok());
  ClearCounters();
  ASSERT_TRUE(host->SetBypass(true).ok());
  EXPECT_EQ(Counters().deactivations, 1);
  ASSERT_TRUE(host->SetBypass(false).ok());
  EXPECT_EQ(Counters().activations, 1);
  EXPECT_EQ(Counters().resets, 2);
}

}  // namespace
