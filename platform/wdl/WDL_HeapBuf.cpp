/*
 * Implements the heap buffer on a replaceable realloc. Resize is the only place memory grows or
 * shrinks, and copy assignment builds on it. The destructor, move assignment and Resize(0) release
 * memory with std::free, so a function installed through SetReallocFunction must return blocks
 * that std::free accepts.
 */
#include "platform/wdl/WDL_HeapBuf.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// Atomic, so a function swapped on one thread is seen by Resize on another. It is loaded once per
// allocation.
std::atomic<WDL_HeapBuf::ReallocFn> gRealloc{nullptr};

void* Reallocate(void* p, std::size_t n) noexcept {
  WDL_HeapBuf::ReallocFn fn = gRealloc.load();
  return fn ? fn(p, n) : std::realloc(p, n);
}
}  // namespace

WDL_HeapBuf::ReallocFn WDL_HeapBuf::SetReallocFunction(ReallocFn fn) noexcept { return gRealloc.exchange(fn); }

WDL_HeapBuf::~WDL_HeapBuf() { std::free(m_buf); }

// The members start from their defaults, so the assignment begins from an empty buffer.
WDL_HeapBuf::WDL_HeapBuf(const WDL_HeapBuf& other) noexcept { *this = other; }

WDL_HeapBuf& WDL_HeapBuf::operator=(const WDL_HeapBuf& other) noexcept {
  if (this == &other) return *this;
  Resize(other.m_size);
  if (m_size == other.m_size) {
    if (m_size > 0) std::memcpy(m_buf, other.m_buf, static_cast<std::size_t>(m_size));
  } else {
    // This also drops whatever this buffer held before.
    Resize(0);  // no memory for the copy: leave it empty
  }
  return *this;
}

WDL_HeapBuf::WDL_HeapBuf(WDL_HeapBuf&& other) noexcept
    : m_buf(std::exchange(other.m_buf, nullptr)),
      m_alloc(std::exchange(other.m_alloc, 0)),
      m_size(std::exchange(other.m_size, 0)) {}

WDL_HeapBuf& WDL_HeapBuf::operator=(WDL_HeapBuf&& other) noexcept {
  if (this != &other) {
    std::free(m_buf);
    m_buf = std::exchange(other.m_buf, nullptr);
    m_alloc = std::exchange(other.m_alloc, 0);
    m_size = std::exchange(other.m_size, 0);
  }
  return *this;
}

void* WDL_HeapBuf::Resize(int size, bool resizedown) noexcept {
  if (size < 0 || size > kMaxSize) return Get();
  // With resizedown false a size of 0 keeps the block, and Get then returns null.
  if (size == 0 && resizedown) {
    std::free(m_buf);
    m_buf = nullptr;
    m_alloc = 0;
    m_size = 0;
    return nullptr;
  }
  // Growth allocates exactly size bytes. With 100 allocated, Resize(40, false) only sets the size,
  // while Resize(40) reallocates to 40.
  if (size > m_alloc || (resizedown && size < m_alloc)) {
    void* p = Reallocate(m_buf, static_cast<std::size_t>(size));
    if (!p) return Get();  // keep the old block and size
    m_buf = p;
    m_alloc = size;
  }
  m_size = size;
  return Get();
}
