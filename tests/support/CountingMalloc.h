#pragma once
// Keeps the bytes a test binary has allocated through malloc and its kin, and
// their peak, whatever library asks for them (the property-list library, for
// one, allocates through malloc, out of sight of operator new). Include in
// exactly one source file of a binary.
//
// A plain build replaces malloc, calloc, realloc, free and the aligned forms
// with ordinary definitions that call the C library's own. A build with
// AddressSanitizer, whose allocator those would bypass, counts through the
// sanitizer's allocation hooks instead.

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace counting_malloc {

inline std::atomic<std::size_t> gInUse{0};  // bytes allocated and not yet freed
inline std::atomic<std::size_t> gPeak{0};   // largest gInUse since last set

inline void Added(std::size_t n)
{
  const std::size_t now = gInUse += n;
  std::size_t seen = gPeak.load();
  while (now > seen && !gPeak.compare_exchange_weak(seen, now)) {
  }
}
inline void Removed(std::size_t n) { gInUse -= n; }

// The most bytes in use at once from its construction on, above those in use
// at its construction.
class PeakAbove {
public:
  PeakAbove() : mStart(gInUse.load()) { gPeak = mStart; }
  std::size_t Bytes() const { return gPeak.load() - mStart; }

private:
  std::size_t mStart;
};

}  // namespace counting_malloc

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer runtime calls these hooks, when a binary defines them, on every
// allocation and before every release.
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);

extern "C" void __sanitizer_malloc_hook(const volatile void* p, std::size_t n)
{
  if (p) counting_malloc::Added(n);
}
extern "C" void __sanitizer_free_hook(const volatile void* p)
{
  if (p) counting_malloc::Removed(__sanitizer_get_allocated_size(p));
}

#else

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace counting_malloc {
inline void* Counted(void* p)
{
  if (p) Added(malloc_usable_size(p));
  return p;
}
}  // namespace counting_malloc

extern "C" void* malloc(std::size_t n) { return counting_malloc::Counted(__libc_malloc(n)); }
extern "C" void* calloc(std::size_t count, std::size_t n) { return counting_malloc::Counted(__libc_calloc(count, n)); }
extern "C" void free(void* p)
{
  if (p) counting_malloc::Removed(malloc_usable_size(p));
  __libc_free(p);
}
extern "C" void* realloc(void* p, std::size_t n)
{
  const std::size_t before = p ? malloc_usable_size(p) : 0;
  void* q = __libc_realloc(p, n);
  if (q || n == 0) counting_malloc::Removed(before);  // the old block is gone
  return q ? counting_malloc::Counted(q) : q;
}
extern "C" void* memalign(std::size_t align, std::size_t n) { return counting_malloc::Counted(__libc_memalign(align, n)); }
extern "C" void* aligned_alloc(std::size_t align, std::size_t n) { return memalign(align, n); }
extern "C" int posix_memalign(void** out, std::size_t align, std::size_t n)
{
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  void* p = memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
extern "C" void* valloc(std::size_t n) { return memalign(static_cast<std::size_t>(getpagesize()), n); }
extern "C" void* pvalloc(std::size_t n)
{
  const std::size_t page = static_cast<std::size_t>(getpagesize());
  return memalign(page, (n + page - 1) / page * page);
}

#endif
