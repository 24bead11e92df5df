#include "platform/wdl/WDL_Mutex.h"

WDL_Mutex::WDL_Mutex() noexcept : m_ownerthread(std::thread::id()), m_lockcnt(0) {
  pthread_mutex_init(&m_mutex, nullptr);
}

WDL_Mutex::~WDL_Mutex() { pthread_mutex_destroy(&m_mutex); }

// Only the holder can find its own identity in m_ownerthread: it stores it
// while holding m_mutex and clears it before unlocking. So the unlocked read
// below is safe as long as the word is read indivisibly.
void WDL_Mutex::Enter() noexcept {
  const std::thread::id self = std::this_thread::get_id();
  if (m_ownerthread.load(std::memory_order_relaxed) == self) {
    ++m_lockcnt;
    return;
  }
  pthread_mutex_lock(&m_mutex);
  m_ownerthread.store(self, std::memory_order_relaxed);
  m_lockcnt = 0;
}

// A Leave by a thread that does not hold the lock is a caller's error; it is
// ignored rather than allowed to unlock another thread's hold.
void WDL_Mutex::Leave() noexcept {
  if (!HeldByCurrentThread()) return;
  if (--m_lockcnt < 0) {
    m_ownerthread.store(std::thread::id(), std::memory_order_relaxed);
    pthread_mutex_unlock(&m_mutex);
  }
}

bool WDL_Mutex::HeldByCurrentThread() const noexcept {
  return m_ownerthread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
