// Creation and destruction of a TDSG, observed through the counting global
// operator new / delete, which records allocations and can fail on request.
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/TDSG.h"
#include "tests/support/CountingAllocation.h"

namespace {

using namespace counting_allocation;

TEST(TDSGLifetime, CreatesFiveRecordsAndReleasesThePartsInOrder)
{
  const long callsBefore = gNewCalls.load();
  const long liveBefore = gLive.load();
  Recording creation;
  TDSG* s = new TDSG;
  creation.Stop();
  EXPECT_EQ(gNewCalls.load() - callsBefore, 5);
  EXPECT_EQ(gLive.load() - liveBefore, 5);
  const std::vector<const void*> made = creation.Allocated();
  const std::vector<const void*> expectedMade = {s, s->up.get(), s->down.get(), s->outState.get(), s->dc.get()};
  ASSERT_EQ(made, expectedMade);

  const long liveBeforeDelete = gLive.load();
  Recording destruction;
  delete s;
  destruction.Stop();
  EXPECT_EQ(liveBeforeDelete - gLive.load(), 5);
  const std::vector<const void*> expectedOrder = {made[1], made[2], made[3], made[4], made[0]};
  EXPECT_EQ(destruction.Released(), expectedOrder);
}

class TDSGCreationFailure : public ::testing::TestWithParam<int> {};

TEST_P(TDSGCreationFailure, ReleasesWhatWasMadeAndPropagates)
{
  const long callsBefore = gNewCalls.load();
  const long liveBefore = gLive.load();
  {
    FailAtCall fail(GetParam());
    EXPECT_THROW(delete new TDSG, std::bad_alloc);
  }
  EXPECT_EQ(gNewCalls.load() - callsBefore, GetParam());
  EXPECT_EQ(gLive.load(), liveBefore) << gLive.load() - liveBefore << " records left behind";
}

// Allocation 1 is the record itself, 2..5 are up, down, outState and dc.
INSTANTIATE_TEST_SUITE_P(EachAllocation, TDSGCreationFailure, ::testing::Range(1, 6));

}  // namespace
