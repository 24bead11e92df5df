// Settings: the parameter handler, the reset handler and the filter designs
// they run. Every expression is evaluated left to right as written, products
// and quotients before sums; 6.283185307179586 is the double nearest to 2 pi.

#include <cmath>

#include "plugin/Brindlemoor.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// Fixed input shelf by sample-rate band: exponent e (A = 10^e, a shelf of
// 40 e dB) and the corner. 2 pi times each corner is, in double arithmetic,
// 62831.853071795864, 274524.93244129047 and 540353.9364174444.
struct ShelfBand {
  double exponent;
  double cornerHz;
};

constexpr ShelfBand kShelfBand1{-0.9875, 10000.0};  // below 65000 Hz: -39.5 dB
constexpr ShelfBand kShelfBand2{-3.5, 43692.0};     // below 130000 Hz: -140 dB
constexpr ShelfBand kShelfBand3{-4.0, 86000.0};     // otherwise: -160 dB

}  // namespace

double Brindlemoor::CornerAngle(double hz) const
{
  // w = (hz * 2 pi) / sampleRate. Both tests are needed: a corner at half the
  // rate can round to an angle just below pi, and a corner just below half the
  // rate can round to an angle of pi. A corner between kCornerLimit and half
  // of the rate keeps its angle: the fixed input shelf at 88200 Hz lies there.
  const double w = hz * kTwoPi / sampleRate;
  if (hz < sampleRate * 0.5 && w < kPi) return w;
  return kCornerLimit * kTwoPi;
}

double Brindlemoor::KnobCornerAngle(double hz) const
{
  // Below kCornerLimit of the rate the angle is below pi, and exactly the one
  // CornerAngle gives.
  if (hz < kCornerLimit * sampleRate) return hz * kTwoPi / sampleRate;
  return kCornerLimit * kTwoPi;
}

void Brindlemoor::DesignLowCut()
{
  const double w = CornerAngle(loCutHz);
  loCutL->SetHighPass(w);
  loCutR->SetHighPass(w);
}

void Brindlemoor::DesignHighCut()
{
  const double w = KnobCornerAngle(hiCutHz);
  hiCutL->SetLowPass(w);
  hiCutR->SetLowPass(w);
}

void Brindlemoor::DesignMid()
{
  const double w = CornerAngle(midHz);
  const double A = std::pow(10.0, midDb / 40.0);
  midL->SetPeak(w, A);
  midR->SetPeak(w, A);
}

void Brindlemoor::DesignTreble()
{
  // Shelf at 1000 + 11000 t Hz with a gain of 8 t - 16 dB.
  const double w = KnobCornerAngle(treble * 11000.0 + 1000.0);
  const double A = std::pow(10.0, (treble * 8.0 - 16.0) / 40.0);
  trebleL->SetHighShelf(w, A);
  trebleR->SetHighShelf(w, A);
}

void Brindlemoor::DesignBass()
{
  // c = exp(bassHz * -2 pi / sampleRate)
  bassL->SetLowPass(bassHz, sampleRate);
  bassR->SetLowPass(bassHz, sampleRate);
}

void Brindlemoor::DesignInputShelf()
{
  const ShelfBand& band = sampleRate < 65000.0 ? kShelfBand1 : sampleRate < 130000.0 ? kShelfBand2 : kShelfBand3;
  const double A = std::pow(10.0, band.exponent);
  const double w = CornerAngle(band.cornerHz);
  preShelfL->SetHighShelf(w, A);
  preShelfR->SetHighShelf(w, A);
}

void Brindlemoor::OnParamChange(int paramIdx)
{
  WDL_MutexLock lock(&mMutex);
  if (static_cast<unsigned>(paramIdx) >= static_cast<unsigned>(kNumParams)) return;
  // The framework keeps every value finite and within its parameter's range.
  const double v = GetParam(paramIdx)->Value();
  const double p = v * 0.1;  // knob position 0..1: a product, not v / 10

  switch (paramIdx) {
    case kLowCut:
      loCutHz = (p * p) * 1000.0 + 20.0;
      DesignLowCut();
      break;
    case kHighCut:
      hiCutHz = std::pow(p, 4.0) * 18000.0 + 400.0;
      DesignHighCut();
      break;
    case kDrive:
      drive = std::pow(p, 3.0) * 10000.0 + 1.0;  // reaches the drive stages at their next set-up
      break;
    case kBass:
      bassHz = std::sqrt(p) * -200.0 + 280.0;
      DesignBass();
      break;
    case kMid:
      midDb = std::sqrt(std::sqrt(p)) * 13.0 - 20.0;
      DesignMid();
      break;
    case kMidFreq:
      midHz = p * 300.0 + 450.0;
      DesignMid();
      break;
    case kTreble:
      treble = p;
      DesignTreble();
      break;
    case kVolume:
      volume = p;
      break;
    case kQuality:
      quality = p;
      SetupDriveStages();
      break;
    case kPower:
      // Any value other than 0 is on. The framework keeps this on/off
      // parameter at 0 or 1 whichever way it is set.
      power = v != 0.0;
      break;
    default:
      break;
  }
}

// Order: the rate, the gate, the input shelf, the four OverG histories, the
// drive stages, then the five tone designs. Filter histories other than the
// OverG ones carry on.
void Brindlemoor::Reset()
{
  WDL_MutexLock lock(&mMutex);
  sampleRate = GetSampleRate();  // above 0 and at most kMaxSampleRate: the framework refuses any other rate
  RearmGate();
  DesignInputShelf();
  tdsgL->up->Clear();
  tdsgL->down->Clear();
  tdsgR->up->Clear();
  tdsgR->down->Clear();
  SetupDriveStages();
  DesignLowCut();
  DesignHighCut();
  DesignMid();
  DesignTreble();
  DesignBass();
}
