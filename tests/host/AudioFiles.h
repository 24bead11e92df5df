#pragma once
// Files for the command-line tests: a stereo or mono test signal written with
// libsndfile, an audio file read back, and a file written byte for byte.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// An audio file as read back: format and interleaved float samples.
struct Audio {
  int channels = 0;
  int rate = 0;
  int format = 0;
  int64_t frames = 0;
  std::vector<float> samples;  // interleaved, frames x channels
};

inline Audio ReadAudio(const std::filesystem::path& path) {
  Audio a;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return a;
  a.channels = info.channels;
  a.rate = info.samplerate;
  a.format = info.format;
  a.frames = info.frames;
  a.samples.resize(static_cast<size_t>(info.frames * info.channels));
  a.samples.resize(static_cast<size_t>(sf_readf_float(f, a.samples.data(), info.frames) * info.channels));
  sf_close(f);
  return a;
}

// Writes a test signal: two sines per channel at -8 dBFS, different per channel,
// never silent for a whole block.
inline void WriteInput(const std::filesystem::path& path, int channels, int rate, int frames, int format) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<double> x(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const double t = static_cast<double>(i) / rate;
      x[static_cast<size_t>(i * channels + c)] =
          0.25 * std::sin(2 * M_PI * (110.0 + 55.0 * c) * t) + 0.15 * std::sin(2 * M_PI * 1234.5 * t + c);
    }
  ASSERT_EQ(sf_writef_double(f, x.data(), frames), frames);
  sf_close(f);
}

// Writes text (any bytes) to a file as it is.
inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}
