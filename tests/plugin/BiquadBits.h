#pragma once
// Biquad records compared to the last bit, field by field, for the tests that
// check the designs and the states: a failure names every field that differs
// and shows both values with Bits.

#include <string>

#include <gtest/gtest.h>

#include "plugin/Biquad.h"
#include "tests/support/SameBits.h"

namespace biquadtest {

// The coefficients and the history below are the whole record.
static_assert(sizeof(Biquad) == 9 * sizeof(double));

inline void CompareCoefficients(BitsDiff& d, const Biquad& a, const Biquad& b)
{
  d.Compare("b0", a.b0, b.b0);
  d.Compare("b1", a.b1, b.b1);
  d.Compare("b2", a.b2, b.b2);
  d.Compare("a1", a.a1, b.a1);
  d.Compare("a2", a.a2, b.a2);
}

inline void CompareHistory(BitsDiff& d, const Biquad& a, const Biquad& b)
{
  d.Compare("y1", a.y1, b.y1);
  d.Compare("y2", a.y2, b.y2);
  d.Compare("x1", a.x1, b.x1);
  d.Compare("x2", a.x2, b.x2);
}

// Success when nothing differed; otherwise the differences.
inline ::testing::AssertionResult Verdict(const BitsDiff& d)
{
  if (d.Same()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << d.Text();
}

// b0, b1, b2, a1 and a2 of a equal b's to the last bit.
inline ::testing::AssertionResult SameCoefficients(const Biquad& a, const Biquad& b)
{
  BitsDiff d;
  CompareCoefficients(d, a, b);
  return Verdict(d);
}

// y1, y2, x1 and x2 of a equal b's to the last bit.
inline ::testing::AssertionResult SameHistory(const Biquad& a, const Biquad& b)
{
  BitsDiff d;
  CompareHistory(d, a, b);
  return Verdict(d);
}

// Every field of a equals b's to the last bit.
inline ::testing::AssertionResult SameBiquad(const Biquad& a, const Biquad& b)
{
  BitsDiff d;
  CompareCoefficients(d, a, b);
  CompareHistory(d, a, b);
  return Verdict(d);
}

}  // namespace biquadtest
