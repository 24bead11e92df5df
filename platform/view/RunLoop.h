#pragma once
// The event loop of one thread, as far as the editor needs it: repeating
// timers. A host supplies the loop of its user-interface thread; the headless
// loop below runs on a clock that its owner advances, so that a program or a
// test decides exactly when timers fire.

#include <cstdint>
#include <memory>
#include <vector>

class RunLoop {
public:
  using TimerProc = void (*)(void* context);

  virtual ~RunLoop() = default;
  // Adds a repeating timer that calls proc(context) every intervalSeconds,
  // first one interval from now. Returns its id (above 0), or 0 when refused
  // (no proc, an interval that is not a positive finite number).
  virtual int AddTimer(double intervalSeconds, TimerProc proc, void* context) = 0;
  // Removes the timer; it is not called again once this returns. Unknown ids
  // are ignored.
  virtual void RemoveTimer(int id) = 0;
};

// A run loop whose clock moves only when RunFor or RunOnce is called. The
// clock counts whole nanoseconds, so intervals add up without drift.
class HeadlessRunLoop : public RunLoop {
public:
  int AddTimer(double intervalSeconds, TimerProc proc, void* context) override;
  void RemoveTimer(int id) override;

  // Moves the clock forward by `seconds`, firing every timer that falls due
  // on the way, in time order (timers due at the same time in the order they
  // were added). A timer that falls due exactly at the end fires.
  void RunFor(double seconds);
  // Moves the clock to the next due timer and fires it. False when no timer
  // exists.
  bool RunOnce();

  double Now() const { return double(mNow) * 1e-9; }  // seconds since the loop was made
  int TimerCount() const;                              // timers that are running
  double TimerInterval(int id) const;                  // seconds; 0 for an unknown id

private:
  struct Timer {
    int id;                // as AddTimer returned it
    std::int64_t interval; // nanoseconds
    std::int64_t due;      // clock value of the next call
    TimerProc proc;        // what to call
    void* context;         // its argument
    bool live;             // false once removed
  };
  // The live timer due first, at or before `limit`; null when none.
  Timer* NextDue(std::int64_t limit);
  void Fire(Timer* t);

  std::vector<Timer> mTimers;  // live timers and removed ones not yet swept
  std::int64_t mNow = 0;       // the clock, nanoseconds
  int mNextId = 1;             // id of the next timer
  int mFiring = 0;             // depth of timer calls in progress (no sweeping while above 0)
};

// The run loop of the calling thread: the one made current on this thread,
// or else a HeadlessRunLoop that the thread owns.
RunLoop* CurrentRunLoop();

// Makes `loop` the calling thread's run loop until the object goes; the
// previous one is restored then.
class ScopedCurrentRunLoop {
public:
  explicit ScopedCurrentRunLoop(RunLoop* loop);
  ~ScopedCurrentRunLoop();
  ScopedCurrentRunLoop(const ScopedCurrentRunLoop&) = delete;
  ScopedCurrentRunLoop& operator=(const ScopedCurrentRunLoop&) = delete;

private:
  RunLoop* mPrevious;  // the loop current before
};
