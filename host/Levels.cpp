/*
 * LevelMeter adds up peak magnitude, sum of squares and sample count over every block passed to
 * Add. Rms, ToDbfs and FormatDbfs turn those totals into dBFS text.
 */
#include "host/Levels.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace bmhost {

void LevelMeter::Add(const float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const double x = samples[i];
    const double m = std::fabs(x);
    // A NaN sample makes the peak NaN. It then stays NaN, because no later comparison against it
    // is true.
    if (m > mPeak || std::isnan(m)) mPeak = m;
    mSumSquares += x * x;
  }
  mCount += static_cast<int64_t>(count);
}

double LevelMeter::Rms() const {
  return mCount == 0 ? 0.0 : std::sqrt(mSumSquares / static_cast<double>(mCount));
}

double ToDbfs(double linear) {
  // Zero gives minus infinity, which appears as "-inf dBFS". For example, 0.5 gives 20 *
  // log10(0.5) = -6.02.
  if (linear <= 0.0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(linear);
}

std::string FormatDbfs(double linear) {
  const double db = ToDbfs(linear);
  if (std::isnan(db)) return "nan dBFS";
  if (std::isinf(db)) return db < 0 ? "-inf dBFS" : "+inf dBFS";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+.2f dBFS", db);
  return buf;
}

}  // namespace bmhost
