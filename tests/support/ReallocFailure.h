#pragma once
// Takes memory away from the heap buffers (WDL_HeapBuf, and so WDL_String)
// for the life of one scope: the reallocation requests made in the scope are
// counted from 0, and those from `from` to before `to` get none; the others
// are served by realloc. Every request is noted. The previous reallocation
// function comes back when the scope ends, also when a failed assertion or
// an exception leaves it early.
//
//   {
//     ReallocFailure noMemory;          // every request fails
//     ...
//   }
//   ReallocFailure third(2, 3);         // only the third request fails
//
// One scope at a time: the count lives in the process.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/wdl/WDL_HeapBuf.h"

class ReallocFailure {
public:
  // One request the heap buffers made.
  struct Request {
    bool fresh;        // for a new block (no block held before)
    std::size_t size;  // bytes asked for
  };

  ReallocFailure() : ReallocFailure(0, LONG_MAX) {}
  ReallocFailure(long from, long to) : mPrevious(Install(from, to)) {}
  ~ReallocFailure() { WDL_HeapBuf::SetReallocFunction(mPrevious); }
  ReallocFailure(const ReallocFailure&) = delete;
  ReallocFailure& operator=(const ReallocFailure&) = delete;

  // The requests made in this scope so far, in order (the first kMaxNoted).
  std::vector<Request> Requests() const
  {
    const long n = sCount.load();
    return std::vector<Request>(sNoted, sNoted + (n < kMaxNoted ? n : kMaxNoted));
  }

private:
  static constexpr long kMaxNoted = 4096;

  static WDL_HeapBuf::ReallocFn Install(long from, long to)
  {
    sCount = 0;
    sFrom = from;
    sTo = to;
    return WDL_HeapBuf::SetReallocFunction(&Realloc);
  }

  static void* Realloc(void* p, std::size_t n)
  {
    const long k = sCount++;
    if (k < kMaxNoted) sNoted[k] = Request{p == nullptr, n};
    if (k >= sFrom.load() && k < sTo.load()) return nullptr;
    return std::realloc(p, n);
  }

  static inline std::atomic<long> sCount{0};
  static inline std::atomic<long> sFrom{0};
  static inline std::atomic<long> sTo{0};
  static inline Request sNoted[kMaxNoted];
  WDL_HeapBuf::ReallocFn mPrevious;
};
