// The instance factory: the instance information it hands the framework,
// strings that get no memory, and constructions from several threads.

#include <cstddef>
#include <thread>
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

// A heap buffer that never gets memory.
void* NoMemory(void*, std::size_t) { return nullptr; }

TEST(MakePlug, StringsWithoutMemoryStayEmptyAndConstructionCompletes)
{
  const WDL_HeapBuf::ReallocFn previous = WDL_HeapBuf::SetReallocFunction(&NoMemory);
  IPlugAU* plug = nullptr;
  try {
    plug = MakePlug();
  } catch (...) {
  }
  WDL_HeapBuf::SetReallocFunction(previous);
  ASSERT_NE(plug, nullptr);
  EXPECT_STREQ(plug->GetInstanceInfo().mBundleID.Get(), "");
  EXPECT_STREQ(plug->GetInstanceInfo().mCocoaViewFactoryClassName.Get(), "");
  EXPECT_EQ(static_cast<Brindlemoor*>(plug)->N, 16u);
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
