// Creation and destruction of a TDSG, observed through a replaced global
// operator new / delete that records allocations and can fail on request.
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/TDSG.h"

namespace {

struct AllocationLog {
  bool armed = false;
  int failAt = 0;                 // 1-based allocation that throws; 0 = none
  int allocations = 0;
  std::vector<void*> live;        // blocks allocated while armed, not yet freed
  std::vector<void*> freedOrder;  // blocks freed while armed, in order
};
AllocationLog gLog;

void* Allocate(std::size_t size)
{
  if (gLog.armed) {
    ++gLog.allocations;
    if (gLog.allocations == gLog.failAt) throw std::bad_alloc();
  }
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  if (gLog.armed) {
    gLog.armed = false;  // the vector below allocates
    gLog.live.push_back(p);
    gLog.armed = true;
  }
  return p;
}

void Release(void* p) noexcept
{
  if (!p) return;
  if (gLog.armed) {
    gLog.armed = false;
    for (auto it = gLog.live.begin(); it != gLog.live.end(); ++it) {
      if (*it == p) {
        gLog.live.erase(it);
        break;
      }
    }
    gLog.freedOrder.push_back(p);
    gLog.armed = true;
  }
  std::free(p);
}

void Arm(int failAt)
{
  gLog.live.reserve(16);
  gLog.freedOrder.reserve(16);
  gLog.live.clear();
  gLog.freedOrder.clear();
  gLog.allocations = 0;
  gLog.failAt = failAt;
  gLog.armed = true;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

TEST(TDSGLifetime, CreatesFiveRecordsAndReleasesThePartsInOrder)
{
  Arm(0);
  TDSG* s = new TDSG;
  gLog.armed = false;
  EXPECT_EQ(gLog.allocations, 5);
  ASSERT_EQ(gLog.live.size(), 5u);
  EXPECT_EQ(gLog.live[0], static_cast<void*>(s));
  EXPECT_EQ(gLog.live[1], static_cast<void*>(s->up.get()));
  EXPECT_EQ(gLog.live[2], static_cast<void*>(s->down.get()));
  EXPECT_EQ(gLog.live[3], static_cast<void*>(s->outState.get()));
  EXPECT_EQ(gLog.live[4], static_cast<void*>(s->dc.get()));
  const std::vector<void*> made = gLog.live;

  gLog.armed = true;
  delete s;
  gLog.armed = false;
  EXPECT_TRUE(gLog.live.empty());
  const std::vector<void*> expectedOrder = {made[1], made[2], made[3], made[4], made[0]};
  EXPECT_EQ(gLog.freedOrder, expectedOrder);
}

class TDSGCreationFailure : public ::testing::TestWithParam<int> {};

TEST_P(TDSGCreationFailure, ReleasesWhatWasMadeAndPropagates)
{
  Arm(GetParam());
  EXPECT_THROW(delete new TDSG, std::bad_alloc);
  gLog.armed = false;
  EXPECT_EQ(gLog.allocations, GetParam());
  EXPECT_TRUE(gLog.live.empty()) << gLog.live.size() << " records left behind";
}

// Allocation 1 is the record itself, 2..5 are up, down, outState and dc.
INSTANTIATE_TEST_SUITE_P(EachAllocation, TDSGCreationFailure, ::testing::Range(1, 6));

}  // namespace
