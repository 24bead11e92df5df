#pragma once
// The built-in demo signal: two strummed guitar chords (E major, then A major) from
// Karplus-Strong plucked strings, in stereo. Fully deterministic for a given rate.

#include <vector>

namespace bmhost {

inline constexpr double kDemoSeconds = 4.0;   // length of the demo
inline constexpr double kDemoPeak = 0.5;      // peak level of the result (-6 dBFS)

// Returns two channels of round(kDemoSeconds * sampleRate) samples each, with a
// peak magnitude of kDemoPeak. sampleRate must be at least 1000 Hz.
std::vector<std::vector<float>> SynthesizeDemo(int sampleRate);

}  // namespace bmhost
