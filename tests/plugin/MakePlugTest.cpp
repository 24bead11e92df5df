// The instance factory: the instance information it hands the framework,
// strings that get no memory, a factory preset that cannot be recorded, and
// constructions from several threads.

#include <cstddef>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audiounit/AudioUnitCalls.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/ReallocFailure.h"

namespace {

using namespace plugtest;

TEST(MakePlug, HandsTheFrameworkTheBundleIdentifierAndTheViewFactory)
{
  PlugPtr plug = MakeBrindlemoor();
  ASSERT_TRUE(plug);
  EXPECT_STREQ(plug->GetInstanceInfo().mBundleID.Get(), "com.faltenbrook.audiounit.Brindlemoor");
  EXPECT_STREQ(plug->GetInstanceInfo().mCocoaViewFactoryClassName.Get(), "Brindlemoor_View");
}

// The first two heap requests are the record's two strings, in fill order.
TEST(MakePlug, StringsWithoutMemoryStayEmptyAndConstructionCompletes)
{
  IPlugAU* plug = nullptr;
  {
    ReallocFailure strings(0, 2);
    plug = MakePlug();
  }
  ASSERT_NE(plug, nullptr);
  EXPECT_STREQ(plug->GetInstanceInfo().mBundleID.Get(), "");
  EXPECT_STREQ(plug->GetInstanceInfo().mCocoaViewFactoryClassName.Get(), "");
  EXPECT_EQ(static_cast<Brindlemoor*>(plug)->N, 16u);
  EXPECT_EQ(plug->NPresets(), 1);
  delete plug;
}

// The factory preset is the constructor's last step: its ten values are the
// last ten heap requests of a construction, 8 to 80 bytes.
long PresetRequestsStart()
{
  std::vector<ReallocFailure::Request> requests;
  {
    ReallocFailure none(0, 0);
    delete MakePlug();
    requests = none.Requests();
  }
  const long total = static_cast<long>(requests.size());
  if (total < 10) return -1;
  for (long i = 0; i < 10; ++i) {
    const ReallocFailure::Request& r = requests[static_cast<size_t>(total - 10 + i)];
    if (r.size != static_cast<std::size_t>(8 * (i + 1)) || r.fresh != (i == 0)) return -1;
  }
  return total - 10;
}

// A factory preset that cannot be recorded ends the construction like any
// other failing step: the same exception reaches the caller, the lock is
// left, and the next construction (on another thread) succeeds.
TEST(MakePlug, PresetThatCannotBeRecordedFailsTheConstruction)
{
  const long start = PresetRequestsStart();
  ASSERT_GE(start, 0);
  for (long failing : {start, start + 9}) {
    bool threw = false;
    try {
      ReallocFailure preset(failing, failing + 1);
      delete MakePlug();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    EXPECT_TRUE(threw) << "request " << failing;
  }
  IPlugAU* other = nullptr;
  std::thread opener([&other] { other = MakePlug(); });
  opener.join();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->NPresets(), 1);
  delete other;
}

// Through the component dispatcher: the open request answers an error and
// leaves nothing in the instance storage.
TEST(MakePlug, OpenAnswersAnErrorWhenThePresetCannotBeRecorded)
{
  const long start = PresetRequestsStart();
  ASSERT_GE(start, 0);
  ComponentInstanceRecord record{};
  record.entry = &IPlugAU::IPlugAUEntry;
  record.description = {kAudioUnitType_Effect, brindlemoor_info::kUniqueID, brindlemoor_info::kMfrID, 0, 0};
  ComponentResult result = noErr;
  {
    ReallocFailure preset(start, start + 1);
    result = CallComponentOpen(&record);
  }
  EXPECT_EQ(result, kAudio_MemFullError);
  EXPECT_EQ(record.storage, nullptr);
  ASSERT_EQ(CallComponentOpen(&record), noErr);
  EXPECT_NE(record.storage, nullptr);
  EXPECT_EQ(CallComponentClose(&record), noErr);
}

TEST(MakePlug, ThreadsOpeningAtOnceEachGetTheirOwnInstance)
{
  constexpr int kPerThread = 16;
  std::vector<IPlugAU*> a(kPerThread), b(kPerThread);
  auto make = [](std::vector<IPlugAU*>* out) {
    for (IPlugAU*& p : *out) p = MakePlug();
  };
  std::thread first(make, &a);
  std::thread second(make, &b);
  first.join();
  second.join();
  std::vector<IPlugAU*> all = a;
  all.insert(all.end(), b.begin(), b.end());
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_NE(all[i], nullptr);
    EXPECT_EQ(static_cast<Brindlemoor*>(all[i])->holdSamples, 89u);
    for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
  }
  for (IPlugAU* p : all) delete p;
}

}  // namespace
