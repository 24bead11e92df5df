#pragma once
// A stream of planar 32-bit float audio that the render job pulls block by block:
// an audio file or the built-in demo.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace bmhost {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual int Channels() const = 0;
  virtual int SampleRate() const = 0;
  virtual int64_t Frames() const = 0;  // total length in frames
  // Reads up to maxFrames frames into channels[0..Channels()-1]; returns the number
  // read, 0 at the end. Throws HostError(kInput) when the source cannot be read.
  virtual int Read(float* const* channels, int maxFrames) = 0;
};

// A source over samples already in memory, one vector per channel (all of one length).
class BufferSource final : public AudioSource {
 public:
  BufferSource(std::vector<std::vector<float>> channels, int sampleRate)
      : mChannels(std::move(channels)), mSampleRate(sampleRate) {}
  int Channels() const override { return static_cast<int>(mChannels.size()); }
  int SampleRate() const override { return mSampleRate; }
  int64_t Frames() const override {
    return mChannels.empty() ? 0 : static_cast<int64_t>(mChannels[0].size());
  }
  int Read(float* const* channels, int maxFrames) override {
    const int64_t left = Frames() - mPos;
    const int n = static_cast<int>(std::min<int64_t>(left, maxFrames));
    for (size_t c = 0; c < mChannels.size(); ++c)
      std::copy_n(mChannels[c].begin() + mPos, n, channels[c]);
    mPos += n;
    return n;
  }

 private:
  std::vector<std::vector<float>> mChannels;  // samples per channel
  int mSampleRate;                            // Hz
  int64_t mPos = 0;                           // next frame to read
};

}  // namespace bmhost
