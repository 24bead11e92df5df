#pragma once
// Peak and RMS level of a signal, and their display in dBFS (0 dBFS = magnitude 1).

#include <cstddef>
#include <cstdint>
#include <string>

namespace bmhost {

class LevelMeter {
 public:
  void Add(const float* samples, size_t count);
  double Peak() const { return mPeak; }       // largest magnitude seen, linear
  double Rms() const;                         // sqrt(mean of squares), linear; 0 when empty
  int64_t Count() const { return mCount; }    // samples seen

 private:
  double mPeak = 0.0;        // largest |x|
  double mSumSquares = 0.0;  // sum of x^2
  int64_t mCount = 0;        // number of samples
};

// 20 log10(linear); minus infinity for 0.
double ToDbfs(double linear);
// "-6.02 dBFS", "-inf dBFS", "+3.10 dBFS".
std::string FormatDbfs(double linear);

}  // namespace bmhost
