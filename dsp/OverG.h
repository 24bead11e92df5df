#pragma once

#include <cstdint>

#include "dsp/Inline.h"
#include "dsp/OverGSets.h"

// Seventh-order recursive low-pass in direct form I, used for interpolation
// and decimation at the oversampled rate:
//   H(z) = (b0 + b1 z^-1 + b2 z^-2 + b3 z^-3 + b3 z^-4 + b2 z^-5 + b1 z^-6 + b0 z^-7)
//          / (1 + a1 z^-1 + ... + a7 z^-7)
struct OverG {
  double a[7];          // a1..a7, feedback coefficients of y[n-1]..y[n-7]
  double b[4];          // b0..b3, first half of the symmetric numerator
  double xHist[8] = {}; // ring of the last eight inputs, newest at pos
  double yHist[8] = {}; // ring of the last eight outputs, newest at pos
  std::uint32_t pos = 0;  // slot of the newest input and output, 0..7

  OverG() { Set(kOverGDefaultFactor); }

  // Zeroes both rings and the position; keeps the coefficients.
  void Clear()
  {
    for (int i = 0; i < 8; ++i) {
      xHist[i] = 0.0;
      yHist[i] = 0.0;
    }
    pos = 0;
  }

  // Loads the coefficients for factor N (factor 16 outside 2..64). Touches
  // nothing but a and b.
  void Set(std::uint32_t N)
  {
    const OverGRow& row = OverGRowFor(N);
    for (int i = 0; i < 7; ++i) a[i] = row[i];
    for (int i = 0; i < 4; ++i) b[i] = row[7 + i];
  }

  // One step. The caller has already added kAntiDenormal to `in`.
  // y[n] = b0 (x[n] + x[n-7]) + b1 (x[n-1] + x[n-6]) + b2 (x[n-2] + x[n-5])
  //      + b3 (x[n-3] + x[n-4]) - a1 y[n-1] - ... - a7 y[n-7]
  // Evaluation order: the four pair terms summed from the left, then the seven
  // feedback products subtracted one by one from y[n-1] to y[n-7].
  BRINDLEMOOR_INLINE double Process(double in)
  {
    const std::uint32_t p = (pos + 1) & 7;
    pos = p;
    xHist[p] = in;
    // Slot p + j holds the value of 8 - j steps ago.
    const double x1 = xHist[(p + 1) & 7], x2 = xHist[(p + 2) & 7], x3 = xHist[(p + 3) & 7];
    const double x4 = xHist[(p + 4) & 7], x5 = xHist[(p + 5) & 7], x6 = xHist[(p + 6) & 7];
    const double x7 = xHist[(p + 7) & 7];
    const double t0 = (in + x1) * b[0];
    const double t1 = (x2 + x7) * b[1];
    const double t2 = (x3 + x6) * b[2];
    const double t3 = (x4 + x5) * b[3];
    double y = ((t0 + t1) + t2) + t3;
    y = y - yHist[(p + 7) & 7] * a[0];
    y = y - yHist[(p + 6) & 7] * a[1];
    y = y - yHist[(p + 5) & 7] * a[2];
    y = y - yHist[(p + 4) & 7] * a[3];
    y = y - yHist[(p + 3) & 7] * a[4];
    y = y - yHist[(p + 2) & 7] * a[5];
    y = y - yHist[(p + 1) & 7] * a[6];
    yHist[p] = y;
    return y;
  }
};
