#pragma once
// Opens the built Brindlemoor.component through its registration and entry
// point, as a host does (BRINDLEMOOR_BUNDLE comes from the build).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audiounit/AudioUnitCalls.h"
#include "platform/host/AUHost.h"
#include "platform/host/ComponentBundle.h"
#include "tests/support/LoadBundle.h"

namespace comptest {

// The bundle, loaded once per process.
inline std::shared_ptr<ComponentBundle> Bundle()
{
  static std::shared_ptr<ComponentBundle> bundle = LoadBundleOrFail(BRINDLEMOOR_BUNDLE);
  return bundle;
}

inline std::unique_ptr<AUHost> Open()
{
  HostStatus status;
  auto h = AUHost::Open(Bundle(), &status);
  EXPECT_TRUE(h) << status.message;
  return h;
}

// Planar stereo float signal: two tones, frames [offset, offset + n).
inline std::vector<std::vector<float>> Stereo(int n, int offset = 0)
{
  std::vector<std::vector<float>> v(2, std::vector<float>(n));
  for (int i = 0; i < n; ++i) {
    const double t = (offset + i) / 44100.0;
    v[0][i] = static_cast<float>(0.4 * std::sin(6.283185307179586 * 220.0 * t));
    v[1][i] = static_cast<float>(0.3 * std::sin(6.283185307179586 * 331.0 * t));
  }
  return v;
}

// Renders `blocks` blocks of `n` stereo frames; returns the output, channel by channel.
inline std::vector<std::vector<float>> RenderStereo(AUHost& host, int blocks, int n)
{
  std::vector<std::vector<float>> out(2);
  for (int b = 0; b < blocks; ++b) {
    std::vector<std::vector<float>> in = Stereo(n, b * n);
    std::vector<float> l(n), r(n);
    const float* ip[2] = {in[0].data(), in[1].data()};
    float* op[2] = {l.data(), r.data()};
    const HostStatus s = host.Render(ip, 2, op, 2, static_cast<uint32_t>(n));
    EXPECT_TRUE(s.ok()) << s.message;
    out[0].insert(out[0].end(), l.begin(), l.end());
    out[1].insert(out[1].end(), r.begin(), r.end());
  }
  return out;
}

// An initialised stereo instance at 44100 Hz.
inline std::unique_ptr<AUHost> OpenStereo()
{
  auto h = Open();
  if (!h) return h;
  EXPECT_TRUE(h->SetChannels(2, 2, 44100.0).ok());
  EXPECT_TRUE(h->SetSampleRate(44100.0).ok());
  EXPECT_TRUE(h->Initialize().ok());
  return h;
}

}  // namespace comptest
