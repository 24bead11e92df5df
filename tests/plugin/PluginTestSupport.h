#pragma once
// Shared helpers of the plug-in tests: an instance made by MakePlug, parameter
// and rate changes the way the framework makes them, and block runners.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/Brindlemoor.h"
#include "tests/plugin/BiquadBits.h"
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

using biquadtest::SameBiquad;
using biquadtest::SameCoefficients;
using biquadtest::SameHistory;
using biquadtest::Verdict;

// The section's coefficients are these, to the last bit.
inline ::testing::AssertionResult HasCoefficients(const Biquad& q, double b0, double b1, double b2, double a1,
                                                  double a2)
{
  return SameCoefficients(q, Biquad{b0, b1, b2, a1, a2});
}

// a, b, both rings and pos are the whole record; padding follows pos.
static_assert(offsetof(OverG, pos) == 27 * sizeof(double) && sizeof(OverG) == 28 * sizeof(double));

// Field by field, to the last bit, so the padding after pos plays no part.
inline ::testing::AssertionResult SameOverG(const OverG& x, const OverG& y)
{
  BitsDiff d;
  for (int i = 0; i < 7; ++i) d.Compare("a[" + std::to_string(i) + "]", x.a[i], y.a[i]);
  for (int i = 0; i < 4; ++i) d.Compare("b[" + std::to_string(i) + "]", x.b[i], y.b[i]);
  for (int i = 0; i < 8; ++i) d.Compare("xHist[" + std::to_string(i) + "]", x.xHist[i], y.xHist[i]);
  for (int i = 0; i < 8; ++i) d.Compare("yHist[" + std::to_string(i) + "]", x.yHist[i], y.yHist[i]);
  d.Compare("pos", x.pos, y.pos);
  return Verdict(d);
}

static_assert(sizeof(OutSection) == 4 * sizeof(double));

// Every field, to the last bit.
inline ::testing::AssertionResult SameOutSection(const OutSection& x, const OutSection& y)
{
  BitsDiff d;
  d.Compare("w0", x.w0, y.w0);
  d.Compare("w1", x.w1, y.w1);
  d.Compare("w2", x.w2, y.w2);
  d.Compare("spare", x.spare, y.spare);
  return Verdict(d);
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

// The members that Biquads returns, in its order.
inline const char* const kBiquadNames[] = {"preShelfL", "hiCutL", "loCutL", "midL", "trebleL",
                                           "preShelfR", "hiCutR", "loCutR", "midR", "trebleR"};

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
  // first part that differs, and in it every field that differs with both
  // values' bits.
  ::testing::AssertionResult Matches(const ChainState& o) const
  {
    for (size_t i = 0; i < biquads.size(); ++i)
      if (const ::testing::AssertionResult same = SameBiquad(biquads[i], o.biquads[i]); !same)
        return ::testing::AssertionFailure() << "Biquad " << i << " (" << kBiquadNames[i] << ") " << same.message();
    BitsDiff bass;
    bass.Compare("L", bassL, o.bassL);
    bass.Compare("R", bassR, o.bassR);
    if (!bass.Same()) return ::testing::AssertionFailure() << "BASS state " << bass.Text();
    static const char* const overGNames[] = {"up L", "down L", "up R", "down R"};
    for (size_t i = 0; i < overG.size(); ++i)
      if (const ::testing::AssertionResult same = SameOverG(overG[i], o.overG[i]); !same)
        return ::testing::AssertionFailure() << "OverG " << i << " (" << overGNames[i] << ") " << same.message();
    BitsDiff dc;
    dc.Compare("L", dcL, o.dcL);
    dc.Compare("R", dcR, o.dcR);
    if (!dc.Same()) return ::testing::AssertionFailure() << "dc state " << dc.Text();
    for (size_t i = 0; i < outState.size(); ++i)
      if (const ::testing::AssertionResult same = SameOutSection(outState[i], o.outState[i]); !same)
        return ::testing::AssertionFailure() << "output low-pass section " << i << " " << same.message();
    return ::testing::AssertionSuccess();
  }
};

}  // namespace plugtest
