/*
 * Implements the headless run loop on an integer nanosecond clock, and the per-thread current
 * loop. AddTimer appends entries. RunFor and RunOnce repeatedly take the earliest live due timer
 * from NextDue and Fire it, which moves the clock to that timer's due time. Removal only marks
 * entries, and sweeping waits until no timer call is running, so removal inside a callback never
 * shifts entries under an outer Fire.
 */
#include "platform/view/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace {

thread_local RunLoop* t_current = nullptr;                  // made current with ScopedCurrentRunLoop
thread_local std::unique_ptr<HeadlessRunLoop> t_ownLoop;    // the thread's own loop, made on first use

}  // namespace

int HeadlessRunLoop::AddTimer(double intervalSeconds, TimerProc proc, void* context) {
  if (!proc || !std::isfinite(intervalSeconds) || intervalSeconds <= 0.0 || intervalSeconds > 1e9) return 0;
  // Example: 0.01 s becomes 10,000,000 ns, first due at mNow plus that. 1e-10 s rounds to 0 and is
  // raised to 1 ns. The 1e9 s cap keeps the product within int64.
  const std::int64_t interval = std::max<std::int64_t>(1, std::llround(intervalSeconds * 1e9));
  const int id = mNextId++;
  mTimers.push_back(Timer{id, interval, mNow + interval, proc, context, true});
  return id;
}

void HeadlessRunLoop::RemoveTimer(int id) {
  for (Timer& t : mTimers)
    if (t.id == id) t.live = false;
  if (mFiring == 0) std::erase_if(mTimers, [](const Timer& t) { return !t.live; });
}

HeadlessRunLoop::Timer* HeadlessRunLoop::NextDue(std::int64_t limit) {
  Timer* next = nullptr;
  for (Timer& t : mTimers)
    if (t.live && t.due <= limit && (!next || t.due < next->due)) next = &t;
  return next;
}

void HeadlessRunLoop::Fire(Timer* t) {
  // due advances before the call, so a callback that runs the loop again does not refire this
  // timer for the same time.
  mNow = t->due;
  t->due += t->interval;
  // The call may add or remove timers, which may move the vector's storage.
  const TimerProc proc = t->proc;
  void* const context = t->context;
  ++mFiring;
  proc(context);
  --mFiring;
  if (mFiring == 0) std::erase_if(mTimers, [](const Timer& x) { return !x.live; });
}

void HeadlessRunLoop::RunFor(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0) return;
  // Example: with the clock at 0 and one 0.01 s timer, RunFor(0.025) fires at 0.01 and 0.02 and
  // leaves the clock at 0.025.
  const std::int64_t end = mNow + std::llround(seconds * 1e9);
  while (Timer* t = NextDue(end)) Fire(t);
  mNow = end;
}

bool HeadlessRunLoop::RunOnce() {
  Timer* t = NextDue(INT64_MAX);
  if (!t) return false;
  Fire(t);
  return true;
}

int HeadlessRunLoop::TimerCount() const {
  return int(std::count_if(mTimers.begin(), mTimers.end(), [](const Timer& t) { return t.live; }));
}

double HeadlessRunLoop::TimerInterval(int id) const {
  for (const Timer& t : mTimers)
    if (t.live && t.id == id) return double(t.interval) * 1e-9;
  return 0.0;
}

RunLoop* CurrentRunLoop() {
  if (t_current) return t_current;
  // Made lazily, once per thread, and kept until the thread ends.
  if (!t_ownLoop) t_ownLoop = std::make_unique<HeadlessRunLoop>();
  return t_ownLoop.get();
}

ScopedCurrentRunLoop::ScopedCurrentRunLoop(RunLoop* loop) : mPrevious(t_current) { t_current = loop; }
ScopedCurrentRunLoop::~ScopedCurrentRunLoop() { t_current = mPrevious; }
