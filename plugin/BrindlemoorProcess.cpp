// Block processing: the silence gate, the choice of the oversampling factor
// and the two channel chains.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dsp/Inline.h"
#include "plugin/Brindlemoor.h"
#include "plugin/FilterLanes.h"

namespace {

// One channel's records, taken from the owning fields at the block start.
struct Chain {
  Biquad& preShelf;
  Biquad& hiCut;
  Biquad& loCut;
  TDSG& drive;
  OnePole& bass;
  Biquad& mid;
  Biquad& treble;

  // input shelf -> HIGH CUT -> LOW CUT -> drive stage -> BASS (s - lowpass(s))
  // -> MID -> TREBLE -> VOLUME. A sample that is not finite enters as 0. That
  // keeps NaN and infinity out of the filter states for every sample that
  // comes from the host's 32-bit buffers. A finite double near 1e155 handed
  // straight to ProcessDoubleReplacing still overflows in the drive stage and
  // leaves NaN in the filter states behind it.
  BRINDLEMOOR_INLINE double Run(double x, double volume) { return After(drive.Run(Before(x)), volume); }

  // The stages before the drive stage: the value that TDSG::Run takes.
  BRINDLEMOOR_INLINE double Before(double x)
  {
    if (!std::isfinite(x)) x = 0.0;
    const double a = preShelf.Process(x);
    const double b = hiCut.Process(a);
    return loCut.Process(b);
  }

  // The stages after the drive stage, from its output s.
  BRINDLEMOOR_INLINE double After(double s, double volume)
  {
    const double lp = bass.Process(s);
    const double e = mid.Process(s - lp);
    const double f = treble.Process(e);
    return f * volume;
  }
};

// Frames per pass through the stereo drive stage: both channels' pre-filtered
// samples of a pass wait on the stack between the stages.
constexpr int kStereoPass = 64;

// Both channels' stages before the drive stage over a pass, side by side:
// out receives what Chain::Before gives for each input.
void BeforePass(Chain& left, Chain& right, const double* inL, const double* inR, double* outL, double* outR,
                int frames)
{
#if defined(__SSE2__)
  using namespace lanes;
  BiquadLanes preShelf(left.preShelf, right.preShelf);
  BiquadLanes hiCut(left.hiCut, right.hiCut);
  BiquadLanes loCut(left.loCut, right.loCut);
  const V sign = Splat(-0.0);
  const V infinity = Splat(std::numeric_limits<double>::infinity());
  for (int f = 0; f < frames; ++f) {
    V x = Pair(inL[f], inR[f]);
    // |x| < infinity holds for every finite x and for no NaN: the rest enter
    // as 0.
    x = _mm_and_pd(x, _mm_cmplt_pd(_mm_andnot_pd(sign, x), infinity));
    const V y = loCut.Process(hiCut.Process(preShelf.Process(x)));
    outL[f] = Left(y);
    outR[f] = Right(y);
  }
  preShelf.Store();
  hiCut.Store();
  loCut.Store();
#else
  for (int f = 0; f < frames; ++f) {
    const double xL = inL[f];
    const double xR = inR[f];
    outL[f] = left.Before(xL);
    outR[f] = right.Before(xR);
  }
#endif
}

// And after it: out receives what Chain::After gives for each drive output.
void AfterPass(Chain& left, Chain& right, const double* inL, const double* inR, double* outL, double* outR,
               int frames, double volume)
{
#if defined(__SSE2__)
  using namespace lanes;
  OnePoleLanes bass(left.bass, right.bass);
  BiquadLanes mid(left.mid, right.mid);
  BiquadLanes treble(left.treble, right.treble);
  const V gain = Splat(volume);
  for (int f = 0; f < frames; ++f) {
    const V s = Pair(inL[f], inR[f]);
    const V lp = bass.Process(s);
    const V y = Mul(treble.Process(mid.Process(Sub(s, lp))), gain);
    outL[f] = Left(y);
    outR[f] = Right(y);
  }
  bass.Store();
  mid.Store();
  treble.Store();
#else
  for (int f = 0; f < frames; ++f) {
    const double sL = inL[f];
    const double sR = inR[f];
    outL[f] = left.After(sL, volume);
    outR[f] = right.After(sR, volume);
  }
#endif
}

// Oversampling bands by sample rate: N = trunc(floor(quality * k) + d),
// the band's top while rendering offline.
struct Band {
  double k;           // factor range above the bottom
  double d;           // bottom plus a quarter
  std::uint32_t top;  // factor at QUALITY 10 and while rendering offline
};

constexpr Band kBand1{48.0, 16.25, 64};  // below 65000 Hz: 16 to 64
constexpr Band kBand2{24.0, 8.25, 32};   // 65000 Hz to below 130000 Hz: 8 to 32
constexpr Band kBand3{12.0, 4.25, 16};   // 130000 Hz and above: 4 to 16

}  // namespace

bool Brindlemoor::NotSilence(const double* samples, int n)
{
  // !(|x| < threshold) also holds for a NaN.
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(samples[i]) < kSilenceThreshold)) return true;
  return false;
}

void Brindlemoor::UpdateGate(Channel channel, const double* samples, int n)
{
  bool& active = channel == Channel::Left ? activeL : activeR;
  std::uint32_t& count = channel == Channel::Left ? countL : countR;
  const bool sounding = NotSilence(samples, n);
  if (sounding != active) {
    active = sounding;
    count = 0;
  }
}

bool Brindlemoor::GateOpen(Channel channel) const
{
  if (channel == Channel::Left) return activeL || countL < holdSamples;
  return activeR || countR < holdSamples;
}

void Brindlemoor::RearmGate()
{
  activeL = true;
  activeR = true;
  // The framework keeps the rate at or below IPlugBase::kMaxSampleRate, so the
  // hold in samples is far inside the 32-bit range of the conversion.
  holdSamples = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::ceil(holdTime * sampleRate)));
  countL = 0;
  countR = 0;
}

void Brindlemoor::setN()
{
  const Band& band = sampleRate < 65000.0 ? kBand1 : sampleRate < 130000.0 ? kBand2 : kBand3;
  // quality holds 0..1, so n lies between the band's bottom and its top plus
  // a quarter, and truncation gives a factor of the band.
  const double n = std::floor(quality * band.k) + band.d;
  N = static_cast<std::uint32_t>(static_cast<std::int32_t>(n));
  if (IsRenderingOffline()) N = band.top;
}

void Brindlemoor::SetupDriveStages()
{
  setN();
  tdsgL->Setup(N, drive, sampleRate);
  tdsgR->Setup(N, drive, sampleRate);
}

std::uint32_t Brindlemoor::OpenFrames(Channel channel, int n) const
{
  const bool active = channel == Channel::Left ? activeL : activeR;
  const std::uint32_t count = channel == Channel::Left ? countL : countR;
  if (n <= 0) return 0;
  const auto frames = static_cast<std::uint32_t>(n);
  if (active) return frames;
  // Each processed frame adds 1 to the count: the gate stays open until the
  // count reaches holdSamples, and then stays closed for the rest of the block.
  return count < holdSamples ? std::min(frames, holdSamples - count) : 0;
}

// Order per block: the left gate, the right gate, the drive stages' set-up
// (also for an empty block). Each channel's records then see the block's
// samples in frame order, as if the frames ran one by one with the left chain
// before the right one; the two chains share no state, so how their steps
// interleave changes no value. Every frame's two inputs are read before
// either of its outputs is written, so outputs may alias either input.
void Brindlemoor::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  const double* inL = inputs[0];
  const double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];

  UpdateGate(Channel::Left, inL, nFrames);
  UpdateGate(Channel::Right, inR, nFrames);
  SetupDriveStages();
  if (nFrames <= 0) return;

  if (!power) {
    for (int i = 0; i < nFrames; ++i) {
      const double xL = inL[i];
      const double xR = inR[i];
      outL[i] = xL;
      outR[i] = xR;
    }
    return;
  }

  Chain left{*preShelfL, *hiCutL, *loCutL, *tdsgL, *bassL, *midL, *trebleL};
  Chain right{*preShelfR, *hiCutR, *loCutR, *tdsgR, *bassR, *midR, *trebleR};
  const double gain = volume;
  // The gate decisions of the whole block: channel c is processed for its
  // first open frames and passes the rest through.
  const int openL = static_cast<int>(OpenFrames(Channel::Left, nFrames));
  const int openR = static_cast<int>(OpenFrames(Channel::Right, nFrames));
  countL += static_cast<std::uint32_t>(openL);
  countR += static_cast<std::uint32_t>(openR);

  // Frames where both channels are processed: through the stereo drive stage,
  // a pass of frames at a time.
  const int both = std::min(openL, openR);
  for (int i = 0; i < both;) {
    const int frames = std::min(kStereoPass, both - i);
    double driveL[kStereoPass];
    double driveR[kStereoPass];
    BeforePass(left, right, inL + i, inR + i, driveL, driveR, frames);
    TDSG::RunStereo(*tdsgL, *tdsgR, driveL, driveR, driveL, driveR, frames);
    AfterPass(left, right, driveL, driveR, outL + i, outR + i, frames, gain);
    i += frames;
  }

  // The rest: one channel processed, or none.
  for (int i = both; i < nFrames; ++i) {
    const double xL = inL[i];
    const double xR = inR[i];
    const double yL = i < openL ? left.Run(xL, gain) : xL;
    const double yR = i < openR ? right.Run(xR, gain) : xR;
    outL[i] = yL;
    outR[i] = yR;
  }
}
