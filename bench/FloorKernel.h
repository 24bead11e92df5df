#pragma once
// The floor of the stereo drive stage: two channels' bare feedback chains of
// the interpolation low-pass, stepped n times a frame. Every exact run of the
// drive stage contains this chain, one multiplication and then seven
// dependent subtractions per sub-step (OverG::Process step 6, in its order),
// and nothing can shorten it without reordering the arithmetic; all the other
// work of a sub-step can overlap with it. So no exact stereo run of factor n
// can be faster than this kernel.

namespace floorkernel {

// One channel's last seven outputs, newest first.
struct Chain {
  double y[7] = {};
};

// frames frames of n sub-steps for both channels: at the first sub-step of a
// frame the numerator is the frame's input, at the others the constant
// stuffed; out receives each frame's first output.
template <unsigned n>
void Run(const double (&a)[7], double stuffed, Chain& left, Chain& right, const double* inL, const double* inR,
         double* outL, double* outR, int frames)
{
  double l1 = left.y[0], l2 = left.y[1], l3 = left.y[2], l4 = left.y[3], l5 = left.y[4], l6 = left.y[5],
         l7 = left.y[6];
  double r1 = right.y[0], r2 = right.y[1], r3 = right.y[2], r4 = right.y[3], r5 = right.y[4], r6 = right.y[5],
         r7 = right.y[6];
  for (int f = 0; f < frames; ++f) {
    double sL = inL[f];
    double sR = inR[f];
    for (unsigned k = 0; k < n; ++k) {
      double l = sL - l1 * a[0];
      double r = sR - r1 * a[0];
      l = l - l2 * a[1];
      r = r - r2 * a[1];
      l = l - l3 * a[2];
      r = r - r3 * a[2];
      l = l - l4 * a[3];
      r = r - r4 * a[3];
      l = l - l5 * a[4];
      r = r - r5 * a[4];
      l = l - l6 * a[5];
      r = r - r6 * a[5];
      l = l - l7 * a[6];
      r = r - r7 * a[6];
      l7 = l6, l6 = l5, l5 = l4, l4 = l3, l3 = l2, l2 = l1, l1 = l;
      r7 = r6, r6 = r5, r5 = r4, r4 = r3, r3 = r2, r2 = r1, r1 = r;
      if (k == 0) {
        outL[f] = l;
        outR[f] = r;
      }
      sL = stuffed;
      sR = stuffed;
    }
  }
  const double newL[7] = {l1, l2, l3, l4, l5, l6, l7};
  const double newR[7] = {r1, r2, r3, r4, r5, r6, r7};
  for (int i = 0; i < 7; ++i) {
    left.y[i] = newL[i];
    right.y[i] = newR[i];
  }
}

}  // namespace floorkernel
