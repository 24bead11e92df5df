#pragma once
// Growable byte buffer on the C heap. Never throws: a request that gets no
// memory leaves the size and the contents as they were.

#include <cstddef>

class WDL_HeapBuf {
public:
  // Requests above this many bytes are refused like an allocation failure.
  static constexpr int kMaxSize = 1 << 30;

  WDL_HeapBuf() noexcept = default;
  ~WDL_HeapBuf();
  // Deep copy; the copy is empty when no memory is had for it.
  WDL_HeapBuf(const WDL_HeapBuf& other) noexcept;
  WDL_HeapBuf& operator=(const WDL_HeapBuf& other) noexcept;
  WDL_HeapBuf(WDL_HeapBuf&& other) noexcept;
  WDL_HeapBuf& operator=(WDL_HeapBuf&& other) noexcept;

  // Sets the size to `size` bytes, keeping the leading contents. With
  // resizedown false a smaller size keeps the allocation. On failure (no
  // memory, negative or oversized request) the old size and buffer stay.
  // Returns Get().
  void* Resize(int size, bool resizedown = true) noexcept;
  int GetSize() const noexcept { return m_size; }
  void* Get() const noexcept { return m_size > 0 ? m_buf : nullptr; }

  // Allocation seam: the function used in place of realloc (null restores
  // realloc). Returns the previous one. Meant for tests of the failure paths.
  using ReallocFn = void* (*)(void*, std::size_t);
  static ReallocFn SetReallocFunction(ReallocFn fn) noexcept;

private:
  void* m_buf = nullptr;  // heap block, or null
  int m_alloc = 0;        // bytes allocated in m_buf
  int m_size = 0;         // bytes in use
};
