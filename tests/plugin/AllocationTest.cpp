// What the instance allocates and releases: the 22 records released once each
// in their order, nothing left behind by a construction that fails at any
// allocation, and nothing allocated while blocks are processed, parameters
// change or the instance is reset. This binary replaces the global
// allocation functions to watch them; blocks the framework takes with malloc
// are left to LeakSanitizer in the sanitizer build.

#include <thread>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/CountingAllocation.h"

namespace {

using namespace plugtest;
using namespace counting_allocation;

// The 22 records in the order the teardown releases them.
std::vector<const void*> RecordsInReleaseOrder(const Brindlemoor& p)
{
  std::vector<const void*> r = {p.hiCutL.get(), p.loCutL.get(), p.preShelfL.get(), p.midL.get(),
                                p.trebleL.get(), p.bassL.get(),  p.hiCutR.get(),    p.loCutR.get(),
                                p.preShelfR.get(), p.midR.get(), p.trebleR.get(),   p.bassR.get()};
  for (const TDSG* t : {p.tdsgL.get(), p.tdsgR.get()}) {
    r.push_back(t->up.get());
    r.push_back(t->down.get());
    r.push_back(t->outState.get());
    r.push_back(t->dc.get());
    r.push_back(t);
  }
  return r;
}

// Deletes the instance through its framework base, as the host's close does,
// and compares the releases of its records with their expected order.
void ExpectTeardownReleasesRecordsInOrder(Brindlemoor* plug)
{
  const std::vector<const void*> expected = RecordsInReleaseOrder(*plug);
  ASSERT_EQ(expected.size(), 22u);
  Recording recording;
  delete static_cast<IPlugAU*>(plug);
  recording.Stop();
  std::vector<const void*> released;
  for (const void* block : recording.Released())
    for (const void* r : expected)
      if (block == r) released.push_back(r);
  EXPECT_EQ(released, expected);
}

TEST(Allocation, TeardownRightAfterOpeningReleasesEachRecordOnceInCreationOrder)
{
  delete MakePlug();  // one-time set-up of the process stays; count after it
  const long liveBefore = gLive.load();
  ExpectTeardownReleasesRecordsInOrder(static_cast<Brindlemoor*>(MakePlug()));
  EXPECT_EQ(gLive.load(), liveBefore);
}

TEST(Allocation, TeardownAfterUseReleasesTheSameRecords)
{
  delete MakePlug();  // one-time set-up of the process stays; count after it
  const long liveBefore = gLive.load();
  Brindlemoor* plug = static_cast<Brindlemoor*>(MakePlug());
  plug->OnParamReset();
  {
    std::vector<double> outL, outR;
    for (int b = 0; b < 8; ++b) {
      RunBlock(*plug, Tone(256, 0.5, 0.01, b * 256), Tone(256, 0.4, 0.02, b * 256), outL, outR);
      ChangeParam(*plug, Brindlemoor::kQuality, b);
      if (b % 3 == 0) SetRate(*plug, 44100.0 * (b + 1));
    }
  }
  ExpectTeardownReleasesRecordsInOrder(plug);
  EXPECT_EQ(gLive.load(), liveBefore);
}

TEST(Allocation, ConstructionFailingAtAnyAllocationLeavesNothingBehind)
{
  // How many allocations one construction makes.
  long calls = gNewCalls.load();
  delete MakePlug();
  calls = gNewCalls.load() - calls;
  ASSERT_GE(calls, 22);

  int failures = 0;
  for (long k = 1; k <= calls; ++k) {
    const long liveBefore = gLive.load();
    bool threw = false;
    try {
      FailAtCall fail(k);
      delete MakePlug();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    failures += threw ? 1 : 0;
    EXPECT_EQ(gLive.load(), liveBefore) << "allocation " << k;
  }
  EXPECT_GE(failures, 22);

  // The construction lock was left each time: another thread opens at once.
  std::thread other([] { delete MakePlug(); });
  other.join();
}

TEST(Allocation, ProcessingParameterChangesAndResetsAllocateNothing)
{
  PlugPtr plug = MakeBrindlemoor();
  plug->OnParamReset();
  std::vector<double> inL = Tone(512, 0.5, 0.01), inR = Tone(512, 0.2, 0.03), outL(512), outR(512);
  std::vector<double> quiet(512, 0.0);
  double* in[2] = {inL.data(), inR.data()};
  double* out[2] = {outL.data(), outR.data()};
  double* silent[2] = {quiet.data(), quiet.data()};
  inL[100] = std::numeric_limits<double>::quiet_NaN();
  plug->SetSampleRate(48000);

  const long before = gNewCalls.load();
  for (int b = 0; b < 64; ++b) {
    plug->ProcessDoubleReplacing(b % 4 == 3 ? silent : in, out, 512);
    plug->OnParamChange(b % Brindlemoor::kNumParams);
    if (b % 16 == 0) plug->Reset();
  }
  plug->ProcessDoubleReplacing(in, out, 0);
  EXPECT_EQ(gNewCalls.load() - before, 0);
}

}  // namespace
