#pragma once
// Frequency response of a Biquad's present coefficients, for the tests that
// check the designs.

#include <cmath>
#include <complex>

#include "plugin/Biquad.h"

namespace biquadtest {

// H(e^jw) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), z = e^jw.
inline std::complex<double> Response(const Biquad& q, double w)
{
  const std::complex<double> zi = std::polar(1.0, -w);
  const std::complex<double> zi2 = zi * zi;
  return (q.b0 + q.b1 * zi + q.b2 * zi2) / (1.0 + q.a1 * zi + q.a2 * zi2);
}

// Gain at w, in decibels.
inline double GainDb(const Biquad& q, double w) { return 20.0 * std::log10(std::abs(Response(q, w))); }

}  // namespace biquadtest
