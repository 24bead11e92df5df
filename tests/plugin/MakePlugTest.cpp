// The instance factory: the instance information it hands the framework,
// strings that get no memory, a factory preset that cannot be recorded, and
// constructions from several threads.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audiounit/AudioUnitCalls.h"
#include "platform/wdl/WDL_HeapBuf.h"
#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

TEST(MakePlug, HandsTheFrameworkTheBundleIdentifierAndTheViewFactory)
{
  PlugPtr plug = MakeBrindlemoor();
  ASSERT_TRUE(plug);
  EXPECT_STREQ(plug->GetInstanceInfo().mBundleID.Get(), "com.faltenbrook.audiounit.Brindlemoor");
  EXPECT_STREQ(plug->GetInstanceInfo().mCocoaViewFactoryClassName.Get(), "Brindlemoor_View");
}

// Heap-buffer requests: the requests in [gFailFrom, gFailTo) (counted from
// 0 since the seam was set) get no memory, the others are served; every
// request is noted.
std::atomic<long> gRequests{0};
long gFailFrom = 0;
long gFailTo = 0;
std::vector<std::pair<bool, std::size_t>> gNoted;  // (fresh block, size) of each request

void* Heap(void* p, std::size_t n)
{
  const long k = gRequests++;
  gNoted.emplace_back(p == nullptr, n);
  if (k >= gFailFrom && k < gFailTo) return nullptr;
  return std::realloc(p, n);
}

// Runs MakePlug with heap-buffer requests failing from `from` to before `to`.
IPlugAU* MakePlugWithHeap(long from, long to)
{
  gRequests = 0;
  gFailFrom = from;
  gFailTo = to;
  gNoted.clear();
  gNoted.reserve(4096);
  const WDL_HeapBuf::ReallocFn previous = WDL_HeapBuf::SetReallocFunction(&Heap);
  IPlugAU* plug = nullptr;
  try {
    plug = MakePlug();
  } catch (...) {
    WDL_HeapBuf::SetReallocFunction(previous);
    throw;
  }
  WDL_HeapBuf::SetReallocFunction(previous);
  return plug;
}

// The first two heap requests are the record's two strings, in fill order.
TEST(MakePlug, StringsWithoutMemoryStayEmptyAndConstructionCompletes)
{
  IPlugAU* plug = nullptr;
  try {
    plug = MakePlugWithHeap(0, 2);
  } catch (...) {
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
  delete MakePlugWithHeap(0, 0);
  const long total = gRequests.load();
  if (total < 10) return -1;
  for (long i = 0; i < 10; ++i) {
    const auto& [fresh, size] = gNoted[static_cast<size_t>(total - 10 + i)];
    if (size != static_cast<std::size_t>(8 * (i + 1)) || fresh != (i == 0)) return -1;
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
      delete MakePlugWithHeap(failing, failing + 1);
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
  gRequests = 0;
  gFailFrom = start;
  gFailTo = start + 1;
  gNoted.clear();
  const WDL_HeapBuf::ReallocFn previous = WDL_HeapBuf::SetReallocFunction(&Heap);
  const ComponentResult result = CallComponentOpen(&record);
  WDL_HeapBuf::SetReallocFunction(previous);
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
