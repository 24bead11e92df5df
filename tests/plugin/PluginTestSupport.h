#pragma once
// Shared helpers of the plug-in tests: an instance made by MakePlug, parameter
// and rate changes the way the framework makes them, and block runners.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/Brindlemoor.h"
#include "tests/support/SameBits.h"

namespace plugtest {

constexpr double kTwoPi = 6.283185307179586;

struct PlugDeleter {
  void operator()(IPlugAU* p) const { delete p; }
};
using PlugPtr = std::unique_ptr<Brindlemoor, PlugDeleter>;

inline PlugPtr MakeBrindlemoor() { return PlugPtr(static_cast<Brindlemoor*>(MakePlug())); }

// A parameter change as the framework delivers it to the plug-in: the value
// stored (clamped), then the handler. The value keeps all 64 bits, as one
// from a restored state does; a host's set-parameter request carries 32.
inline void ChangeParam(Brindlemoor& plug, int idx, double value)
{
  plug.GetParam(idx)->Set(value);
  plug.OnParamChange(idx);
}

// The framework's sample-rate property: store the rate, then Reset.
inline void SetRate(Brindlemoor& plug, double rate)
{
  plug.SetSampleRate(rate);
  plug.Reset();
}

void SetOffline(Brindlemoor& plug, bool offline);

// Runs one block of two channels through separate buffers.
inline void RunBlock(Brindlemoor& plug, const std::vector<double>& inL, const std::vector<double>& inR,
                     std::vector<double>& outL, std::vector<double>& outR)
{
  outL.assign(inL.size(), 0.0);
  outR.assign(inR.size(), 0.0);
  double* in[2] = {const_cast<double*>(inL.data()), const_cast<double*>(inR.data())};
  double* out[2] = {outL.data(), outR.data()};
  plug.ProcessDoubleReplacing(in, out, static_cast<int>(inL.size()));
}

// A test tone: amplitude times a sine of the given cycles per sample.
inline std::vector<double> Tone(int n, double amplitude, double cyclesPerSample, int offset = 0)
{
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = amplitude * std::sin(kTwoPi * cyclesPerSample * (i + offset));
  return v;
}

// Runs a few blocks of sound so that every filter history holds something.
inline void Warm(Brindlemoor& plug)
{
  std::vector<double> outL, outR;
  for (int b = 0; b < 4; ++b) RunBlock(plug, Tone(64, 0.5, 0.013, b * 64), Tone(64, 0.3, 0.021, b * 64), outL, outR);
}

inline bool SameBiquad(const Biquad& a, const Biquad& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The section's coefficients are these, to the last bit.
inline ::testing::AssertionResult HasCoefficients(const Biquad& q, double b0, double b1, double b2, double a1,
                                                  double a2)
{
  if (SameBits(q.b0, b0) && SameBits(q.b1, b1) && SameBits(q.b2, b2) && SameBits(q.a1, a1) && SameBits(q.a2, a2))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "coefficients " << Bits(q.b0) << ", " << Bits(q.b1) << ", " << Bits(q.b2)
                                       << ", " << Bits(q.a1) << ", " << Bits(q.a2);
}

inline bool SameCoefficients(const Biquad& a, const Biquad& b)
{
  return SameBits(a.b0, b.b0) && SameBits(a.b1, b.b1) && SameBits(a.b2, b.b2) && SameBits(a.a1, b.a1) &&
         SameBits(a.a2, b.a2);
}

inline bool SameHistory(const Biquad& a, const Biquad& b)
{
  return SameBits(a.y1, b.y1) && SameBits(a.y2, b.y2) && SameBits(a.x1, b.x1) && SameBits(a.x2, b.x2);
}

// Field by field: the record has padding after pos.
inline bool SameOverG(const OverG& a, const OverG& b)
{
  return std::memcmp(a.a, b.a, sizeof a.a) == 0 && std::memcmp(a.b, b.b, sizeof a.b) == 0 &&
         std::memcmp(a.xHist, b.xHist, sizeof a.xHist) == 0 && std::memcmp(a.yHist, b.yHist, sizeof a.yHist) == 0 &&
         a.pos == b.pos;
}

inline bool OverGCleared(const OverG& g)
{
  for (int i = 0; i < 8; ++i)
    if (g.xHist[i] != 0.0 || g.yHist[i] != 0.0) return false;
  return g.pos == 0;
}

// The ten Biquad records of an instance, left five then right five.
inline std::vector<const Biquad*> Biquads(const Brindlemoor& p)
{
  return {p.preShelfL.get(), p.hiCutL.get(), p.loCutL.get(), p.midL.get(), p.trebleL.get(),
          p.preShelfR.get(), p.hiCutR.get(), p.loCutR.get(), p.midR.get(), p.trebleR.get()};
}

// Every filter and drive-stage state that block processing advances, taken
// from an instance, for comparing two moments or two instances bit for bit.
struct ChainState {
  std::vector<Biquad> biquads;
  double bassL, bassR;
  std::vector<OverG> overG;  // up, down of the left channel, then of the right
  std::vector<OutSection> outState;
  double dcL, dcR;

  explicit ChainState(const Brindlemoor& p)
      : bassL(p.bassL->y1), bassR(p.bassR->y1), dcL(p.tdsgL->dc->y1), dcR(p.tdsgR->dc->y1)
  {
    for (const Biquad* q : Biquads(p)) biquads.push_back(*q);
    for (const TDSG* t : {p.tdsgL.get(), p.tdsgR.get()}) {
      overG.push_back(*t->up);
      overG.push_back(*t->down);
      for (const OutSection& s : *t->outState) outState.push_back(s);
    }
  }

  // Success when every value equals o's to the last bit; otherwise names the
  // first part that differs.
  ::testing::AssertionResult Matches(const ChainState& o) const
  {
    for (size_t i = 0; i < biquads.size(); ++i)
      if (!SameBiquad(biquads[i], o.biquads[i])) return ::testing::AssertionFailure() << "Biquad " << i;
    if (!SameBits(bassL, o.bassL) || !SameBits(bassR, o.bassR)) return ::testing::AssertionFailure() << "BASS state";
    for (size_t i = 0; i < overG.size(); ++i)
      if (!SameOverG(overG[i], o.overG[i])) return ::testing::AssertionFailure() << "OverG " << i;
    if (!SameBits(dcL, o.dcL) || !SameBits(dcR, o.dcR)) return ::testing::AssertionFailure() << "dc state";
    for (size_t i = 0; i < outState.size(); ++i)
      if (std::memcmp(&outState[i], &o.outState[i], sizeof(OutSection)) != 0)
        return ::testing::AssertionFailure() << "output low-pass section " << i;
    return ::testing::AssertionSuccess();
  }
};

}  // namespace plugtest
