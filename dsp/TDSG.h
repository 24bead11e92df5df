#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "dsp/DriveConstants.h"
#include "dsp/Inline.h"
#include "dsp/OnePole.h"
#include "dsp/OutSection.h"
#include "dsp/OutputLowpassCoefficients.h"
#include "dsp/OverG.h"

// One channel's oversampled drive stage: interpolation low-pass, shaper,
// high-pass, drive gain, soft clipper, decimation low-pass keeping one output
// in N, and a fixed output low-pass at the host rate.
struct TDSG {
  using OutState = std::array<OutSection, 3>;

  std::uint32_t N = 16;        // oversampling factor; outside 1..64 runs as 16
  std::uint32_t lastN = 16;    // factor at the last clearing of up and down
  double drive = 1.25;         // gain in front of the clipper
  double curve = 0.0005;       // quadratic coefficient of the shaper
  double knee = 0.0;           // shaper follows its parabola above -knee
  double floorLevel = 0.0;     // shaper output at or below -knee is -floorLevel
  std::unique_ptr<OverG> down;        // decimation low-pass
  std::unique_ptr<OverG> up;          // interpolation low-pass
  std::unique_ptr<OutState> outState; // output low-pass sections 1..3
  std::unique_ptr<OnePole> dc;        // one-pole whose complement is the high-pass

  // Creates up, down, outState and dc in this order. If one of them cannot be
  // made, the parts already made are released and the exception propagates.
  TDSG();
  // Releases up, down, outState and dc in this order.
  ~TDSG();
  TDSG(const TDSG&) = delete;
  TDSG& operator=(const TDSG&) = delete;

  // Hands the stage its factor, drive and sample rate. Clears the histories of
  // up and down only when the factor differs from the one of the last clear.
  void Setup(std::uint32_t factor, double driveGain, double sampleRate);

  // One input sample in, one output sample out.
  double Run(double x);

  // Both channels of a stereo pair for frames samples: outL[f] and outR[f]
  // are, bit for bit, what left.Run(inL[f]) and right.Run(inR[f]) would give,
  // and both records are left as those runs would leave them. The two
  // channels are stepped side by side, sub-step by sub-step, so that their
  // recursions overlap. Frame f reads both inputs before it writes either
  // output, so an output may be the same buffer as either input. Two records
  // that run at different factors are run one after the other, frame by frame.
  static void RunStereo(TDSG& left, TDSG& right, const double* inL, const double* inR, double* outL,
                        double* outR, int frames);

  // Asymmetric quadratic shaper: u + curve u^2 above -knee, -floorLevel at and
  // below it (and for NaN). Order: ((curve * u) * u) + u.
  BRINDLEMOOR_INLINE double Shape(double u) const
  {
    const double negKnee = -knee;
    if (u > negKnee) return ((curve * u) * u) + u;
    return -floorLevel;
  }

  // Symmetric soft clipper: +/-1 beyond +/-kClipThreshold, otherwise three
  // cubic stages p = ((K * t) * t) * t + t. NaN goes through the stages.
  BRINDLEMOOR_INLINE static double Clip(double v)
  {
    if (v > kClipThreshold) return 1.0;
    if (v < -kClipThreshold) return -1.0;
    const double p1 = ((kClipCubic1 * v) * v) * v + v;
    const double p2 = ((kClipCubic2 * p1) * p1) * p1 + p1;
    return ((kClipCubic3 * p2) * p2) * p2 + p2;
  }

  // One step of the output low-pass on outState at the host rate.
  // in = (decimated + 1e-20) * g0; per section:
  //   w = fb2 w2 + (fb1 w1 + in);  out = (w1 ff1 + w) + w2 (old w1, w2)
  // and in = out * gain for the next section.
  BRINDLEMOOR_INLINE double OutputLowpass(double decimated)
  {
    OutState& s = *outState;
    double in = (decimated + kAntiDenormal) * outlp::kG0;
    in = Section(s[0], in, outlp::kFb1S1, outlp::kFb2S1, outlp::kFf1S1) * outlp::kG1;
    in = Section(s[1], in, outlp::kFb1S2, outlp::kFb2S2, outlp::kFf1S2) * outlp::kG2;
    return Section(s[2], in, outlp::kFb1S3, outlp::kFb2S3, outlp::kFf1S3);
  }

private:
  BRINDLEMOOR_INLINE static double Section(OutSection& s, double in, double fb1, double fb2, double ff1)
  {
    const double oldW1 = s.w1;
    const double oldW2 = s.w2;
    const double w = fb2 * oldW2 + (fb1 * oldW1 + in);
    s.w0 = w;
    s.w2 = oldW1;
    s.w1 = w;
    return (oldW1 * ff1 + w) + oldW2;
  }
};
