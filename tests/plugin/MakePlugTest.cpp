// The instance factory: the instance information it hands the framework,
// strings that get no memory, and constructions from several threads.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
