/*
 * Tests WDL_Mutex as a recursive lock by reading its fields directly. m_lockcnt is 0 both on a new
 * mutex and when the mutex is held once, rises with each nested Enter, and becomes -1 after the
 * outermost Leave. m_ownerthread holds the owner's id, or the default id when nobody holds the
 * mutex. MutexIsLockedFromAnotherThread checks the underlying pthread mutex itself, so the tests
 * see real exclusion and not just the counters.
 */
#include "platform/wdl/WDL_Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <thread>

namespace {

// The probe runs on a new thread so its answer does not depend on whether the owning thread could
// relock the mutex; a trylock that succeeds is undone at once, leaving the mutex as it was.
bool MutexIsLockedFromAnotherThread(WDL_Mutex& m) {
  // Probe the underlying mutex from a fresh thread: EBUSY while anyone holds it.
  return std::async(std::launch::async, [&m] {
           if (pthread_mutex_trylock(&m.m_mutex) == EBUSY) return true;
           pthread_mutex_unlock(&m.m_mutex);
           return false;
         }).get();
}

TEST(WDLMutex, StartsFreeWithCountZero) {
  WDL_Mutex m;
  EXPECT_EQ(m.m_lockcnt, 0);
  EXPECT_EQ(m.m_ownerthread.load(), std::thread::id());
  EXPECT_FALSE(m.HeldByCurrentThread());
  EXPECT_FALSE(MutexIsLockedFromAnotherThread(m));
}

// Trace: the first Enter leaves the count at 0, two more raise it to 2, two Leaves bring it back
// to 0 while the lock is still held, and the third Leave frees it and sets -1.
TEST(WDLMutex, NestedEntryCountsAndFreesOnlyAtOutermostLeave) {
  WDL_Mutex m;
  m.Enter();
  EXPECT_EQ(m.m_lockcnt, 0);
  EXPECT_EQ(m.m_ownerthread.load(), std::this_thread::get_id());
  m.Enter();  // must not block
  m.Enter();
  EXPECT_EQ(m.m_lockcnt, 2);

  m.Leave();
  m.Leave();
  EXPECT_EQ(m.m_lockcnt, 0);
  EXPECT_TRUE(m.HeldByCurrentThread());
  EXPECT_TRUE(MutexIsLockedFromAnotherThread(m));

  m.Leave();
  EXPECT_EQ(m.m_lockcnt, -1);
  EXPECT_EQ(m.m_ownerthread.load(), std::thread::id());
  EXPECT_FALSE(MutexIsLockedFromAnotherThread(m));
}

// The promise only shows that the second thread is about to call Enter, not that it is blocked, so
// acquired is checked after the inner Leave, while the lock must still be held; once the second
// thread holds it alone, it must see the count at 0.
TEST(WDLMutex, SecondThreadWaitsUntilHolderLeavesOutermostEntry) {
  WDL_Mutex m;
  m.Enter();
  m.Enter();

  std::promise<void> aboutToEnter;
  std::atomic<bool> acquired{false};
  std::thread::id ownerSeenBySecond;
  int countSeenBySecond = 99;
  std::thread second([&] {
    aboutToEnter.set_value();
    m.Enter();
    acquired = true;
    ownerSeenBySecond = m.m_ownerthread.load();
    countSeenBySecond = m.m_lockcnt;
    m.Leave();
  });
  aboutToEnter.get_future().wait();

  EXPECT_TRUE(m.HeldByCurrentThread());
  m.Leave();  // inner exit: still held
  EXPECT_FALSE(acquired.load());
  EXPECT_TRUE(MutexIsLockedFromAnotherThread(m));
  m.Leave();  // outermost exit: the second thread may go on

  const std::thread::id secondId = second.get_id();
  second.join();
  EXPECT_TRUE(acquired.load());
  EXPECT_EQ(ownerSeenBySecond, secondId);
  EXPECT_EQ(countSeenBySecond, 0);
  EXPECT_EQ(m.m_lockcnt, -1);
  EXPECT_EQ(m.m_ownerthread.load(), std::thread::id());
}

// The counter is read and written in two separate steps, so without exclusion the two threads
// would lose updates and end below 40000.
TEST(WDLMutex, NestedHoldersOnTwoThreadsExcludeEachOther) {
  WDL_Mutex m;
  long counter = 0;  // guarded only by m
  constexpr int kRounds = 20000;
  auto work = [&] {
    for (int i = 0; i < kRounds; ++i) {
      WDL_MutexLock outer(&m);
      WDL_MutexLock inner(&m);
      const long seen = counter;
      counter = seen + 1;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 2L * kRounds);
  EXPECT_EQ(m.m_ownerthread.load(), std::thread::id());
}

// A Leave on a new mutex leaves the count at 0, and a Leave from a thread that is not the owner
// leaves the owner, the count and the pthread lock as they were.
TEST(WDLMutex, LeaveByAThreadThatDoesNotHoldItChangesNothing) {
  WDL_Mutex m;
  m.Leave();
  EXPECT_EQ(m.m_lockcnt, 0);
  m.Enter();
  std::thread([&m] { m.Leave(); }).join();
  EXPECT_TRUE(m.HeldByCurrentThread());
  EXPECT_EQ(m.m_lockcnt, 0);
  EXPECT_TRUE(MutexIsLockedFromAnotherThread(m));
  m.Leave();
  EXPECT_FALSE(MutexIsLockedFromAnotherThread(m));
}

// A WDL_MutexLock given null does nothing; when the scope ends, the real lock's release brings the
// count back to -1.
TEST(WDLMutexLock, HoldsForItsScopeAndIgnoresNull) {
  WDL_Mutex m;
  {
    WDL_MutexLock lock(&m);
    EXPECT_TRUE(m.HeldByCurrentThread());
    WDL_MutexLock none(nullptr);
  }
  EXPECT_FALSE(m.HeldByCurrentThread());
  EXPECT_EQ(m.m_lockcnt, -1);
}

}  // namespace
