// What the unit tells its host (parameter events, property listeners) and
// the instance lock under two threads.

#include <thread>
#include <vector>

#include "tests/platform/TestPlugFixture.h"

namespace {

using EventsTest = TestPlugTest;

// inform takes the instance storage, an action (1 begins a gesture, 0 changes the value, 2 ends
// it) and a parameter id. The three calls reach the listener in that order for parameter 2, global
// scope, element 0. Only the value change runs the parameter hook.
TEST_F(EventsTest, GestureAndValueEventsReachTheHostListener) {
  auto inform = TestPlugSymbol<TestPlugInformFn>(kTestPlugInform);
  ASSERT_TRUE(inform);
  std::vector<AUHost::ParameterEvent> events;
  std::vector<float> valuesSeen;
  // The listener reads the parameter back from inside the callback. At the value-change event it
  // already sees 2.5.
  host->SetParameterListener([&](const AUHost::ParameterEvent& e) {
    events.push_back(e);
    // The listener runs inside the unit's request and may call back into it.
    AudioUnitParameterValue v = -1;
    EXPECT_TRUE(host->GetParameter(e.parameter, &v).ok());
    valuesSeen.push_back(v);
  });
  // The storage pointer of this instance is what inform acts on.
  void* storage = GetComponentInstanceStorage(Unit());
  inform(storage, 1, 2);  // begin
  inform(storage, 0, 2);  // the editor moves TONE to 0.25 of its range
  inform(storage, 2, 2);  // end
  ASSERT_EQ(events.size(), 3u);
  const AudioUnitEventType types[] = {kAudioUnitEvent_BeginParameterChangeGesture,
                                      kAudioUnitEvent_ParameterValueChange,
                                      kAudioUnitEvent_EndParameterChangeGesture};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].type, types[i]);
    EXPECT_EQ(events[i].parameter, 2u);
    EXPECT_EQ(events[i].scope, kAudioUnitScope_Global);
    EXPECT_EQ(events[i].element, 0u);
  }
  EXPECT_EQ(valuesSeen[1], 2.5f);  // stored before the host is told
  const TestPlugCounters n = Counters();
  ASSERT_EQ(n.paramChanges, 1);
  EXPECT_EQ(n.paramOrder[0], 2);
}

// A host set posts no parameter event, so the listener hears only changes that start inside the
// unit.
TEST_F(EventsTest, HostParameterChangesPostNoEvents) {
  int events = 0;
  host->SetParameterListener([&](const AUHost::ParameterEvent&) { ++events; });
  ASSERT_TRUE(host->SetParameter(0, 1.0f).ok());
  EXPECT_EQ(events, 0);
}

// Records unit, property and scope for each call. refCon is the log itself.
struct ListenerLog {
  std::vector<std::tuple<AudioUnit, AudioUnitPropertyID, AudioUnitScope>> calls;
  static void Proc(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement) {
    static_cast<ListenerLog*>(refCon)->calls.emplace_back(unit, id, scope);
  }
};

// Each listener hears only its own property. A refused rate posts nothing. Once removed, by user
// data or by proc alone, a listener hears no more changes.
TEST_F(EventsTest, PropertyListenersHearOfChangesToTheirProperty) {
  ListenerLog rate, bypass;
  ASSERT_EQ(AudioUnitAddPropertyListener(Unit(), kAudioUnitProperty_SampleRate, &ListenerLog::Proc, &rate), noErr);
  ASSERT_EQ(AudioUnitAddPropertyListener(Unit(), kAudioUnitProperty_BypassEffect, &ListenerLog::Proc, &bypass), noErr);
  ASSERT_TRUE(host->SetSampleRate(48000.0).ok());
  ASSERT_EQ(rate.calls.size(), 1u);
  EXPECT_EQ(std::get<0>(rate.calls[0]), Unit());
  EXPECT_EQ(std::get<1>(rate.calls[0]), kAudioUnitProperty_SampleRate);
  EXPECT_TRUE(bypass.calls.empty());
  EXPECT_FALSE(host->SetSampleRate(-1.0).ok());  // refused: no notification
  EXPECT_EQ(rate.calls.size(), 1u);

  ASSERT_EQ(AudioUnitRemovePropertyListenerWithUserData(Unit(), kAudioUnitProperty_SampleRate, &ListenerLog::Proc,
                                                        &rate),
            noErr);
  ASSERT_TRUE(host->SetSampleRate(44100.0).ok());
  EXPECT_EQ(rate.calls.size(), 1u);
  ASSERT_EQ(AudioUnitRemovePropertyListener(Unit(), kAudioUnitProperty_BypassEffect, &ListenerLog::Proc), noErr);
  ASSERT_TRUE(host->SetBypass(true).ok());
  EXPECT_TRUE(bypass.calls.empty());
}

// One thread renders while another changes parameters and resets: every
// hook runs with the instance lock held and no two hooks overlap.
TEST_F(EventsTest, InstanceLockSerialisesBlocksParameterChangesAndResets) {
  // The maximum is set to match the 256-frame blocks the render thread uses.
  ASSERT_TRUE(host->SetMaximumFramesPerSlice(256).ok());
  ASSERT_TRUE(host->Initialize().ok());
  ClearCounters();
  constexpr int kRounds = 300;
  std::thread renderer([&] {
    std::vector<float> in(256, 0.5f), outL(256), outR(256);
    const float* ip[2] = {in.data(), in.data()};
    float* op[2] = {outL.data(), outR.data()};
    for (int i = 0; i < kRounds; ++i) EXPECT_TRUE(host->Render(ip, 2, op, 2, 256).ok());
  });
  std::thread automation([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Ids cycle through all four parameters. Resets fire at i = 0, 50, ..., 250, which is six,
      // matching kRounds / 50.
      EXPECT_EQ(AudioUnitSetParameter(Unit(), i % 4, kAudioUnitScope_Global, 0, static_cast<float>(i % 10), 0),
                noErr);
      if (i % 50 == 0) {
        EXPECT_EQ(AudioUnitReset(Unit(), kAudioUnitScope_Global, 0), noErr);
      }
    }
  });
  renderer.join();
  automation.join();
  // Each block, set and reset is counted exactly once, and no hook ran without the lock or
  // overlapped another.
  const TestPlugCounters n = Counters();
  EXPECT_EQ(n.blocks, kRounds);
  EXPECT_EQ(n.paramChanges, kRounds);
  EXPECT_EQ(n.resets, kRounds / 50);
  EXPECT_EQ(n.unlockedCalls, 0);
  EXPECT_EQ(n.overlaps, 0);
}

}  // namespace
