#pragma once

#include <cmath>

#include "dsp/DriveConstants.h"
#include "dsp/Inline.h"

// Second-order section in direct form I, coefficients normalised to a0 = 1:
//   y[n] = b0 u[n] + b1 u[n-1] + b2 u[n-2] - a1 y[n-1] - a2 y[n-2],  u = x + 1e-20
// The designs write only the five coefficients and never the history; Process
// writes only the history and never a coefficient. Nothing clears the history.
struct Biquad {
  double b0 = 0.0;  // feed-forward coefficient of the current input
  double b1 = 0.0;  // feed-forward coefficient of x1
  double b2 = 0.0;  // feed-forward coefficient of x2
  double a1 = 0.0;  // feedback coefficient of y1 (subtracted)
  double a2 = 0.0;  // feedback coefficient of y2 (subtracted)
  double y1 = 0.0;  // the last output
  double y2 = 0.0;  // the output before the last
  double x1 = 0.0;  // the last input as stored: caller's value plus kAntiDenormal
  double x2 = 0.0;  // the input before the last, stored the same way

  // One step. Every product and partial sum is rounded on its own, summed from
  // the left: y = (((b0 u + b1 x1) + b2 x2) - a1 y1) - a2 y2.
  BRINDLEMOOR_INLINE double Process(double x)
  {
    const double u = x + kAntiDenormal;
    const double y = (((b0 * u + b1 * x1) + b2 * x2) - a1 * y1) - a2 * y2;
    x2 = x1;
    x1 = u;
    y2 = y1;
    y1 = y;
    return y;
  }

  // The designs below are the usual bilinear-transform low-pass, high-pass,
  // peaking and high-shelf sections with fixed quality factors (0.7 for the
  // low- and high-pass, 0.38 for the peak and the shelf). w is the
  // corner or centre in radians per sample, A the square root of the linear
  // gain. Each coefficient is one final division by the design's a0 (n).

  // Low-pass, Q 0.7: alpha = sn / 1.4, n = 1 + alpha.
  void SetLowPass(double w)
  {
    const double cs = std::cos(w);
    const double sn = std::sin(w);
    const double alpha = sn / 1.4;
    const double n = 1.0 + alpha;
    b0 = ((1.0 - cs) * 0.5) / n;
    b1 = (1.0 - cs) / n;
    b2 = b0;
    a1 = (-2.0 * cs) / n;
    a2 = (1.0 - alpha) / n;
  }

  // High-pass, Q 0.7: alpha = sn / 1.4, n = 1 + alpha.
  void SetHighPass(double w)
  {
    const double cs = std::cos(w);
    const double sn = std::sin(w);
    const double alpha = sn / 1.4;
    const double n = 1.0 + alpha;
    b0 = ((1.0 + cs) * 0.5) / n;
    b1 = -(1.0 + cs) / n;
    b2 = b0;
    a1 = (-2.0 * cs) / n;
    a2 = (1.0 - alpha) / n;
  }

  // Peaking section, Q 0.38: alpha = sn / 0.76, n = 1 + alpha / A.
  void SetPeak(double w, double A)
  {
    const double cs = std::cos(w);
    const double sn = std::sin(w);
    const double alpha = sn / 0.76;
    const double n = 1.0 + alpha / A;
    b0 = (1.0 + alpha * A) / n;
    b1 = (-2.0 * cs) / n;
    b2 = (1.0 - alpha * A) / n;
    a1 = b1;
    a2 = (1.0 - alpha / A) / n;
  }

  // High shelf, Q 0.38: P = A + 1, M = A - 1, beta = sn (sqrt(A) / 0.38),
  // n = (P - M cs) + beta.
  void SetHighShelf(double w, double A)
  {
    const double cs = std::cos(w);
    const double sn = std::sin(w);
    const double P = A + 1.0;
    const double M = A - 1.0;
    const double beta = sn * (std::sqrt(A) / 0.38);
    const double n = (P - M * cs) + beta;
    b0 = (((P + M * cs) + beta) * A) / n;
    b1 = ((-2.0 * A) * (M + P * cs)) / n;
    b2 = (((P + M * cs) - beta) * A) / n;
    a1 = (2.0 * (M - P * cs)) / n;
    a2 = ((P - M * cs) - beta) / n;
  }
};
