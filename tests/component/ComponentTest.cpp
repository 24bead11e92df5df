// The effect as a host sees it: opened through the bundle's entry point, its
// parameters, preset, saved state, rendering and concurrent opens. What every
// bundle must answer (registration, version, channels, elements, latency, view
// components) is in BundleFactsTest.cpp.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <ostream>
#include <vector>

#include "platform/audiounit/AUStrings.h"
#include "plugin/Brindlemoor.h"
#include "tests/component/ComponentFixture.h"
#include "tests/support/EffectParameters.h"

namespace {

using namespace comptest;

constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;
constexpr AudioUnitScope kIn = kAudioUnitScope_Input;
constexpr AudioUnitScope kOut = kAudioUnitScope_Output;

// Each test gets a newly opened, uninitialised instance; SetUp stops the test early when the
// bundle fails to load or the open fails, so the body never runs with a null host.
class ComponentTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Bundle());
    host = Open();
    ASSERT_TRUE(host);
  }

  float Param(AudioUnitParameterID id)
  {
    // -1 stays when the read fails; the failed expectation is reported as well.
    AudioUnitParameterValue v = -1.0f;
    EXPECT_TRUE(host->GetParameter(id, &v).ok());
    return v;
  }

  std::unique_ptr<AUHost> host;
};

// A parameter's default as the host reads it: a 32-bit value.
float HostDefault(AudioUnitParameterID id) { return static_cast<float>(kEffectParameters[id].defaultValue); }

// The list's byte size must be exactly one identifier per parameter. The identifiers must run 0,
// 1, 2, … in order, so the loop index serves both as the position in the list and as the parameter
// id.
TEST_F(ComponentTest, TenParametersWithTheirNamesRangesDefaultsAndUnits)
{
  uint32_t size = 0;
  ASSERT_EQ(AudioUnitGetPropertyInfo(host->Unit(), kAudioUnitProperty_ParameterList, kGlobal, 0, &size, nullptr),
            noErr);
  ASSERT_EQ(size, kEffectParameterCount * sizeof(AudioUnitParameterID));
  AudioUnitParameterID ids[kEffectParameterCount] = {};
  ASSERT_TRUE(host->GetProperty(kAudioUnitProperty_ParameterList, kGlobal, 0, ids, &size).ok());
  for (AudioUnitParameterID id = 0; id < kEffectParameterCount; ++id) {
    const ExpectedParameter& expected = kEffectParameters[id];
    EXPECT_EQ(ids[id], id);
    AudioUnitParameterInfo info{};
    ASSERT_TRUE(host->Get(kAudioUnitProperty_ParameterInfo, kGlobal, id, &info).ok());
    EXPECT_STREQ(info.name, expected.name);
    // The name comes back twice, as a fixed C string and as a string reference; the reference
    // belongs to the caller and is released right after the comparison.
    EXPECT_STREQ(info.cfNameString, expected.name);
    AUStringRelease(info.cfNameString);
    // Ranges are compared as floats because the host reads 32-bit values, while the expected table
    // holds doubles.
    EXPECT_EQ(info.minValue, static_cast<float>(expected.minValue));
    EXPECT_EQ(info.maxValue, static_cast<float>(expected.maxValue));
    EXPECT_EQ(info.defaultValue, HostDefault(id));
    EXPECT_EQ(info.unit, expected.onOff ? kAudioUnitParameterUnit_Boolean : kAudioUnitParameterUnit_Generic);
    // Every parameter reports the same flag word.
    EXPECT_EQ(info.flags, 0xC8000010u);
    EXPECT_EQ(Param(id), HostDefault(id));
  }
}

TEST_F(ComponentTest, OnlyPowerHasValueStrings)
{
  AUStringArray* list = nullptr;
  // Element 4 is a real parameter without value strings, so the property itself is refused.
  // Element 10 lies past the last parameter, so the element is refused instead.
  EXPECT_EQ(host->Get(kAudioUnitProperty_ParameterValueStrings, kGlobal, 4, &list).code,
            kAudioUnitErr_InvalidProperty);
  ASSERT_TRUE(host->Get(kAudioUnitProperty_ParameterValueStrings, kGlobal, 9, &list).ok());
  ASSERT_EQ(list->count, 2u);
  EXPECT_STREQ(list->items[0], "off");
  EXPECT_STREQ(list->items[1], "on");
  // The caller owns the returned list and releases it.
  AUStringArrayRelease(list);
  EXPECT_EQ(host->Get(kAudioUnitProperty_ParameterValueStrings, kGlobal, 10, &list).code,
            kAudioUnitErr_InvalidElement);
}

// 12 is clamped to the top of the range (10), and -3 to the bottom (0). 4.97 is kept exactly
// rather than snapped to a step, yet its text is rounded to one decimal: 5.0.
TEST_F(ComponentTest, HostValuesAreClampedNotStepped)
{
  ASSERT_TRUE(host->SetParameter(2, 12.0f).ok());
  EXPECT_EQ(Param(2), 10.0f);
  ASSERT_TRUE(host->SetParameter(2, -3.0f).ok());
  EXPECT_EQ(Param(2), 0.0f);
  ASSERT_TRUE(host->SetParameter(2, 4.97f).ok());
  EXPECT_EQ(Param(2), 4.97f);
  // No input value is given, so the text is that of the current value, 4.97.
  AudioUnitParameterStringFromValue text{2, nullptr, nullptr};
  ASSERT_TRUE(host->Get(kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, &text).ok());
  EXPECT_STREQ(text.outString, "5.0");
  AUStringRelease(text.outString);
}

// 80 bytes: the ten defaults as little-endian doubles in parameter order.
const uint8_t kDefaultData[80] = {
    0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0, 0, 0x14, 0x40, 0, 0, 0,
    0, 0, 0, 0x14, 0x40, 0, 0, 0, 0, 0, 0, 0x14, 0x40, 0, 0, 0, 0, 0, 0, 0x14, 0x40, 0, 0, 0, 0, 0, 0,
    0x14, 0x40, 0, 0, 0, 0, 0, 0, 0x14, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f};

// The "data" entry of the saved state is returned as bytes. A missing entry or null bytes gives an
// empty vector, so the comparison fails instead of dereferencing null.
std::vector<uint8_t> StateData(AUHost& h)
{
  PlistHandle state;
  EXPECT_TRUE(h.SaveState(&state).ok());
  plist_t data = plist_dict_get_item(static_cast<plist_t>(state.get()), "data");
  uint64_t len = 0;
  const char* bytes = data ? plist_get_data_ptr(data, &len) : nullptr;
  return bytes ? std::vector<uint8_t>(bytes, bytes + len) : std::vector<uint8_t>();
}

TEST_F(ComponentTest, SavedStateOfANewInstanceHoldsTheDefaultsAndNamesThePreset)
{
  EXPECT_EQ(StateData(*host), std::vector<uint8_t>(kDefaultData, kDefaultData + 80));
  PlistHandle state;
  ASSERT_TRUE(host->SaveState(&state).ok());
  plist_t name = plist_dict_get_item(static_cast<plist_t>(state.get()), "name");
  ASSERT_TRUE(name);
  // "-" is the preset name a new instance carries, the same name the single factory preset has.
  EXPECT_STREQ(plist_get_string_ptr(name, nullptr), "-");
}

TEST_F(ComponentTest, OneFactoryPresetThatRestoresEveryDefault)
{
  AUPresetArray* list = nullptr;
  ASSERT_TRUE(host->Get(kAudioUnitProperty_FactoryPresets, kGlobal, 0, &list).ok());
  ASSERT_EQ(list->count, 1u);
  EXPECT_EQ(list->presets[0].presetNumber, 0);
  EXPECT_STREQ(list->presets[0].presetName, "-");
  AUPresetArrayRelease(list);

  // Parameter 9 is the on/off one, so it gets 0.0 instead of 7.3; every parameter thus starts away
  // from its default.
  for (AudioUnitParameterID id = 0; id < 10; ++id) ASSERT_TRUE(host->SetParameter(id, id == 9 ? 0.0f : 7.3f).ok());
  const AUPreset select{0, nullptr};
  // The preset is selected by number alone, with a null name.
  ASSERT_TRUE(host->Set(kAudioUnitProperty_PresentPreset, kGlobal, 0, select).ok());
  for (AudioUnitParameterID id = 0; id < 10; ++id) EXPECT_EQ(Param(id), HostDefault(id)) << id;
  // Restoring the preset must also bring the saved bytes back to exactly those of a new instance.
  EXPECT_EQ(StateData(*host), std::vector<uint8_t>(kDefaultData, kDefaultData + 80));
}

// Initialize runs the parameter handler for every parameter: afterwards the
// output is that of an instance whose every parameter was set explicitly.
TEST(ComponentRender, InitializeAppliesEveryParameter)
{
  auto initialised = OpenStereo();
  auto explicitlySet = OpenStereo();
  ASSERT_TRUE(initialised && explicitlySet);
  // Both instances are already initialised; only the second also receives every default through
  // the host, so any parameter that Initialize skipped would make the outputs differ.
  for (AudioUnitParameterID id = 0; id < 10; ++id)
    ASSERT_TRUE(explicitlySet->SetParameter(id, HostDefault(id)).ok());
  EXPECT_EQ(RenderStereo(*initialised, 8, 512), RenderStereo(*explicitlySet, 8, 512));
}

// The host's 32-bit block through a Brindlemoor of this process, converted as
// the framework converts it: to 64 bits, processed, back to 32 bits.
std::vector<std::vector<float>> ProcessDirectly(Brindlemoor& plug, const std::vector<std::vector<float>>& in)
{
  // Each call advances the plug's filter histories, so blocks must be passed in order and only
  // once each.
  const size_t n = in[0].size();
  std::vector<double> inL(in[0].begin(), in[0].end()), inR(in[1].begin(), in[1].end()), outL(n), outR(n);
  double* ip[2] = {inL.data(), inR.data()};
  double* op[2] = {outL.data(), outR.data()};
  plug.ProcessDoubleReplacing(ip, op, static_cast<int>(n));
  std::vector<std::vector<float>> out(2, std::vector<float>(n));
  for (size_t i = 0; i < n; ++i) {
    out[0][i] = static_cast<float>(outL[i]);
    out[1][i] = static_cast<float>(outR[i]);
  }
  return out;
}

// A render request before Initialize is processed with the constructor's
// starting state (LOW CUT 270 Hz, HIGH CUT 1525 Hz and the other starting
// settings): bit for bit what a newly made instance gives when the block is
// handed straight to it. Initialize then runs the parameter pass, and the
// filter states carry on into the next blocks.
TEST(ComponentRender, RenderBeforeInitializeUsesTheStartingState)
{
  auto host = Open();
  ASSERT_TRUE(host);
  // This second instance is made in this process, outside the component manager, and deleted
  // through its IPlugAU pointer. The cast holds because MakePlug constructs a Brindlemoor.
  std::unique_ptr<IPlugAU> made(MakePlug());
  auto& direct = static_cast<Brindlemoor&>(*made);
  ASSERT_EQ(direct.loCutHz, 270.0);
  ASSERT_EQ(direct.hiCutHz, 1525.0);

  constexpr int kFrames = 512;
  // The host's instance is never initialised. The direct instance gets the same two blocks with
  // the same frame offsets, so both start from the constructor's state.
  const auto before = RenderStereo(*host, 2, kFrames);
  std::vector<std::vector<float>> expected(2);
  for (int b = 0; b < 2; ++b) {
    const auto block = ProcessDirectly(direct, Stereo(kFrames, b * kFrames));
    for (int ch = 0; ch < 2; ++ch) expected[ch].insert(expected[ch].end(), block[ch].begin(), block[ch].end());
  }
  EXPECT_EQ(before, expected);
  // An instance initialised before rendering must differ, which shows the starting state is not
  // the same as the parameter defaults.
  auto initialisedFirst = OpenStereo();
  ASSERT_TRUE(initialisedFirst);
  EXPECT_NE(before, RenderStereo(*initialisedFirst, 2, kFrames));

  // The parameter pass runs on both instances at the same point in the signal. Afterwards the
  // cutoffs move from 270/1525 Hz to 20/18400 Hz.
  ASSERT_TRUE(host->Initialize().ok());
  direct.OnParamReset();
  EXPECT_EQ(direct.loCutHz, 20.0);
  EXPECT_EQ(direct.hiCutHz, 18400.0);
  // Offsets b * kFrames continue the signal from frame 1024. Equal blocks show that both instances
  // carried the same filter histories over the Initialize.
  for (int b = 2; b < 4; ++b) {
    std::vector<std::vector<float>> in = Stereo(kFrames, b * kFrames);
    std::vector<float> l(kFrames), r(kFrames);
    const float* ip[2] = {in[0].data(), in[1].data()};
    float* op[2] = {l.data(), r.data()};
    ASSERT_TRUE(host->Render(ip, 2, op, 2, kFrames).ok());
    const auto block = ProcessDirectly(direct, in);
    EXPECT_EQ(l, block[0]) << "block " << b;
    EXPECT_EQ(r, block[1]) << "block " << b;
  }
}

TEST(ComponentRender, RestoredStateGivesBitIdenticalOutput)
{
  auto original = OpenStereo();
  ASSERT_TRUE(original);
  // Every parameter gets a non-default value; 1.0 for parameter 9 is its on value.
  const float values[10] = {2.5f, 7.0f, 8.2f, 3.3f, 6.1f, 1.4f, 9.0f, 6.6f, 3.0f, 1.0f};
  for (AudioUnitParameterID id = 0; id < 10; ++id) ASSERT_TRUE(original->SetParameter(id, values[id]).ok());
  PlistHandle state;
  ASSERT_TRUE(original->SaveState(&state).ok());

  auto restored = OpenStereo();
  auto untouched = OpenStereo();
  ASSERT_TRUE(restored && untouched);
  ASSERT_TRUE(restored->RestoreState(static_cast<plist_t>(state.get())).ok());
  // The three instances render the same input from fresh filter states; only the untouched one
  // keeps the defaults, so only its output must differ.
  const auto expected = RenderStereo(*original, 16, 256);
  EXPECT_EQ(RenderStereo(*restored, 16, 256), expected);
  EXPECT_NE(RenderStereo(*untouched, 16, 256), expected);
}

TEST(ComponentRender, MonoConfigurationProcessesTheOneChannel)
{
  auto host = Open();
  ASSERT_TRUE(host);
  ASSERT_TRUE(host->SetChannels(1, 1, 44100.0).ok());
  ASSERT_TRUE(host->Initialize().ok());
  std::vector<std::vector<float>> in = Stereo(512);
  std::vector<float> out(512);
  const float* ip[1] = {in[0].data()};
  float* op[1] = {out.data()};
  ASSERT_TRUE(host->Render(ip, 1, op, 1, 512).ok());
  EXPECT_NE(out, in[0]);
  for (float y : out) EXPECT_TRUE(std::isfinite(y));
}

// Rates the component cannot serve: refused by the sample-rate property and
// by the stream format, the old rate kept, and the instance renders exactly
// as one that was never asked.
class ComponentTooHighRate : public ::testing::TestWithParam<double> {};

TEST_P(ComponentTooHighRate, IsRefusedAndTheInstanceRendersAsBefore)
{
  // Two new instances; only the first is asked for the impossible rate.
  auto asked = Open();
  auto untouched = Open();
  ASSERT_TRUE(asked && untouched);
  const double rate = GetParam();
  EXPECT_EQ(asked->SetSampleRate(rate).code, kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(asked->SetStreamFormat(kIn, 2, rate).code, kAudioUnitErr_FormatNotSupported);
  EXPECT_EQ(asked->SetStreamFormat(kOut, 2, rate).code, kAudioUnitErr_FormatNotSupported);
  double now = 0.0;
  ASSERT_TRUE(asked->Get(kAudioUnitProperty_SampleRate, kGlobal, 0, &now).ok());
  // 44100 Hz is the rate a new instance starts with, and it must survive all three refusals.
  EXPECT_EQ(now, 44100.0);
  for (AUHost* h : {asked.get(), untouched.get()}) {
    ASSERT_TRUE(h->SetChannels(2, 2, 0.0).ok());  // a rate of 0 keeps the rate
    ASSERT_TRUE(h->Initialize().ok());
  }
  EXPECT_EQ(RenderStereo(*asked, 4, 256), RenderStereo(*untouched, 4, 256));
}

// Rows are named by index because std::to_string of a double contains a '.', which a test name
// cannot hold.
INSTANTIATE_TEST_SUITE_P(Rates, ComponentTooHighRate,
                         ::testing::Values(1e12, 1e300, std::numeric_limits<double>::max()),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

// The lowest positive rates are accepted; every design stays finite.
TEST(ComponentLowRate, SmallestPositiveRatesRenderFiniteOutput)
{
  // The smallest subnormal, a tiny normal number and 1 Hz each get a new instance. The rate is set
  // both through the property and through the stream format before initialising.
  for (double rate : {std::numeric_limits<double>::denorm_min(), 1e-300, 1.0}) {
    auto h = Open();
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->SetSampleRate(rate).ok()) << rate;
    ASSERT_TRUE(h->SetChannels(2, 2, rate).ok()) << rate;
    ASSERT_TRUE(h->Initialize().ok()) << rate;
    // The first non-finite sample stops the test and reports the rate.
    for (const std::vector<float>& channel : RenderStereo(*h, 4, 256))
      for (float y : channel) ASSERT_TRUE(std::isfinite(y)) << rate;
  }
}

TEST(ComponentOpen, TwoThreadsOpeningAtOnceEachGetAWorkingInstance)
{
  ASSERT_TRUE(Bundle());
  // Each worker opens, initialises and renders eight times. Any failure clears its flag and
  // returns at once, and the output kept is that of the last round.
  auto work = [](std::vector<std::vector<float>>* out, bool* ok) {
    *ok = true;
    for (int i = 0; i < 8; ++i) {
      HostStatus status;
      auto h = AUHost::Open(Bundle(), &status);
      if (!h || !h->SetChannels(2, 2, 44100.0).ok() || !h->Initialize().ok()) {
        *ok = false;
        return;
      }
      *out = RenderStereo(*h, 2, 256);
    }
  };
  std::vector<std::vector<float>> a, b;
  bool okA = false, okB = false;
  // Both threads open at once, so constructions race unless the factory's lock serialises them.
  std::thread first(work, &a, &okA);
  std::thread second(work, &b, &okB);
  first.join();
  second.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
  // Each last render comes from a new instance fed the same input, so with both opens working the
  // outputs must match sample for sample.
  EXPECT_EQ(a, b);
}

}  // namespace
