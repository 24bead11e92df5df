// The component dispatcher's answers to the lifecycle requests, properties
// and parameters, driven through the loaded test bundle. What every bundle
// answers alike (version, channels, elements, latency, view components) is
// checked on this bundle and the effect's in tests/component/BundleFactsTest.cpp.

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/audiounit/AUStrings.h"
#include "tests/platform/TestPlugFixture.h"

namespace {

// Short names for the two scopes these tests address: parameters and most properties sit in the
// global scope, and stream formats are set on the input scope.
constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;
constexpr AudioUnitScope kIn = kAudioUnitScope_Input;

using DispatchTest = TestPlugTest;

// The dispatcher answers 1 for each selector it serves and 0 for a selector outside that set,
// rather than an error status.
TEST_F(DispatchTest, CanDoAnswersForKnownSelectorsOnly) {
  EXPECT_EQ(CallComponentCanDo(Unit(), kAudioUnitRenderSelect), 1);
  EXPECT_EQ(CallComponentCanDo(Unit(), kAudioUnitScheduleParametersSelect), 1);
  EXPECT_EQ(CallComponentCanDo(Unit(), 0x0777), 0);
}

TEST_F(DispatchTest, RequestWithMissingArgumentsIsRefused) {
  // A get-property request carrying only two zero arguments lacks what that selector needs, so the
  // dispatcher refuses it with kAudio_ParamError.
  ComponentParameters p = MakeComponentParameters(kAudioUnitGetPropertySelect, 0u, 0u);
  EXPECT_EQ(CallComponentDispatch(Unit(), &p), kAudio_ParamError);
}

// MIDI, note and sysex requests all answer noErr, yet none of them reaches a parameter: the
// parameter-change hook count stays at zero.
TEST_F(DispatchTest, MusicDeviceRequestsAreAcceptedWithoutEffect) {
  EXPECT_EQ(MusicDeviceMIDIEvent(Unit(), 0x90, 60, 100, 0), noErr);
  const uint8_t sysex[] = {0xF0, 0x7E, 0xF7};
  EXPECT_EQ(MusicDeviceSysEx(Unit(), sysex, sizeof sysex), noErr);
  NoteInstanceID note = 99;
  EXPECT_EQ(MusicDeviceStartNote(Unit(), 0, 0, &note, 0, nullptr), noErr);
  EXPECT_EQ(MusicDeviceStopNote(Unit(), 0, note, 0), noErr);
  EXPECT_EQ(Counters().paramChanges, 0);
}

// Initialize succeeds with no stream format set, and again with only the input side set, so an
// unset side pairs with anything.
TEST_F(DispatchTest, InitializeWithoutStreamFormatsMatchesAnyPair) {
  EXPECT_TRUE(host->Initialize().ok());
  ASSERT_TRUE(host->SetStreamFormat(kIn, 1, 44100.0).ok());
  EXPECT_TRUE(host->Initialize().ok());  // output side still unset
}

// The global scope lists ids 0 to 3 in order and fills exactly four words. The input scope reports
// a size of zero. infoSize starts at 99, so a zero shows it was written.
TEST_F(DispatchTest, ParameterListHoldsEveryIdInTheGlobalScopeOnly) {
  uint32_t ids[4] = {};
  uint32_t size = sizeof ids;
  ASSERT_TRUE(host->GetProperty(kAudioUnitProperty_ParameterList, kGlobal, 0, ids, &size).ok());
  ASSERT_EQ(size, sizeof ids);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ids[i], i);
  uint32_t infoSize = 99;
  ASSERT_EQ(AudioUnitGetPropertyInfo(Unit(), kAudioUnitProperty_ParameterList, kIn, 0, &infoSize, nullptr), noErr);
  EXPECT_EQ(infoSize, 0u);
}

TEST_F(DispatchTest, ParameterInfoCarriesNameRangeUnitAndFlags) {
  AudioUnitParameterInfo info{};
  // The element argument carries the parameter id, here 1.
  ASSERT_TRUE(host->Get(kAudioUnitProperty_ParameterInfo, kGlobal, 1, &info).ok());
  EXPECT_STREQ(info.name, "DRIVE");
  ASSERT_NE(info.cfNameString, nullptr);
  EXPECT_STREQ(info.cfNameString, "DRIVE");
  EXPECT_EQ(info.flags, 0xC8000010u);
  EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Generic);
  EXPECT_EQ(info.minValue, 0.0f);
  EXPECT_EQ(info.maxValue, 10.0f);
  EXPECT_EQ(info.defaultValue, 5.0f);
  // Each successful ParameterInfo get hands over a name string that the caller releases.
  AUStringRelease(info.cfNameString);

  AudioUnitParameterInfo power{};
  ASSERT_TRUE(host->Get(kAudioUnitProperty_ParameterInfo, kGlobal, 3, &power).ok());
  EXPECT_EQ(power.unit, kAudioUnitParameterUnit_Boolean);
  EXPECT_EQ(power.maxValue, 1.0f);
  AUStringRelease(power.cfNameString);

  AudioUnitParameterInfo none{};
  // Id 4 is one past the last parameter. Through ParameterInfo it is an invalid element, not an
  // invalid parameter.
  EXPECT_EQ(host->Get(kAudioUnitProperty_ParameterInfo, kGlobal, 4, &none).code, kAudioUnitErr_InvalidElement);
}

// One case per parameter id asked for value strings, with the status the unit must answer.
struct ValueStringsCase {
  AudioUnitElement id;
  OSStatus expected;
};
// Gives each case a readable name in test output.
void PrintTo(const ValueStringsCase& c, std::ostream* os) { *os << "id " << c.id; }

class ValueStringsTest : public TestPlugTest, public ::testing::WithParamInterface<ValueStringsCase> {};

// Only the on/off parameter 3 has value strings, in the order off, on. A parameter without them
// answers InvalidProperty, and an id past the last answers InvalidElement. On failure the
// out-pointer stays null, and the release call at the end is then reached with null.
TEST_P(ValueStringsTest, OnlyAnOnOffParameterHasValueStrings) {
  AUStringArray* list = nullptr;
  const HostStatus s = host->Get(kAudioUnitProperty_ParameterValueStrings, kGlobal, GetParam().id, &list);
  EXPECT_EQ(s.code, GetParam().expected);
  if (s.ok()) {
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2u);
    EXPECT_STREQ(list->items[0], "off");
    EXPECT_STREQ(list->items[1], "on");
  } else {
    EXPECT_EQ(list, nullptr);
  }
  AUStringArrayRelease(list);
}

// Covers the on/off parameter, a generic one, the first id past the end, and the largest element
// value.
INSTANTIATE_TEST_SUITE_P(Ids, ValueStringsTest,
                         ::testing::Values(ValueStringsCase{3, noErr},
                                           ValueStringsCase{1, kAudioUnitErr_InvalidProperty},
                                           ValueStringsCase{4, kAudioUnitErr_InvalidElement},
                                           ValueStringsCase{0xFFFFFFFFu, kAudioUnitErr_InvalidElement}));

// A value the host sets and the value it must read back.
struct ClampCase {
  float set;
  float read;
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << "set " << c.set; }

class ClampTest : public TestPlugTest, public ::testing::WithParamInterface<ClampCase> {};

// DRIVE's range is 0 to 10, so 12 reads back as 10 and -3 as 0. A value such as 4.97 is kept as
// given, not snapped to a display step. Each set, clamped or not, calls the parameter hook exactly
// once, for id 1.
TEST_P(ClampTest, HostValueIsClampedToTheRangeWithoutStepping) {
  ASSERT_TRUE(host->SetParameter(1, GetParam().set).ok());
  EXPECT_EQ(Param(1), GetParam().read);
  const TestPlugCounters n = Counters();
  ASSERT_EQ(n.paramChanges, 1);
  EXPECT_EQ(n.paramOrder[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Values, ClampTest,
                         ::testing::Values(ClampCase{12.0f, 10.0f}, ClampCase{-3.0f, 0.0f},
                                           ClampCase{4.97f, 4.97f}, ClampCase{10.0f, 10.0f}));

// NaN and both infinities are refused with InvalidParameterValue. Parameter 2 keeps its default of
// 2.0, and the hook never runs, so the counter stays at zero after all three tries.
TEST_F(DispatchTest, NonFiniteParameterValueIsRefusedAndTheOldValueStays) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(host->SetParameter(2, bad).code, kAudioUnitErr_InvalidParameterValue);
    EXPECT_EQ(Param(2), 2.0f);
  }
  EXPECT_EQ(Counters().paramChanges, 0);
}

// Id 4 is past ids 0 to 3. Get and set answer InvalidParameter, unlike ParameterInfo, which
// answers InvalidElement for the same id.
TEST_F(DispatchTest, UnknownParameterIdIsRefused) {
  AudioUnitParameterValue v = 0;
  EXPECT_EQ(host->GetParameter(4, &v).code, kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(host->SetParameter(4, 1.0f).code, kAudioUnitErr_InvalidParameter);
}

// The immediate event sets parameter 0 to 7.5 at once. The ramped event leaves parameter 1 at the
// ramp's end value, 3.0, and its start value of 1.0 is never read back.
TEST_F(DispatchTest, ScheduledParametersApplyAtOnce) {
  AudioUnitParameterEvent events[2] = {};
  events[0].parameter = 0;
  events[0].eventType = kParameterEvent_Immediate;
  events[0].eventValues.immediate.value = 7.5f;
  events[1].parameter = 1;
  events[1].eventType = kParameterEvent_Ramped;
  events[1].eventValues.ramp.startValue = 1.0f;
  events[1].eventValues.ramp.endValue = 3.0f;
  ASSERT_EQ(AudioUnitScheduleParameters(Unit(), events, 2), noErr);
  EXPECT_EQ(Param(0), 7.5f);
  EXPECT_EQ(Param(1), 3.0f);
}

// The parameter id travels in the request struct, and the element stays 0. Numbers are shown with
// one decimal, so 4.97 rounds to "5.0". The on/off parameter maps 0 and 1 to its display texts.
TEST_F(DispatchTest, TextForAValueUsesTheDisplayPrecisionOrTheDisplayTexts) {
  const struct {
    AudioUnitParameterID id;
    float value;
    const char* text;
  } cases[] = {{0, 5.0f, "5.0"}, {0, 4.97f, "5.0"}, {1, 10.0f, "10.0"}, {3, 0.0f, "off"}, {3, 1.0f, "on"}};
  for (const auto& c : cases) {
    AudioUnitParameterStringFromValue req{c.id, &c.value, nullptr};
    ASSERT_TRUE(host->Get(kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, &req).ok());
    ASSERT_NE(req.outString, nullptr);
    EXPECT_STREQ(req.outString, c.text) << "id " << c.id << " value " << c.value;
    // The text belongs to the caller and is released on each round.
    AUStringRelease(req.outString);
  }
  // Id 9 is refused even though the value pointer is null.
  AudioUnitParameterStringFromValue unknown{9, nullptr, nullptr};
  EXPECT_EQ(host->Get(kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, &unknown).code,
            kAudioUnitErr_InvalidParameter);
}

// Numeric text is parsed for a generic parameter. The on/off parameter accepts exactly "on" and
// "off", so "ON" is refused, and so is non-numeric text for parameter 0.
TEST_F(DispatchTest, ValueForATextReadsNumbersAndMapsDisplayTexts) {
  const struct {
    AudioUnitParameterID id;
    const char* text;
    OSStatus code;
    float value;
  } cases[] = {{0, "3.25", noErr, 3.25f}, {3, "on", noErr, 1.0f}, {3, "off", noErr, 0.0f},
               {3, "ON", kAudioUnitErr_InvalidPropertyValue, 0.0f}, {0, "loud", kAudioUnitErr_InvalidPropertyValue, 0.0f}};
  for (const auto& c : cases) {
    // outValue starts at -1, so a success that wrote nothing would fail the value check. The value
    // is compared only when the expected code is noErr.
    AudioUnitParameterValueFromString req{c.id, c.text, -1.0f};
    EXPECT_EQ(host->Get(kAudioUnitProperty_ParameterValueFromString, kGlobal, 0, &req).code, c.code) << c.text;
    if (c.code == noErr) {
      EXPECT_EQ(req.outValue, c.value) << c.text;
    }
  }
}

// The unit offers a single factory preset, numbered 0 and named "-". The caller releases the
// array.
TEST_F(DispatchTest, FactoryPresetsListOneEntryNumberZeroNamedDash) {
  AUPresetArray* list = nullptr;
  ASSERT_TRUE(host->Get(kAudioUnitProperty_FactoryPresets, kGlobal, 0, &list).ok());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 1u);
  EXPECT_EQ(list->presets[0].presetNumber, 0);
  EXPECT_STREQ(list->presets[0].presetName, "-");
  AUPresetArrayRelease(list);
}

// All four parameters are first set away from their defaults, and the counters are cleared so that
// only the preset's work is counted. Selecting preset 0 restores 5, 5, 2 and 1 and calls the
// parameter hook four times, in id order 0 to 3.
TEST_F(DispatchTest, SelectingPresetZeroRestoresTheDefaultsThroughOnParamChange) {
  for (AudioUnitParameterID id = 0; id < 4; ++id) ASSERT_TRUE(host->SetParameter(id, 0.5f).ok());
  ClearCounters();
  // Selection goes by number only, and the name is left null.
  const AUPreset select{0, nullptr};
  ASSERT_TRUE(host->Set(kAudioUnitProperty_PresentPreset, kGlobal, 0, select).ok());
  EXPECT_EQ(Param(0), 5.0f);
  EXPECT_EQ(Param(1), 5.0f);
  EXPECT_EQ(Param(2), 2.0f);
  EXPECT_EQ(Param(3), 1.0f);
  const TestPlugCounters n = Counters();
  ASSERT_EQ(n.paramChanges, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n.paramOrder[i], i);

  AUPreset current{-1, nullptr};
  ASSERT_TRUE(host->Get(kAudioUnitProperty_PresentPreset, kGlobal, 0, &current).ok());
  EXPECT_EQ(current.presetNumber, 0);
  EXPECT_STREQ(current.presetName, "-");
  // The present preset's name is handed to the caller to release.
  AUStringRelease(current.presetName);
}

// Preset 3 does not exist, yet the set answers success. Parameter 0 keeps its 1.0 and no hook
// runs.
TEST_F(DispatchTest, SelectingAPresetThatDoesNotExistChangesNothing) {
  ASSERT_TRUE(host->SetParameter(0, 1.0f).ok());
  ClearCounters();
  const AUPreset select{3, nullptr};
  EXPECT_TRUE(host->Set(kAudioUnitProperty_PresentPreset, kGlobal, 0, select).ok());
  EXPECT_EQ(Param(0), 1.0f);
  EXPECT_EQ(Counters().paramChanges, 0);
}

TEST_F(DispatchTest, PropertiesTheComponentDoesNotHaveAreInvalid) {
  // GetPropertyInfo answers InvalidProperty for each of these ids, including two raw numbers the
  // unit does not serve.
  for (AudioUnitPropertyID id : {kAudioUnitProperty_SupportedChannelLayoutTags, kMusicDeviceProperty_InstrumentCount,
                                 static_cast<AudioUnitPropertyID>(20), static_cast<AudioUnitPropertyID>(5000)}) {
    uint32_t size = 0;
    EXPECT_EQ(AudioUnitGetPropertyInfo(Unit(), id, kGlobal, 0, &size, nullptr), kAudioUnitErr_InvalidProperty) << id;
  }
}

// Without an editor, both UI properties answer InvalidProperty and Carbon view creation answers
// badComponentSelector. The control starts non-null.
TEST_F(DispatchTest, EditorPropertiesAreInvalidWithoutAnEditor) {
  AudioUnitCocoaViewInfo cocoa{};
  EXPECT_EQ(host->Get(kAudioUnitProperty_CocoaUI, kGlobal, 0, &cocoa).code, kAudioUnitErr_InvalidProperty);
  ComponentDescription cd{};
  EXPECT_EQ(host->Get(kAudioUnitProperty_GetUIComponentList, kGlobal, 0, &cd).code, kAudioUnitErr_InvalidProperty);
  ControlRef control = reinterpret_cast<ControlRef>(0x1);
  EXPECT_EQ(host->CreateCarbonView(&control).code, badComponentSelector);
}

TEST_F(DispatchTest, ReadOnlyPropertyCannotBeSet) {
  const double latency = 1.0;
  // Latency can be read but not written.
  EXPECT_EQ(host->Set(kAudioUnitProperty_Latency, kGlobal, 0, latency).code, kAudioUnitErr_PropertyNotWritable);
}

// With a null buffer, the call only reports the size the list needs: four ids of four bytes each,
// so 16.
TEST_F(DispatchTest, GetPropertyWithoutABufferAnswersTheSize) {
  uint32_t size = 0;
  ASSERT_EQ(AudioUnitGetProperty(Unit(), kAudioUnitProperty_ParameterList, kGlobal, 0, nullptr, &size), noErr);
  EXPECT_EQ(size, 4 * sizeof(AudioUnitParameterID));
}

// Room for two of the four ids (8 of 16 bytes) is refused outright, not filled in part.
TEST_F(DispatchTest, GetPropertyWithTooLittleRoomIsRefused) {
  uint32_t ids[2] = {};
  uint32_t size = sizeof ids;
  EXPECT_EQ(host->GetProperty(kAudioUnitProperty_ParameterList, kGlobal, 0, ids, &size).code, kAudio_ParamError);
}

// Beyond 2^31 - 1 Hz a second of frames no longer counts in 32 bits.
constexpr double kTooHighRates[] = {2147483648.0, 1e12, 1e300, std::numeric_limits<double>::max()};

// Starting from 48000, each rejected rate answers InvalidPropertyValue, the rate reads back
// unchanged, and no reset runs. The largest accepted rate, 2147483647, then reaches the reset hook
// exactly.
TEST_F(DispatchTest, SampleRatePropertyRefusesRatesThatAreNotPositiveOrTooHigh) {
  ASSERT_TRUE(host->SetSampleRate(48000.0).ok());
  ClearCounters();
  std::vector<double> rates = {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
  rates.insert(rates.end(), std::begin(kTooHighRates), std::end(kTooHighRates));
  for (double bad : rates) {
    EXPECT_EQ(host->SetSampleRate(bad).code, kAudioUnitErr_InvalidPropertyValue);
    double rate = 0.0;
    ASSERT_TRUE(host->Get(kAudioUnitProperty_SampleRate, kGlobal, 0, &rate).ok());
    EXPECT_EQ(rate, 48000.0);
  }
  EXPECT_EQ(Counters().resets, 0);
  ASSERT_TRUE(host->SetSampleRate(2147483647.0).ok());
  EXPECT_EQ(Counters().rateAtLastReset, 2147483647.0);
}

// Each altered copy of the canonical 44100 Hz stereo format is refused with FormatNotSupported:
// six single changes, then one copy per too-high rate, ten in all. A wrong scope or element gets
// its own code. The final read shows that none of the refused sets touched the input format.
TEST_F(DispatchTest, StreamFormatRefusesWhatTheUnitCannotCarry) {
  AudioStreamBasicDescription good = CanonicalStreamFormat(44100.0, 2);
  std::vector<AudioStreamBasicDescription> bad(6, good);
  // A format id other than the canonical one.
  bad[0].mFormatID = FourCharCode("aac ");
  bad[1].mFormatFlags = kAudioFormatFlagIsPacked;                  // integer, interleaved
  bad[2].mBitsPerChannel = 64;
  bad[3].mChannelsPerFrame = 3;                                     // more than the unit has
  bad[4].mChannelsPerFrame = 0;
  // Index 5; the printed index names whichever case fails.
  bad[5].mSampleRate = std::numeric_limits<double>::quiet_NaN();
  for (double rate : kTooHighRates) {
    bad.push_back(good);
    bad.back().mSampleRate = rate;
  }
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_EQ(host->Set(kAudioUnitProperty_StreamFormat, kIn, 0, bad[i]).code, kAudioUnitErr_FormatNotSupported)
        << i;
  EXPECT_EQ(host->Set(kAudioUnitProperty_StreamFormat, kGlobal, 0, good).code, kAudioUnitErr_InvalidScope);
  EXPECT_EQ(host->Set(kAudioUnitProperty_StreamFormat, kIn, 1, good).code, kAudioUnitErr_InvalidElement);
  AudioStreamBasicDescription read{};
  ASSERT_TRUE(host->Get(kAudioUnitProperty_StreamFormat, kIn, 0, &read).ok());
  EXPECT_EQ(read.mChannelsPerFrame, 2u);
  EXPECT_EQ(read.mSampleRate, 44100.0);
}

TEST_F(DispatchTest, OfflineRenderFlagIsStoredAndReadBack) {
  // The out value starts at 7, so reading 0 shows the property was written: the flag is off until
  // the host sets it.
  uint32_t offline = 7;
  ASSERT_TRUE(host->Get(kAudioUnitProperty_OfflineRender, kGlobal, 0, &offline).ok());
  EXPECT_EQ(offline, 0u);
  ASSERT_TRUE(host->SetOfflineRender(true).ok());
  ASSERT_TRUE(host->Get(kAudioUnitProperty_OfflineRender, kGlobal, 0, &offline).ok());
  EXPECT_EQ(offline, 1u);
}

// ---- With an editor attached ----

class EditorDispatchTest : public TestPlugTest {
protected:
  // The construction mode is set before the fixture's own SetUp, so that it is in force for
  // whatever that SetUp constructs.
  void SetUp() override {
    auto setMode = TestPlugSymbol<TestPlugSetConstructionFn>(kTestPlugSetConstruction);
    ASSERT_TRUE(setMode);
    setMode(kConstructWithEditor);
    TestPlugTest::SetUp();
  }
};

// The editor receives a position within the range, not the raw value. DRIVE set to 12 clamps to 10
// and arrives as 1.0; parameter 0 set to 2.5 arrives as 0.25. The editor counters are cleared
// first so that exactly one update is counted.
TEST_F(EditorDispatchTest, HostParameterChangeReachesTheEditorAsAPosition) {
  ClearCounters();
  ASSERT_TRUE(host->SetParameter(1, 12.0f).ok());
  TestPlugCounters n = Counters();
  EXPECT_EQ(n.editorUpdates, 1);
  EXPECT_EQ(n.lastEditorParam, 1);
  EXPECT_EQ(n.lastEditorValue, 1.0);
  ASSERT_TRUE(host->SetParameter(0, 2.5f).ok());
  n = Counters();
  EXPECT_EQ(n.lastEditorParam, 0);
  EXPECT_EQ(n.lastEditorValue, 0.25);
}

// ---- Opening ----

struct FailCase {
  // Construction mode forced on the next open.
  int32_t mode;
  // Status Open must report for that mode.
  OSStatus code;
};
// Names the known failure modes in test output.
void PrintTo(const FailCase& c, std::ostream* os) {
  if (c.mode == kConstructThrowBadAlloc) *os << "bad_alloc";
  else if (c.mode == kConstructThrowOther) *os << "other exception";
  else if (c.mode == kConstructPresetWithoutMemory) *os << "preset without memory";
  else *os << "mode " << c.mode;
}

class FailingConstructionTest : public ::testing::TestWithParam<FailCase> {};

// Each failing construction makes Open return null with its mapped code and a non-empty message,
// and leaves the live instance count where it was. The later successful open raises the count by
// one, and releasing it brings the count back.
TEST_P(FailingConstructionTest, OpenAnswersAnErrorAndLeavesNothingBehind) {
  auto setMode = TestPlugSymbol<TestPlugSetConstructionFn>(kTestPlugSetConstruction);
  auto live = TestPlugSymbol<TestPlugLiveCountFn>(kTestPlugLiveCount);
  ASSERT_TRUE(setMode && live);
  const int before = live();
  setMode(GetParam().mode);
  HostStatus status;
  auto failed = AUHost::Open(TestPlugBundle(), &status);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(status.code, GetParam().code);
  EXPECT_FALSE(status.message.empty());
  EXPECT_EQ(live(), before);
  // The construction lock was released: the next open succeeds at once.
  auto next = AUHost::Open(TestPlugBundle(), &status);
  ASSERT_NE(next, nullptr) << status.message;
  EXPECT_EQ(live(), before + 1);
  next.reset();
  EXPECT_EQ(live(), before);
}

// bad_alloc and a preset without memory both map to MemFull; any other exception maps to
// FailedInitialization.
INSTANTIATE_TEST_SUITE_P(Failures, FailingConstructionTest,
                         ::testing::Values(FailCase{kConstructThrowBadAlloc, kAudio_MemFullError},
                                           FailCase{kConstructThrowOther, kAudioUnitErr_FailedInitialization},
                                           FailCase{kConstructPresetWithoutMemory, kAudio_MemFullError}));

// No fixture here: the bundle's entry is called directly. Both the open and the version selectors
// answer badComponentInstance when no instance is given.
TEST(DispatchOpenTest, OpenWithoutAnInstanceIsRefused) {
  auto bundle = TestPlugBundle();
  ASSERT_TRUE(bundle);
  ComponentParameters p = MakeComponentParameters(kComponentOpenSelect, static_cast<ComponentInstance>(nullptr));
  EXPECT_EQ(bundle->Entry()(&p, nullptr), badComponentInstance);
  ComponentParameters version = MakeComponentParameters(kComponentVersionSelect);
  EXPECT_EQ(bundle->Entry()(&version, nullptr), badComponentInstance);
}

}  // namespace
