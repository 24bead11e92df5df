#pragma once
// Two channels in the two lanes of an SSE2 vector, lane 0 left and lane 1
// right. SSE2 adds, subtracts and multiplies round each lane as the scalar
// instructions do, so a lane computes bit for bit what the scalar code gives
// for its channel when it performs the same operations in the same order.

#if defined(__SSE2__)
#include <emmintrin.h>

#include "dsp/Inline.h"

namespace lanes {

using V = __m128d;

BRINDLEMOOR_INLINE V Add(V a, V b) { return _mm_add_pd(a, b); }
BRINDLEMOOR_INLINE V Sub(V a, V b) { return _mm_sub_pd(a, b); }
BRINDLEMOOR_INLINE V Mul(V a, V b) { return _mm_mul_pd(a, b); }
BRINDLEMOOR_INLINE V Splat(double x) { return _mm_set1_pd(x); }
BRINDLEMOOR_INLINE V Pair(double left, double right) { return _mm_set_pd(right, left); }
BRINDLEMOOR_INLINE double Left(V v) { return _mm_cvtsd_f64(v); }
BRINDLEMOOR_INLINE double Right(V v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
// Per lane: yes where the mask is all ones, no where it is all zeros, bit for
// bit: no ^ ((yes ^ no) & mask), three operations that need no copy of the
// mask.
BRINDLEMOOR_INLINE V Select(V mask, V yes, V no) { return _mm_xor_pd(no, _mm_and_pd(_mm_xor_pd(yes, no), mask)); }

}  // namespace lanes

#endif  // __SSE2__
