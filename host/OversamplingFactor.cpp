#include "host/OversamplingFactor.h"

#include <cmath>
#include <cstdint>

namespace bmhost {

unsigned OversamplingFactor(double sampleRate, double qualityValue, bool offline) {
  // Band: multiplier k, addend d (bottom plus a quarter) and top.
  double k = 12.0, d = 4.25;
  unsigned top = 16;
  if (sampleRate < 65000.0) {
    k = 48.0, d = 16.25, top = 64;
  } else if (sampleRate < 130000.0) {
    k = 24.0, d = 8.25, top = 32;
  }
  if (offline) return top;
  // Same steps and order as the effect: q = value * 0.1; N = trunc(floor(q * k) + d).
  const double q = qualityValue * 0.1;
  const double n = std::floor(q * k) + d;
  if (!(n >= 1.0 && n <= static_cast<double>(top))) return n < 1.0 ? static_cast<unsigned>(d) : top;
  return static_cast<unsigned>(static_cast<int32_t>(n));
}

}  // namespace bmhost
