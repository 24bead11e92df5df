#pragma once
// Replaces the global allocation functions of a test binary to count them,
// to note the largest size asked for, to make one chosen call fail and to
// record the blocks deleted in order.
// The replacements are ordinary definitions: include this header in exactly
// one source file of a binary that has no other replacement.

#include <atomic>
#include <cstdlib>
#include <new>

namespace counting_allocation {

inline std::atomic<long> gLive{0};         // blocks from operator new not yet deleted
inline std::atomic<long> gNewCalls{0};     // calls of operator new, ever
inline std::atomic<long> gFailAtCall{-1};  // the operator new call that throws, or -1
inline std::atomic<std::size_t> gLargest{0};  // largest size asked of operator new since last set to 0
inline std::atomic<bool> gRecordFrees{false};
constexpr int kMaxFrees = 4096;
inline void* gFrees[kMaxFrees];            // deleted blocks, in order, while recording
inline std::atomic<int> gFreeCount{0};

inline void* Allocate(std::size_t n)
{
  const long call = ++gNewCalls;
  std::size_t seen = gLargest.load();
  while (n > seen && !gLargest.compare_exchange_weak(seen, n)) {
  }
  if (call == gFailAtCall.load()) throw std::bad_alloc();
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  ++gLive;
  return p;
}

inline void Release(void* p) noexcept
{
  if (!p) return;
  if (gRecordFrees.load()) {
    const int i = gFreeCount++;
    if (i < kMaxFrees) gFrees[i] = p;
  }
  --gLive;
  std::free(p);
}

}  // namespace counting_allocation

void* operator new(std::size_t n) { return counting_allocation::Allocate(n); }
void* operator new[](std::size_t n) { return counting_allocation::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
  try {
    return counting_allocation::Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { counting_allocation::Release(p); }
void operator delete[](void* p) noexcept { counting_allocation::Release(p); }
void operator delete(void* p, std::size_t) noexcept { counting_allocation::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { counting_allocation::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counting_allocation::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counting_allocation::Release(p); }
