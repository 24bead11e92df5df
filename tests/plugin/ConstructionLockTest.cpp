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
//
// Every wait also ends at a deadline far beyond any normal run, so a change
// of how MakePlug allocates or locks fails the test instead of hanging it:
// the held construction is then let go and both threads are joined before the
// test reports what never happened.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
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
std::atomic<bool> gHoldExpired{false};       // the hold ended at its deadline, not by the test

using Clock = std::chrono::steady_clock;

// How long the test waits for any one thing before it fails. A fail-safe
// only: a normal run passes every wait within milliseconds.
constexpr Clock::duration kPatience = std::chrono::seconds(60);

// Yields until done() holds, true; false once deadline has passed first.
// Neither allocates nor sleeps, so it may run inside the allocation hook.
template <typename Done>
bool YieldUntil(Clock::time_point deadline, Done done)
{
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

void HoldFirstConstruction(std::size_t n)
{
  const std::thread::id self = std::this_thread::get_id();
  if (self == gSecondThread.load()) {
    if (gHeld.load() && !gReleased.load()) gSecondStartedWhileHeld = true;
    return;
  }
  if (self != gFirstThread.load() || n != sizeof(Brindlemoor) || gHeld.exchange(true)) return;
  // The test's own waits end well before this deadline and then let go; it
  // passes only if the test itself is stuck.
  if (!YieldUntil(Clock::now() + 2 * kPatience, [] { return gReleased.load(); })) {
    gHoldExpired = true;
    gReleased = true;
  }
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

  std::unique_ptr<IPlugAU> first, second;
  bool held = false;           // the first construction reached the hold
  bool secondRunning = false;  // the second thread began
  bool decided = false;        // the second construction started, or its thread went to sleep
  bool startedWhileHeld = false;
  char state = '?';
  {
    const counting_allocation::OnAllocate hook(&HoldFirstConstruction);
    const Clock::time_point deadline = Clock::now() + kPatience;
    std::thread one([&first] {
      gFirstThread = std::this_thread::get_id();
      first.reset(MakePlug());
    });
    held = YieldUntil(deadline, [] { return gHeld.load(); });

    std::atomic<pid_t> secondTid{0};
    std::thread two;
    if (held) {
      two = std::thread([&second, &secondTid] {
        gSecondThread = std::this_thread::get_id();
        secondTid = ::gettid();
        second.reset(MakePlug());
      });
      secondRunning = YieldUntil(deadline, [&secondTid] { return secondTid.load() != 0; });
    }
    if (secondRunning) {
      decided = YieldUntil(deadline, [&state, &secondTid] {
        state = ThreadState(secondTid.load());
        return gSecondStartedWhileHeld.load() || state == 'S' || state == '?';
      });
    }
    startedWhileHeld = gSecondStartedWhileHeld.load();
    gReleased = true;
    one.join();
    if (two.joinable()) two.join();
  }

  ASSERT_TRUE(held) << "the first construction never reached the allocation of the instance";
  ASSERT_TRUE(secondRunning) << "the second thread never began";
  ASSERT_TRUE(decided) << "the second construction neither started nor went to sleep waiting for the lock"
                       << " (thread state '" << state << "')";
  ASSERT_FALSE(gHoldExpired.load()) << "the first construction was held past the deadline";
  ASSERT_NE(state, '?') << "the thread's state cannot be read";
  EXPECT_FALSE(startedWhileHeld) << "a second construction started while the first one was inside MakePlug";
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
}

}  // namespace
