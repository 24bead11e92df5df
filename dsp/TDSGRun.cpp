#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "dsp/TDSG.h"

// One specialised, fully unrolled body per factor 1..64, all instantiated from
// the templates below, and one dispatch table indexed by the factor.

namespace {

// One oversampled sub-step, in this order: up, shaper, high-pass (w - lp),
// drive gain, clipper, down (with kAntiDenormal added to its input).
BRINDLEMOOR_INLINE double SubStep(TDSG& s, OverG& up, OverG& down, OnePole& dc,
                                             double drive, double upInput)
{
  const double u = up.Process(upInput);
  const double w = s.Shape(u);
  const double lp = dc.Process(w);
  const double h = w - lp;
  const double v = h * drive;
  const double c = TDSG::Clip(v);
  return down.Process(c + kAntiDenormal);
}

// Sub-steps 1..n-1 written out one after the other: zero-stuffed input, and
// down only advances.
template <std::size_t... k>
BRINDLEMOOR_INLINE void StuffedSubSteps(TDSG& s, OverG& up, OverG& down, OnePole& dc,
                                                   double drive, std::index_sequence<k...>)
{
  ((static_cast<void>(k), SubStep(s, up, down, dc, drive, kAntiDenormal)), ...);
}

template <std::size_t n>
double RunBody(TDSG& s, double x)
{
  OverG& up = *s.up;
  OverG& down = *s.down;
  OnePole& dc = *s.dc;
  const double drive = s.drive;
  // k = 0: the scaled input enters up, and down's output is the kept sample.
  const double decimated =
      SubStep(s, up, down, dc, drive, static_cast<double>(n) * x + kAntiDenormal);
  StuffedSubSteps(s, up, down, dc, drive, std::make_index_sequence<n - 1>{});
  return s.OutputLowpass(decimated);
}

// Factor 1: no oversampling, neither up nor down takes part.
template <>
double RunBody<1>(TDSG& s, double x)
{
  const double w = s.Shape(x);
  const double lp = s.dc->Process(w);
  const double h = w - lp;
  const double v = h * s.drive;
  const double decimated = TDSG::Clip(v);
  return s.OutputLowpass(decimated);
}

using Body = double (*)(TDSG&, double);

// Entry n runs factor n for 1..64; entry 0 runs factor 16.
constexpr std::array<Body, 65> kBodies = []<std::size_t... n>(std::index_sequence<n...>) {
  return std::array<Body, 65>{&RunBody<n == 0 ? kOverGDefaultFactor : n>...};
}(std::make_index_sequence<65>{});

}  // namespace

double TDSG::Run(double x)
{
  const std::uint32_t n = N;
  return kBodies[n <= 64 ? n : 0](*this, x);
}
