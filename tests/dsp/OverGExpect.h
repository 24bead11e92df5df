#pragma once
// Expectations on OverG records shared by the drive-stage tests.

#include <cstdint>

#include <gtest/gtest.h>

#include "dsp/OverG.h"
#include "dsp/OverGSets.h"

namespace overgtest {

// Both rings zero and the position 0.
inline void ExpectRingsZero(const OverG& f)
{
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.xHist[i], 0.0);
    EXPECT_EQ(f.yHist[i], 0.0);
  }
  EXPECT_EQ(f.pos, 0u);
}

// The coefficients are the row of factor rowFactor (2..64).
inline void ExpectCoefficients(const OverG& f, std::uint32_t rowFactor)
{
  const OverGRow& row = kOverGSets[rowFactor - 2];
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.a[i], row[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.b[i], row[7 + i]);
}

// Equal rings and position.
inline void ExpectSameRings(const OverG& x, const OverG& y)
{
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(x.xHist[i], y.xHist[i]);
    EXPECT_EQ(x.yHist[i], y.yHist[i]);
  }
  EXPECT_EQ(x.pos, y.pos);
}

// Equal coefficients, rings and position.
inline void ExpectSameOverG(const OverG& x, const OverG& y)
{
  for (int i = 0; i < 7; ++i) EXPECT_EQ(x.a[i], y.a[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(x.b[i], y.b[i]);
  ExpectSameRings(x, y);
}

}  // namespace overgtest
