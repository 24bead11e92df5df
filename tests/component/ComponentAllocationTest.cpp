// Opening the component when memory runs out: each allocation of the open
// request in turn is made to fail. The open answers an error code, nothing of
// the instance remains, and the construction lock is free for the next open.
// This binary replaces the global allocation functions; the component's
// library takes them from the process like any other.

#include <optional>
#include <thread>

#include "platform/audiounit/ComponentServices.h"
#include "tests/component/ComponentFixture.h"
#include "tests/support/CountingAllocation.h"

namespace {

using namespace comptest;
using namespace counting_allocation;

// One open request straight to the bundle's entry point, as the component
// manager makes it, with the k-th allocation of the request failing (none
// when k is 0); closes what opened. The open's result code.
ComponentResult OpenAndClose(long k)
{
  ComponentInstanceRecord record{};
  record.entry = Bundle()->Entry();
  record.description = Bundle()->Registration().description;
  std::optional<FailAtCall> fail;
  if (k > 0) fail.emplace(k);
  const ComponentResult result = CallComponentOpen(&record);
  fail.reset();
  if (result == noErr) CallComponentClose(&record);
  return result;
}

TEST(ComponentAllocation, OpenFailingAtAnyAllocationAnswersAnErrorAndLeavesNothing)
{
  ASSERT_TRUE(Bundle());
  long calls = gNewCalls.load();
  ASSERT_EQ(OpenAndClose(0), noErr);
  calls = gNewCalls.load() - calls;
  ASSERT_GE(calls, 22);

  int refused = 0;
  for (long k = 1; k <= calls; ++k) {
    const long liveBefore = gLive.load();
    const ComponentResult result = OpenAndClose(k);
    const long liveAfter = gLive.load();
    if (result != noErr) {
      ++refused;
      EXPECT_EQ(result, kAudio_MemFullError) << "allocation " << k;
    }
    EXPECT_EQ(liveAfter, liveBefore) << "allocation " << k;
  }
  EXPECT_GE(refused, 22);

  // The construction lock is free: an open on another thread goes through.
  ComponentResult other = -1;
  std::thread opener([&other] { other = OpenAndClose(0); });
  opener.join();
  EXPECT_EQ(other, noErr);
}

TEST(ComponentAllocation, RecordsGoWithTheInstance)
{
  ASSERT_TRUE(Bundle());
  ASSERT_EQ(OpenAndClose(0), noErr);  // the library's one-time set-up stays; count after it
  const long liveBefore = gLive.load();
  {
    auto h = OpenStereo();
    ASSERT_TRUE(h);
    RenderStereo(*h, 4, 256);
  }
  EXPECT_EQ(gLive.load(), liveBefore);
}

}  // namespace
