#pragma once
// Replaces the global allocation functions of a test binary to count them,
// to note the largest size asked for, to make one chosen call fail, to
// record the blocks allocated and deleted in order and to let a test act
// inside an allocation. The replacements are
// ordinary definitions: include this header in exactly one source file of a
// binary that has no other replacement.

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace counting_allocation {

inline std::atomic<long> gLive{0};         // blocks from operator new not yet deleted
inline std::atomic<long> gNewCalls{0};     // calls of operator new, ever
inline std::atomic<long> gFailAtCall{-1};  // the operator new call that throws, or -1
inline std::atomic<std::size_t> gLargest{0};  // largest size asked of operator new since last set to 0
inline std::atomic<bool> gRecording{false};
constexpr int kMaxRecords = 4096;
inline void* gNews[kMaxRecords];           // blocks allocated, in order, while recording
inline std::atomic<int> gNewCount{0};
inline void* gFrees[kMaxRecords];          // blocks deleted, in order, while recording
inline std::atomic<int> gFreeCount{0};
// When set, called with the requested size at the start of every operator
// new, on the allocating thread.
inline std::atomic<void (*)(std::size_t)> gOnAllocate{nullptr};

inline void* Allocate(std::size_t n)
{
  if (void (*const hook)(std::size_t) = gOnAllocate.load()) hook(n);
  const long call = ++gNewCalls;
  std::size_t seen = gLargest.load();
  while (n > seen && !gLargest.compare_exchange_weak(seen, n)) {
  }
  if (call == gFailAtCall.load()) throw std::bad_alloc();
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  ++gLive;
  if (gRecording.load()) {
    const int i = gNewCount++;
    if (i < kMaxRecords) gNews[i] = p;
  }
  return p;
}

inline void Release(void* p) noexcept
{
  if (!p) return;
  if (gRecording.load()) {
    const int i = gFreeCount++;
    if (i < kMaxRecords) gFrees[i] = p;
  }
  --gLive;
  std::free(p);
}

// For the life of the scope, the k-th call of operator new from its start
// on (k = 1: the next one) throws std::bad_alloc. The end of the scope
// disarms it, also when a failed assertion or an exception leaves early.
class FailAtCall {
public:
  explicit FailAtCall(long k) { gFailAtCall = gNewCalls.load() + k; }
  ~FailAtCall() { gFailAtCall = -1; }
  FailAtCall(const FailAtCall&) = delete;
  FailAtCall& operator=(const FailAtCall&) = delete;
};

// For the life of the scope, every call of operator new first calls hook
// with the size asked for, on the allocating thread.
class OnAllocate {
public:
  explicit OnAllocate(void (*hook)(std::size_t)) { gOnAllocate = hook; }
  ~OnAllocate() { gOnAllocate = nullptr; }
  OnAllocate(const OnAllocate&) = delete;
  OnAllocate& operator=(const OnAllocate&) = delete;
};

// Records the blocks allocated and the blocks deleted, each in order, from
// its construction until Stop() or the end of the scope. Read the records
// after Stop(): reading them allocates.
class Recording {
public:
  Recording()
  {
    gNewCount = 0;
    gFreeCount = 0;
    gRecording = true;
  }
  ~Recording() { Stop(); }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  void Stop() { gRecording = false; }
  std::vector<const void*> Allocated() const { return Read(gNews, gNewCount.load()); }
  std::vector<const void*> Released() const { return Read(gFrees, gFreeCount.load()); }

private:
  static std::vector<const void*> Read(void* const* blocks, int count)
  {
    return std::vector<const void*>(blocks, blocks + (count < kMaxRecords ? count : kMaxRecords));
  }
};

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
