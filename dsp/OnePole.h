#pragma once

#include <cmath>

#include "dsp/DriveConstants.h"
#include "dsp/Inline.h"

// One-pole low-pass (1 - c) / (1 - c z^-1); its users form the high-pass as
// the sample minus the low-pass output.
struct OnePole {
  double x1 = 0.0;   // unused by any operation
  double y1 = 0.0;   // state: the last low-pass output
  double g = 0.93;   // unused by any operation
  double c = 0.86;   // pole coefficient exp(-2 pi f / rate)

  // c = exp((cornerHz * -2pi) / rate), in this order. Leaves x1, y1, g alone.
  void SetLowPass(double cornerHz, double rate)
  {
    double e = cornerHz * -6.283185307179586;
    e = e / rate;
    c = std::exp(e);
  }

  // lp = in + c ((y1 - in) + 1e-20), evaluated with exactly that bracketing.
  BRINDLEMOOR_INLINE double Process(double in)
  {
    double t = y1 - in;
    t = t + kAntiDenormal;
    t = t * c;
    const double lp = t + in;
    y1 = lp;
    return lp;
  }
};
