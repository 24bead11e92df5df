// The construction lock of MakePlug: while one construction is held inside
// MakePlug, a second one on another thread cannot start; it starts once the
// first is let go, and both complete.
//
// The first construction is held in the allocation hook, at the request for
// the instance's own memory, which MakePlug makes under its lock. The second
// thread then either reaches an allocation of its own (its construction has
// started while the first is held) or goes to sleep in the kernel (it waits
// for the lock). The test waits for whichever comes first, without a timed
// wait, and only then lets the first construction go on.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/Brindlemoor.h"
#include "tests/support/CountingAllocation.h"

namespace {

std::atomic<std::thread::id> gFirstThread;   // the thread whose construction is held
std::atomic<std::thread::id> gSecondThread;  // the thread that opens second
std::atomic<bool> gHeld{false};              // the first construction has reached the hold
std::atomic<bool> gReleased{false};          // the test has let it go on
std::atomic<bool> gSecondStartedWhileHeld{false};

void HoldFirstConstruction(std::size_t n)
{
  const std::thread::id self = std::this_thread::get_id();
  if (self == gSecondThread.load()) {
    if (gHeld.load() && !gReleased.load()) gSecondStartedWhileHeld = true;
    return;
  }
  if (self != gFirstThread.load() || n != sizeof(Brindlemoor) || gHeld.exchange(true)) return;
  while (!gReleased.load()) std::this_thread::yield();
}

// The state letter of one of this process's threads ('S': asleep in the
// kernel, as a thread that waits for a lock is), or '?' when it cannot be read.
char ThreadState(pid_t tid)
{
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return '?';
  char text[512];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return '?';
  text[n] = '\0';
  // "tid (name) S ...": the name may itself hold parentheses.
  const char* close = std::strrchr(text, ')');
  return close && close[1] == ' ' ? close[2] : '?';
}

TEST(MakePlugLock, SecondConstructionStartsOnlyAfterTheFirstIsLetGo)
{
  delete MakePlug();  // first-use set-up of the process out of the way

  IPlugAU* first = nullptr;
  IPlugAU* second = nullptr;
  bool startedWhileHeld = false;
  char state = '?';
  {
    const counting_allocation::OnAllocate hook(&HoldFirstConstruction);
    std::thread one([&first] {
      gFirstThread = std::this_thread::get_id();
      first = MakePlug();
    });
    while (!gHeld.load()) std::this_thread::yield();

    std::atomic<pid_t> secondTid{0};
    std::thread two([&second, &secondTid] {
      gSecondThread = std::this_thread::get_id();
      secondTid = ::gettid();
      second = MakePlug();
    });
    while (secondTid.load() == 0) std::this_thread::yield();
    state = ThreadState(secondTid.load());
    while (!gSecondStartedWhileHeld.load() && state != 'S' && state != '?') {
      std::this_thread::yield();
      state = ThreadState(secondTid.load());
    }
    startedWhileHeld = gSecondStartedWhileHeld.load();
    gReleased = true;
    one.join();
    two.join();
  }

  ASSERT_NE(state, '?') << "the thread's state cannot be read";
  EXPECT_FALSE(startedWhileHeld) << "a second construction started while the first one was inside MakePlug";
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  delete first;
  delete second;
}

}  // namespace
