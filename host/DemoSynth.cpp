#include "host/DemoSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bmhost {

namespace {

// One plucked string of the arrangement.
struct Pluck {
  double freq;    // fundamental, Hz
  double start;   // onset, seconds
  double stop;    // when the string is damped, seconds
  double pan;     // 0 = left, 1 = right
  uint32_t seed;  // excitation noise seed
};

constexpr double kStrum = 0.03;    // seconds between neighbouring strings
constexpr double kT60 = 3.0;       // time for an undamped string to fall by 60 dB, seconds
constexpr double kDampTime = 0.02; // time constant of a damped string, seconds

// Small fixed-sequence noise so that the demo is the same everywhere.
// xorshift32: x ^= x << 13; x ^= x >> 17; x ^= x << 5
class Noise {
 public:
  explicit Noise(uint32_t seed) : mState(seed != 0 ? seed : 1u) {}
  double Next() {  // uniform in [-1, 1)
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return static_cast<double>(mState) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t mState;
};

// E major (E2 B2 E3 G#3 B3 E4) strummed at 0.1 s, A major (A2 E3 A3 C#4 E4) at 2.0 s.
std::vector<Pluck> Arrangement() {
  const double eMajor[] = {82.41, 123.47, 164.81, 207.65, 246.94, 329.63};
  const double aMajor[] = {110.00, 164.81, 220.00, 277.18, 329.63};
  std::vector<Pluck> plucks;
  uint32_t seed = 0x9E3779B9u;
  for (int i = 0; i < 6; ++i)
    plucks.push_back({eMajor[i], 0.1 + kStrum * i, 1.95, 0.2 + 0.12 * i, seed += 0x6D2B79F5u});
  for (int i = 0; i < 5; ++i)
    plucks.push_back({aMajor[i], 2.0 + kStrum * i, kDemoSeconds, 0.25 + 0.125 * i, seed += 0x6D2B79F5u});
  return plucks;
}

// Adds one Karplus-Strong string to the two channels. The loop is a delay line of
// L samples whose output is fed back through a two-point average and a loss g:
//   y[n] = g * 0.5 * (y[n-L] + y[n-L-1])
// The average delays by half a sample, so L = round(rate / f - 0.5).
// g = 10^(-3 / (T60 f)) gives the same 60 dB decay time at every rate.
void AddPluck(const Pluck& p, int rate, std::vector<double>& left, std::vector<double>& right) {
  const size_t total = left.size();
  const size_t start = static_cast<size_t>(std::llround(p.start * rate));
  const size_t stop = static_cast<size_t>(std::llround(p.stop * rate));
  if (start >= total) return;
  const size_t len = static_cast<size_t>(std::max(2.0, std::round(rate / p.freq - 0.5)));
  const double loss = std::pow(10.0, -3.0 / (kT60 * p.freq));
  const double damp = std::exp(-1.0 / (kDampTime * rate));

  // Excitation: the delay line filled with softened noise, without offset.
  std::vector<double> line(len);
  Noise noise(p.seed);
  double smooth = 0.0;
  for (double& v : line) {
    smooth = 0.5 * smooth + 0.5 * noise.Next();  // s[n] = 0.5 s[n-1] + 0.5 u[n]
    v = smooth;
  }
  double mean = 0.0;
  for (double v : line) mean += v;
  mean /= static_cast<double>(len);
  for (double& v : line) v -= mean;

  const double gainL = std::cos(p.pan * M_PI * 0.5);
  const double gainR = std::sin(p.pan * M_PI * 0.5);
  double level = 1.0;
  size_t idx = 0;
  for (size_t n = start; n < total; ++n) {
    const double out = line[idx] * level;
    const size_t next = idx + 1 == len ? 0 : idx + 1;
    line[idx] = loss * 0.5 * (line[idx] + line[next]);
    idx = next;
    if (n >= stop) level *= damp;
    left[n] += gainL * out;
    right[n] += gainR * out;
  }
}

}  // namespace

std::vector<std::vector<float>> SynthesizeDemo(int sampleRate) {
  const size_t frames = static_cast<size_t>(std::llround(kDemoSeconds * sampleRate));
  std::vector<double> left(frames, 0.0), right(frames, 0.0);
  for (const Pluck& p : Arrangement()) AddPluck(p, sampleRate, left, right);

  double peak = 0.0;
  for (size_t n = 0; n < frames; ++n) peak = std::max({peak, std::fabs(left[n]), std::fabs(right[n])});
  const double scale = peak > 0.0 ? kDemoPeak / peak : 0.0;

  std::vector<std::vector<float>> out(2, std::vector<float>(frames));
  for (size_t n = 0; n < frames; ++n) {
    out[0][n] = static_cast<float>(left[n] * scale);
    out[1][n] = static_cast<float>(right[n] * scale);
  }
  return out;
}

}  // namespace bmhost
