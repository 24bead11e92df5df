/*
 * Exercises IPlugBase through two recorders. CallRecordingPlug logs each OnParamChange and
 * InformHostOfParamChange call, with whether the instance mutex was held at that moment.
 * RecordingGraphics logs the values the plug pushes to editor controls, and its PrepDraw calls.
 * Tests cover construction defaults, channel configuration parsing, sample-rate and block-size
 * limits, preset slots, parameter serialization, editor attachment and default processing.
 * Expected preset and chunk contents come from the shared effect parameter table through
 * kDefaultValues. Several tests read the mutex's m_lockcnt after a call to check its lock state.
 */
#include "platform/iplug/IPlugBase.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "tests/support/EffectParameters.h"
#include "tests/support/ReallocFailure.h"

namespace {

// Packs four characters into an int, with c[0] in the top byte. The casts to unsigned char stop
// bytes of 0x80 and above from sign-extending into higher bits. The array of five holds four
// characters plus the NUL.
constexpr int FourCC(const char (&c)[5]) {
  return (static_cast<int>(static_cast<unsigned char>(c[0])) << 24) | (static_cast<unsigned char>(c[1]) << 16) |
         (static_cast<unsigned char>(c[2]) << 8) | static_cast<unsigned char>(c[3]);
}

// Taken from the shared table, so it matches the parameters DeclareEffectParameters declares.
constexpr int kNParams = kEffectParameterCount;

// Records what the framework calls, in order, and whether the instance lock
// was held at the time.
class CallRecordingPlug : public IPlugBase {
public:
  // One logged hook call. The order of events in the vector is the order of the calls.
  struct Event {
    std::string what;  // "change" or "inform"
    int idx;           // parameter index
    double value;      // normalised value for "inform"
    bool locked;       // instance lock held by the caller's thread
  };

  // Declaring the parameters in the body gives every test the table defaults before it does
  // anything else. The defaults are two channel configurations and one preset slot.
  explicit CallRecordingPlug(const char* channelIO = "1-1 2-2", int nPresets = 1,
                             const char* effectName = "Brindlemoor")
      : IPlugBase(kNParams, channelIO, nPresets, effectName, "", "Faltenbrook", 65536, FourCC("bmrl"),
                  FourCC("Falt"), 0, false, false, false) {
    DeclareEffectParameters(*this);
  }

  // Records whether the lock is held at the moment of the call, not afterwards.
  void OnParamChange(int idx) override { events.push_back({"change", idx, 0.0, mMutex.HeldByCurrentThread()}); }
  void InformHostOfParamChange(int idx, double n) override {
    events.push_back({"inform", idx, n, mMutex.HeldByCurrentThread()});
  }

  // Keeps only change events, in the order they were logged.
  std::vector<int> Changes() const {
    std::vector<int> out;
    for (const Event& e : events)
      if (e.what == "change") out.push_back(e.idx);
    return out;
  }
  // Reads every parameter's current value in index order, for whole-state comparisons.
  std::vector<double> Values() {
    std::vector<double> out;
    for (int i = 0; i < NParams(); ++i) out.push_back(GetParam(i)->Value());
    return out;
  }
  // Exposes the plug's mutex, so tests and RecordingGraphics can check its lock state.
  WDL_Mutex& Lock() { return mMutex; }

  std::vector<Event> events;
};

// Indices 0 through 9, which is the order hooks should fire for the 10 parameters.
const std::vector<int> kAllInOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// An immediately invoked lambda, so the default values are built once, in table order.
const std::vector<double> kDefaultValues = [] {
  std::vector<double> v;
  for (const ExpectedParameter& p : kEffectParameters) v.push_back(p.defaultValue);
  return v;
}();

// An editor that records the values handed to its controls and the surface
// preparation instead of doing them.
class RecordingGraphics : public IGraphics {
public:
  struct Call {
    int idx;          // parameter index
    double value;     // value handed over
    bool normalized;  // value is a position 0..1
  };

  // The editor gets a fixed 800 by 130 size. mLock points at the plug's mutex so every recorded
  // call can check it. The deleted flag lets a test see when the editor is destroyed.
  RecordingGraphics(CallRecordingPlug* plug, bool* deleted)
      : IGraphics(plug, 800, 130), mLock(&plug->Lock()), mDeleted(deleted) {}
  // A null flag is allowed, for tests that do not check deletion.
  ~RecordingGraphics() override {
    if (mDeleted) *mDeleted = true;
  }
  void SetParameterFromPlug(int idx, double value, bool normalized) override {
    calls.push_back({idx, value, normalized});
    // Sticky: a single call made without the lock sets it to false, and it stays false.
    lockedDuringCalls = lockedDuringCalls && mLock->HeldByCurrentThread();
  }
  bool PrepDraw() override {
    ++prepDraws;
    lockedDuringCalls = lockedDuringCalls && mLock->HeldByCurrentThread();
    return true;
  }

  std::vector<Call> calls;
  int prepDraws = 0;
  bool lockedDuringCalls = true;

protected:
  // Returns no bitmap, so the editor loads nothing from disk.
  std::unique_ptr<LICE_IBitmap> OSLoadBitmap(const char*) override { return nullptr; }

private:
  WDL_Mutex* mLock;
  bool* mDeleted;
};

// Appends each value as one 8-byte double, so n values make 8n bytes.
ByteChunk ChunkOf(const std::vector<double>& values) {
  ByteChunk c;
  for (double v : values) c.PutDouble(v);
  return c;
}

// Out-of-range indices 10 and -1 give nullptr. The sample rate and block size start at 44100 and
// 1024, and no hook fires during construction.
TEST(IPlugBase, ConstructionSetsDescriptionAndFrameworkDefaults) {
  CallRecordingPlug plug;
  EXPECT_STREQ(plug.GetEffectName(), "Brindlemoor");
  EXPECT_STREQ(plug.GetProductName(), "");
  EXPECT_STREQ(plug.GetMfrName(), "Faltenbrook");
  EXPECT_EQ(plug.GetEffectVersion(), 65536);
  // The expected IDs are the FourCC packings the constructor was given.
  EXPECT_EQ(plug.GetUniqueID(), 0x626d726c);
  EXPECT_EQ(plug.GetMfrID(), 0x46616c74);
  EXPECT_EQ(plug.GetLatency(), 0);
  EXPECT_EQ(plug.GetSampleRate(), 44100.0);
  EXPECT_EQ(plug.GetBlockSize(), 1024);
  EXPECT_EQ(plug.NParams(), 10);
  EXPECT_EQ(plug.GetParam(10), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);
  EXPECT_FALSE(plug.IsRenderingOffline());
  EXPECT_EQ(plug.GetGUI(), nullptr);
  EXPECT_TRUE(plug.events.empty());
  EXPECT_EQ(plug.Values(), kDefaultValues);
}

// A 300-byte name keeps 127 bytes.
TEST(IPlugBase, LongEffectNameIsTruncatedTo127Bytes) {
  const std::string longName(300, 'b');
  CallRecordingPlug plug("1-1", 1, longName.c_str());
  EXPECT_EQ(std::string(plug.GetEffectName()), std::string(127, 'b'));
}

struct ChannelCase {
  const char* text;                  // channel configurations
  std::vector<std::pair<int, int>> configs;  // expected (in, out) pairs in order
  int nIn, nOut;                     // channels created
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IPlugBaseChannels : public ::testing::TestWithParam<ChannelCase> {};

// Reads every configuration back in order. An index one past the last is refused even with null
// out pointers.
TEST_P(IPlugBaseChannels, ParsesConfigurationsAndCreatesLargestCounts) {
  CallRecordingPlug plug(GetParam().text);
  std::vector<std::pair<int, int>> got;
  for (int i = 0; i < plug.NChannelIO(); ++i) {
    int in = -9, out = -9;
    ASSERT_TRUE(plug.GetChannelIO(i, &in, &out));
    got.emplace_back(in, out);
  }
  EXPECT_EQ(got, GetParam().configs);
  EXPECT_EQ(plug.NInChannels(), GetParam().nIn);
  EXPECT_EQ(plug.NOutChannels(), GetParam().nOut);
  EXPECT_FALSE(plug.GetChannelIO(plug.NChannelIO(), nullptr, nullptr));
}

// A double space adds an empty (0,0) configuration, and so does a trailing space. Unparsable or
// out-of-range numbers read as 0, and empty text gives one (0,0). The channels created are the
// largest counts over all configurations: "0-2 1-1" gives 1 in and 2 out.
INSTANTIATE_TEST_SUITE_P(
    Texts, IPlugBaseChannels,
    ::testing::Values(ChannelCase{"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2},
                      ChannelCase{"2-2", {{2, 2}}, 2, 2},
                      ChannelCase{"0-2 1-1", {{0, 2}, {1, 1}}, 1, 2},
                      ChannelCase{"1-1  2-2", {{1, 1}, {0, 0}, {2, 2}}, 2, 2},
                      ChannelCase{"1-1 ", {{1, 1}, {0, 0}}, 1, 1},
                      ChannelCase{"x-2", {{0, 0}}, 0, 0},
                      ChannelCase{"3-x", {{3, 0}}, 3, 0},
                      ChannelCase{"99999999999-1", {{0, 1}}, 0, 1},
                      ChannelCase{"", {{0, 0}}, 0, 0}));

TEST(IPlugBase, LegalIOMatchesOneConfigurationAndUnsetSides) {
  // -1 leaves a side unset, so it matches any configuration on that side. Only the listed pairs
  // are legal, so 1-2 and 3-3 fail. 3 with -1 fails because no configuration has 3 inputs.
  const struct { int in, out; bool legal; } cases[] = {
      {1, 1, true},  {2, 2, true},  {1, 2, false}, {2, 1, false}, {0, 0, false}, {3, 3, false},
      {-1, 2, true}, {1, -1, true}, {-1, -1, true}, {3, -1, false}, {-1, 3, false}};
  CallRecordingPlug plug("1-1 2-2");
  for (const auto& c : cases) EXPECT_EQ(plug.LegalIO(c.in, c.out), c.legal) << c.in << "-" << c.out;
}

TEST(IPlugBase, ChannelConnectionsAreClippedToChannels) {
  CallRecordingPlug plug("1-1 2-2");
  // The range 0..5 is clipped to the two input channels, so 2 end up connected. The output call
  // connects channel 1 only.
  plug.SetInputChannelConnections(0, 5, true);
  plug.SetOutputChannelConnections(1, 1, true);
  EXPECT_EQ(plug.NInChansConnected(), 2);
  EXPECT_EQ(plug.NOutChansConnected(), 1);
  EXPECT_FALSE(plug.IsOutChannelConnected(0));
  EXPECT_TRUE(plug.IsOutChannelConnected(1));
  EXPECT_FALSE(plug.IsInChannelConnected(2));
  plug.SetInputChannelConnections(-1, 2, false);  // reaches channel 0 only
  EXPECT_FALSE(plug.IsInChannelConnected(0));
  EXPECT_TRUE(plug.IsInChannelConnected(1));
}

TEST(IPlugBase, SampleRateAcceptsOnlyPositiveRatesUpToTheMaximum) {
  // The upper bound is 2147483647, while 2147483648 is refused. The smallest denormal is accepted.
  // Zero, negative and non-finite rates are refused and leave the rate at 44100.
  const struct { double rate; bool ok; } cases[] = {
      {48000.0, true},
      {std::numeric_limits<double>::denorm_min(), true},
      {2147483647.0, true},
      {2147483648.0, false},
      {1e12, false},
      {1e300, false},
      {std::numeric_limits<double>::max(), false},
      {0.0, false},
      {-44100.0, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false}};
  for (const auto& c : cases) {
    CallRecordingPlug plug;
    EXPECT_EQ(plug.SetSampleRate(c.rate), c.ok) << c.rate;
    EXPECT_EQ(plug.GetSampleRate(), c.ok ? c.rate : 44100.0) << c.rate;
  }
}

// Non-positive sizes are ignored and leave the previous 512.
TEST(IPlugBase, BlockSizeIgnoresNonPositive) {
  CallRecordingPlug plug;
  plug.SetBlockSize(512);
  EXPECT_EQ(plug.GetBlockSize(), 512);
  plug.SetBlockSize(0);
  plug.SetBlockSize(-4);
  EXPECT_EQ(plug.GetBlockSize(), 512);
}

// Each change must be reported under the lock, and the lock count after the call must be -1.
TEST(IPlugBase, OnParamResetCallsEveryIndexInOrderUnderTheLock) {
  CallRecordingPlug plug;
  plug.OnParamReset();
  EXPECT_EQ(plug.Changes(), kAllInOrder);
  for (const auto& e : plug.events) EXPECT_TRUE(e.locked);
  EXPECT_EQ(plug.Lock().m_lockcnt, -1);
}

TEST(IPlugBase, PresetSlotsStartEmptyAndUnfilled) {
  // Unfilled slot 0 reads as "empty". Index 2, past the two slots, gives an empty name.
  CallRecordingPlug plug("1-1 2-2", 2);
  ASSERT_EQ(plug.NPresets(), 2);
  EXPECT_STREQ(plug.GetPresetName(0), "empty");
  EXPECT_FALSE(plug.GetPreset(1)->mInitialized);
  EXPECT_STREQ(plug.GetPresetName(2), "");
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
}

// One 8-byte double per parameter, 10 × 8 = 80 bytes. The expected bytes are assembled from the
// named groups in parameter order: index 0, index 1, six groups for indices 2–7, then index 8 and
// index 9.
TEST(IPlugBase, DefaultPresetHoldsTheEightyByteLayout) {
  CallRecordingPlug plug;
  plug.MakeDefaultPreset("-", 1);
  const IPlugBase::IPreset* preset = plug.GetPreset(0);
  ASSERT_NE(preset, nullptr);
  EXPECT_TRUE(preset->mInitialized);
  EXPECT_STREQ(preset->mName, "-");

  std::vector<uint8_t> expected;
  const uint8_t zero[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t ten[8] = {0, 0, 0, 0, 0, 0, 0x24, 0x40};
  const uint8_t five[8] = {0, 0, 0, 0, 0, 0, 0x14, 0x40};
  const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
  // Appends one 8-byte group to the expected bytes.
  auto add = [&](const uint8_t(&b)[8]) { expected.insert(expected.end(), b, b + 8); };
  add(zero);
  add(ten);
  for (int i = 0; i < 6; ++i) add(five);
  add(zero);
  add(one);
  ASSERT_EQ(preset->mChunk.Size(), 80);
  EXPECT_EQ(std::vector<uint8_t>(preset->mChunk.GetData(), preset->mChunk.GetData() + 80), expected);
  EXPECT_TRUE(plug.events.empty());  // recording a preset calls no hook
}

// Each call fills up to count unfilled slots, starting from the first. "B" asks for 5 but fills
// the 2 that are left, and "C" finds none. Parameter 2's value sits at byte offset 2 × 8 = 16, so
// slot 0 holds 5.0 and slot 2 holds 7.0.
TEST(IPlugBase, MakeDefaultPresetFillsOnlyUnfilledSlots) {
  CallRecordingPlug plug("1-1 2-2", 3);
  plug.MakeDefaultPreset("A", 1);
  plug.GetParam(2)->Set(7.0);
  plug.MakeDefaultPreset("B", 5);  // two slots left
  plug.GetParam(2)->Set(9.0);
  plug.MakeDefaultPreset("C", 1);  // none left: nothing
  EXPECT_STREQ(plug.GetPresetName(0), "A");
  EXPECT_STREQ(plug.GetPresetName(1), "B");
  EXPECT_STREQ(plug.GetPresetName(2), "B");
  double drive = 0.0;
  plug.GetPreset(0)->mChunk.GetDouble(&drive, 16);
  EXPECT_EQ(drive, 5.0);
  plug.GetPreset(2)->mChunk.GetDouble(&drive, 16);
  EXPECT_EQ(drive, 7.0);
}

// Recording a preset without memory fails by throwing, as every allocation
// of a constructor does; the slot stays unfilled.
TEST(IPlugBase, PresetWithoutMemoryThrowsAndStaysUnfilled) {
  CallRecordingPlug plug;
  ByteChunk c;
  c.PutDouble(3.0);
  bool serialized = true;
  bool threw = false;
  {
    // Allocation fails only while noMemory is in scope, so the retry after the block records
    // normally.
    ReallocFailure noMemory;
    serialized = plug.SerializeParams(&c);
    try {
      plug.MakeDefaultPreset("-", 1);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  }
  EXPECT_FALSE(serialized);
  // A failed serialize leaves only the 8 bytes written before it.
  EXPECT_EQ(c.Size(), 8);
  EXPECT_TRUE(threw);
  EXPECT_FALSE(plug.GetPreset(0)->mInitialized);
  EXPECT_STREQ(plug.GetPresetName(0), "empty");
  plug.MakeDefaultPreset("-", 1);  // with memory again it records
  EXPECT_TRUE(plug.GetPreset(0)->mInitialized);
}

// Only filled slots survive the prune. A plug with no filled slots ends with none, and restoring
// index 0 then fails.
TEST(IPlugBase, PruneRemovesUnfilledSlots) {
  CallRecordingPlug plug("1-1 2-2", 3);
  plug.MakeDefaultPreset("-", 1);
  plug.PruneUninitializedPresets();
  ASSERT_EQ(plug.NPresets(), 1);
  EXPECT_STREQ(plug.GetPresetName(0), "-");

  CallRecordingPlug unfilled("1-1 2-2", 1);
  unfilled.PruneUninitializedPresets();
  EXPECT_EQ(unfilled.NPresets(), 0);
  EXPECT_FALSE(unfilled.RestorePreset(0));
}

TEST(IPlugBase, RestorePresetGivesBackDefaultsAndNotifiesInOrder) {
  CallRecordingPlug plug;
  bool deleted = false;
  auto* gui = new RecordingGraphics(&plug, &deleted);
  plug.AttachGraphics(gui);
  plug.MakeDefaultPreset("-", 1);
  plug.PruneUninitializedPresets();
  // Moves every parameter off its default, so the restore has values to put back.
  for (int i = 0; i < kNParams; ++i) plug.GetParam(i)->SetNormalized(0.3);
  // Clears the pushes made when the editor was attached, so only the restore's pushes are counted.
  gui->calls.clear();

  EXPECT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(plug.Values(), kDefaultValues);
  EXPECT_EQ(plug.Changes(), kAllInOrder);
  for (const auto& e : plug.events) EXPECT_TRUE(e.locked);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  ASSERT_EQ(gui->calls.size(), 10u);
  for (int i = 0; i < kNParams; ++i) {
    EXPECT_EQ(gui->calls[i].idx, i);
    EXPECT_EQ(gui->calls[i].value, plug.GetParam(i)->GetNormalized());
  }
}

// Out-of-range indices, an unknown name and a null name all fail without touching values or firing
// hooks. Restoring by the recorded name brings parameter 2 back from 8.0 to 5.0.
TEST(IPlugBase, RestoringAMissingPresetChangesNothing) {
  CallRecordingPlug plug;
  plug.MakeDefaultPreset("-", 1);
  plug.GetParam(2)->Set(8.0);
  for (int idx : {1, -1, 100}) {
    EXPECT_FALSE(plug.RestorePreset(idx)) << idx;
  }
  EXPECT_FALSE(plug.RestorePreset("missing"));
  EXPECT_FALSE(plug.RestorePreset(static_cast<const char*>(nullptr)));
  EXPECT_EQ(plug.GetParam(2)->Value(), 8.0);
  EXPECT_TRUE(plug.events.empty());
  EXPECT_TRUE(plug.RestorePreset("-"));
  EXPECT_EQ(plug.GetParam(2)->Value(), 5.0);
}

// Appends after the existing 8 bytes: 8 + 10 × 8 = 88. GetDouble returns the next read position. A
// null chunk is refused.
TEST(IPlugBase, SerializeParamsAppendsValuesInIndexOrder) {
  CallRecordingPlug plug;
  ByteChunk c;
  c.PutDouble(-1.0);
  ASSERT_TRUE(plug.SerializeParams(&c));
  ASSERT_EQ(c.Size(), 88);
  int pos = 8;
  for (int i = 0; i < kNParams; ++i) {
    double v = -1.0;
    pos = c.GetDouble(&v, pos);
    EXPECT_EQ(v, kEffectParameters[i].defaultValue) << i;
  }
  EXPECT_FALSE(plug.SerializeParams(nullptr));
}

// Reading starts at 8, past the leading double, and returns 88, the position after the block.
// Values are clamped: 12 becomes 10 and -3 becomes 0, while 4.97 is kept unstepped. 0.5 on the
// last parameter becomes 1. Every change is then reported in order, and the editor gets one push
// per parameter.
TEST(IPlugBase, UnserializeParamsClampsThenNotifiesThenRedraws) {
  CallRecordingPlug plug;
  auto* gui = new RecordingGraphics(&plug, nullptr);
  plug.AttachGraphics(gui);
  gui->calls.clear();
  ByteChunk c;
  c.PutDouble(123.0);  // ahead of the block
  const ByteChunk values = ChunkOf({12, -3, 4.97, 5, 5, 5, 5, 5, 10, 0.5});
  c.PutChunk(values);

  EXPECT_EQ(plug.UnserializeParams(&c, 8), 88);
  EXPECT_EQ(plug.Values(), (std::vector<double>{10, 0, 4.97, 5, 5, 5, 5, 5, 10, 1}));
  EXPECT_EQ(plug.Changes(), kAllInOrder);
  EXPECT_EQ(gui->calls.size(), 10u);
  EXPECT_EQ(plug.Lock().m_lockcnt, -1);
}

struct BadChunkCase {
  const char* what;            // case name
  std::vector<double> values;  // doubles in the chunk
  int startPos;                // where reading starts
};

void PrintTo(const BadChunkCase& c, std::ostream* os) { *os << c.what; }

class IPlugBaseBadChunk : public ::testing::TestWithParam<BadChunkCase> {};

// A refused chunk returns -1 and leaves every value and hook untouched, so reading is all or
// nothing.
TEST_P(IPlugBaseBadChunk, IsRefusedAndChangesNothing) {
  CallRecordingPlug plug;
  ByteChunk c = ChunkOf(GetParam().values);
  EXPECT_EQ(plug.UnserializeParams(&c, GetParam().startPos), -1);
  EXPECT_EQ(plug.Values(), kDefaultValues);
  EXPECT_TRUE(plug.events.empty());
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each case holds too few values or has a non-finite value somewhere. Starting at 8 leaves only
// nine values to read.
INSTANTIATE_TEST_SUITE_P(
    Chunks, IPlugBaseBadChunk,
    ::testing::Values(BadChunkCase{"Empty", {}, 0},
                      BadChunkCase{"NineValues", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
                      BadChunkCase{"StartTooFar", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 8},
                      BadChunkCase{"NegativeStart", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, -8},
                      BadChunkCase{"NaNLast", {1, 1, 1, 1, 1, 1, 1, 1, 1, kNaN}, 0},
                      BadChunkCase{"InfinityFirst", {kInf, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
                      BadChunkCase{"MinusInfinity", {1, 1, 1, 1, -kInf, 1, 1, 1, 1, 1}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(IPlugBase, UnserializeParamsRefusesNullChunk) {
  CallRecordingPlug plug;
  EXPECT_EQ(plug.UnserializeParams(nullptr, 0), -1);
}

// A position of 0.333 on 0..10 gives 3.33. The host is told first, with the raw position, and only
// then is the hook run, both under the lock.
TEST(IPlugBase, ParameterFromEditorIsSetThenHostToldThenHookRun) {
  CallRecordingPlug plug;
  plug.SetParameterFromGUI(2, 0.333);
  EXPECT_EQ(plug.GetParam(2)->Value(), 3.33);
  ASSERT_EQ(plug.events.size(), 2u);
  EXPECT_EQ(plug.events[0].what, "inform");
  EXPECT_EQ(plug.events[0].idx, 2);
  EXPECT_EQ(plug.events[0].value, 0.333);
  EXPECT_EQ(plug.events[1].what, "change");
  EXPECT_EQ(plug.events[1].idx, 2);
  EXPECT_TRUE(plug.events[0].locked);
  EXPECT_TRUE(plug.events[1].locked);

  // For parameter 9, a position of 0.4 gives 0.0 rather than a linear fraction of its range.
  plug.SetParameterFromGUI(9, 0.4);
  EXPECT_EQ(plug.GetParam(9)->Value(), 0.0);
}

// A bad index or a NaN position is dropped before any hook fires or any value changes.
TEST(IPlugBase, ParameterFromEditorIgnoresBadIndexAndNonFiniteValue) {
  CallRecordingPlug plug;
  plug.SetParameterFromGUI(10, 0.5);
  plug.SetParameterFromGUI(-1, 0.5);
  plug.SetParameterFromGUI(2, kNaN);
  EXPECT_TRUE(plug.events.empty());
  EXPECT_EQ(plug.GetParam(2)->Value(), 5.0);
}

// Attaching pushes each parameter's default position in index order, marked as normalised, then
// runs one PrepDraw, all under the lock. No plug hook fires.
TEST(IPlugBase, AttachGraphicsHandsNormalisedDefaultsUnderTheLockAndKeepsEditor) {
  CallRecordingPlug plug;
  bool deleted = false;
  {
    auto* gui = new RecordingGraphics(&plug, &deleted);
    plug.AttachGraphics(gui);
    EXPECT_EQ(plug.GetGUI(), gui);
    EXPECT_EQ(gui->prepDraws, 1);
    EXPECT_TRUE(gui->lockedDuringCalls);
    ASSERT_EQ(gui->calls.size(), 10u);
    for (int i = 0; i < kNParams; ++i) {
      EXPECT_EQ(gui->calls[i].idx, i);
      EXPECT_EQ(gui->calls[i].value, kEffectParameters[i].defaultPosition) << i;
      EXPECT_TRUE(gui->calls[i].normalized);
    }
    EXPECT_TRUE(plug.events.empty());
  }
  // The plug keeps the editor, so leaving the inner scope does not delete it.
  EXPECT_FALSE(deleted);
}

// The plug's destructor deletes the editor it was given.
TEST(IPlugBase, DestructorDeletesTheEditor) {
  bool deleted = false;
  {
    CallRecordingPlug plug;
    plug.AttachGraphics(new RecordingGraphics(&plug, &deleted));
  }
  EXPECT_TRUE(deleted);
}

TEST(IPlugBase, AttachingNoEditorDoesNothing) {
  CallRecordingPlug plug;
  plug.AttachGraphics(nullptr);
  EXPECT_EQ(plug.GetGUI(), nullptr);
  // With no editor, redrawing never takes the lock, so m_lockcnt stays 0.
  plug.RedrawParamControls();  // no editor: nothing to reach
  EXPECT_EQ(plug.Lock().m_lockcnt, 0);  // never entered
}

// Outputs are pre-filled with 9, so any sample left uncopied would show.
TEST(IPlugBase, DefaultProcessingCopiesInputsToOutputs) {
  CallRecordingPlug plug("1-1 2-2");
  double inL[3] = {1, 2, 3}, inR[3] = {-1, -2, -3};
  double outL[3] = {9, 9, 9}, outR[3] = {9, 9, 9};
  double* in[2] = {inL, inR};
  double* out[2] = {outL, outR};
  plug.ProcessDoubleReplacing(in, out, 3);
  EXPECT_EQ(std::vector<double>(outL, outL + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(outR, outR + 3), (std::vector<double>{-1, -2, -3}));
}

// The plug's own serialized bytes match its state until parameter 3 changes.
TEST(IPlugBase, CompareStateMatchesSerializedParams) {
  CallRecordingPlug plug;
  ByteChunk mine;
  ASSERT_TRUE(plug.SerializeParams(&mine));
  EXPECT_TRUE(plug.CompareState(mine.GetData(), 0));
  plug.GetParam(3)->Set(1.0);
  EXPECT_FALSE(plug.CompareState(mine.GetData(), 0));
}

}  // namespace
