#pragma once
// The oversampling factor N the effect's drive stage runs at, derived the way the
// effect derives it: QUALITY (0 to 10) picks N within a band that the sample rate
// selects, and offline rendering takes the top of the band.
//
//   rate < 65000 Hz           N = 16 + floor(48 q)   offline 64
//   65000 <= rate < 130000    N =  8 + floor(24 q)   offline 32
//   rate >= 130000            N =  4 + floor(12 q)   offline 16
// with q = QUALITY * 0.1.

namespace bmhost {

unsigned OversamplingFactor(double sampleRate, double qualityValue, bool offline);

}  // namespace bmhost
