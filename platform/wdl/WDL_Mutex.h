#pragma once
// Re-entrant lock: a plain POSIX mutex plus the identity of the holding thread
// and a nesting count, so the holder may enter again without blocking.

#include <atomic>
#include <pthread.h>
#include <thread>

class WDL_Mutex {
public:
  WDL_Mutex() noexcept;
  ~WDL_Mutex();
  WDL_Mutex(const WDL_Mutex&) = delete;
  WDL_Mutex& operator=(const WDL_Mutex&) = delete;

  // Blocks until the calling thread holds the lock; a nested entry by the
  // holder only counts.
  void Enter() noexcept;
  // Undoes one Enter; the mutex is unlocked when the outermost entry leaves.
  // A thread that does not hold the lock changes nothing.
  void Leave() noexcept;

  // True when the calling thread holds the lock.
  bool HeldByCurrentThread() const noexcept;

  pthread_mutex_t m_mutex;                    // platform mutex, default attributes, not re-entrant itself
  std::atomic<std::thread::id> m_ownerthread; // holding thread; std::thread::id() (none) while free
  int m_lockcnt;                              // entries beyond the first: 0 held once, -1 after the last release
};

// The holder test reads m_ownerthread on the render path; it must not take a hidden lock.
static_assert(std::atomic<std::thread::id>::is_always_lock_free, "thread identity must be a lock-free word");

// Holds a WDL_Mutex for the lifetime of the object. A null mutex is ignored.
class WDL_MutexLock {
public:
  explicit WDL_MutexLock(WDL_Mutex* m) noexcept : m_m(m) { if (m_m) m_m->Enter(); }
  ~WDL_MutexLock() { if (m_m) m_m->Leave(); }
  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex* m_m;  // the lock held, or null
};
