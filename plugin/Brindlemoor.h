#pragma once

#include <cstdint>
#include <memory>

#include "dsp/OnePole.h"
#include "dsp/TDSG.h"
#include "platform/iplug/IPlugAU.h"
#include "plugin/Biquad.h"
#include "plugin/BrindlemoorInfo.h"

// The effect: per channel a fixed input shelf, HIGH CUT, LOW CUT, the
// oversampled drive stage, BASS, MID, TREBLE and VOLUME, with a silence gate
// per channel and a power switch.
//
// Threads: the framework calls the constructor and destructor on the thread
// that opens or closes the instance; Reset and OnParamChange on the host's
// threads (OnParamChange also on the user-interface thread, for the editor);
// ProcessDoubleReplacing on the render thread. All but construction and
// teardown run under the framework's re-entrant instance lock, so every
// parameter change and reset falls between two blocks.
class Brindlemoor : public IPlugAU {
public:
  // ---- information ----
  static constexpr int kNumParams = brindlemoor_info::kNumParams;
  enum EParam {
    kLowCut = 0, kHighCut, kDrive, kBass, kMid, kMidFreq, kTreble, kVolume, kQuality, kPower
  };
  static_assert(kPower + 1 == kNumParams, "one parameter per index of EParam");
  enum class Channel { Left, Right };

  // A sample whose magnitude is below this is silent.
  static constexpr double kSilenceThreshold = 1e-8;
  // Fraction of the sample rate at which a corner too close to half the rate
  // is designed instead (see CornerAngle and KnobCornerAngle), so that no
  // section gets a pole on, outside or just inside the unit circle.
  static constexpr double kCornerLimit = 0.49;

  // ---- set-up ----
  // Builds the framework base with the component description, creates the
  // 22 records and gives everything its starting value at 44100 Hz, then
  // declares the parameters and records the factory preset. Fails only by
  // passing an allocation failure on, with nothing of its own left behind.
  explicit Brindlemoor(IPlugInstanceInfo instanceInfo);
  // Releases the records in their creation order: the ten Biquad and two
  // BASS one-poles, then tdsgL and tdsgR (each with its own records). Runs on
  // the closing thread, takes no lock.
  ~Brindlemoor() override;

  // Host's reset request, or after it sets the sample rate, the maximum
  // frames per slice or bypass (any host thread, under the instance lock).
  // Takes the framework's rate, re-arms the gate, redesigns every
  // rate-dependent filter, clears the four OverG histories and sets both
  // drive stages up again. Every other filter state carries on.
  void Reset() override;
  // A parameter's value changed (host thread or user-interface thread, under
  // the instance lock): stores the derived setting and redesigns what depends
  // on it, left channel first. Indices outside 0..9 change nothing.
  void OnParamChange(int paramIdx) override;

  // ---- processing ----
  // One block of two channels (render thread, caller holds the instance
  // lock). Outputs may alias either input. Allocates nothing, takes no lock.
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;

  // True when one of the first n samples has a magnitude of 1e-8 or more (a
  // NaN counts); false for n <= 0. Stops at the first such sample.
  static bool NotSilence(const double* samples, int n);
  // Block start: the channel's flag takes the block's test; a changed flag
  // restarts the channel's count.
  void UpdateGate(Channel channel, const double* samples, int n);
  // The channel is processed while its flag is set or its count is below
  // holdSamples.
  bool GateOpen(Channel channel) const;
  // How many of the next n frames (0 for n <= 0) the channel is processed
  // for, counting as each processed frame adds 1 to its count: GateOpen holds
  // before each of them and fails before each later frame of the block.
  std::uint32_t OpenFrames(Channel channel, int n) const;
  // Both flags set, both counts 0, holdSamples = ceil(holdTime * sampleRate).
  void RearmGate();

  // N from QUALITY within the band of sampleRate; the band's top while the
  // host renders offline.
  void setN();
  // setN, then TDSG::Setup on tdsgL and tdsgR with N, drive and sampleRate.
  void SetupDriveStages();

  // Stage designs for both channels, left first, from the stored settings and
  // sampleRate. They write coefficients only.
  void DesignLowCut();
  void DesignHighCut();
  void DesignMid();
  void DesignTreble();
  void DesignBass();
  void DesignInputShelf();

  // Angle in radians per sample of a corner in hertz at sampleRate,
  // (hz * 2 pi) / sampleRate. A corner at or above half the rate, or so close
  // below it that its angle rounds to pi, gets the angle of kCornerLimit of
  // the rate instead. For the corners no knob steps into the top of the band:
  // LOW CUT, MID and the fixed input shelf.
  double CornerAngle(double hz) const;
  // The same for the corners HIGH CUT and TREBLE move, which a knob can step
  // to just below half the rate, where the poles sit so close to the unit
  // circle that the step rings for seconds: every corner at or above
  // kCornerLimit of the rate gets the angle of kCornerLimit of the rate.
  double KnobCornerAngle(double hz) const;

  // ---- state ----
  // Plain fields, in this order. Only the operations above write them;
  // tests and tools read them.
  std::unique_ptr<Biquad> hiCutL;     // HIGH CUT low-pass, left
  std::unique_ptr<Biquad> loCutL;     // LOW CUT high-pass, left
  std::unique_ptr<Biquad> preShelfL;  // fixed input high shelf, left
  std::unique_ptr<Biquad> midL;       // MID peaking section, left
  std::unique_ptr<Biquad> trebleL;    // TREBLE high shelf, left
  std::unique_ptr<Biquad> hiCutR;     // the same five, right
  std::unique_ptr<Biquad> loCutR;
  std::unique_ptr<Biquad> preShelfR;
  std::unique_ptr<Biquad> midR;
  std::unique_ptr<Biquad> trebleR;
  std::unique_ptr<OnePole> bassL;     // BASS one-pole low-pass, left
  std::unique_ptr<OnePole> bassR;     // BASS one-pole low-pass, right
  std::unique_ptr<TDSG> tdsgL;        // drive stage, left
  std::unique_ptr<TDSG> tdsgR;        // drive stage, right
  double drive = 0.0;           // DRIVE gain of the drive stages, 1 to 10001
  double hiCutHz = 0.0;         // HIGH CUT corner, 400 to 18400 Hz
  double loCutHz = 0.0;         // LOW CUT corner, 20 to 1020 Hz
  double midHz = 0.0;           // MID centre, 450 to 750 Hz
  double midDb = 0.0;           // MID gain, -20 to -7 dB
  double treble = 0.0;          // TREBLE setting 0..1: shelf at 1000 + 11000 t Hz, 8 t - 16 dB
  double bassHz = 0.0;          // BASS corner, 280 down to 80 Hz
  double volume = 0.0;          // VOLUME, linear output gain 0..1
  double quality = 0.0;         // QUALITY setting 0..1, read by setN
  std::uint32_t N = 0;          // oversampling factor, 4 to 64
  bool power = false;           // POWER on
  double sampleRate = 0.0;      // copy of the framework's rate, taken by the constructor and Reset
  bool activeL = false;         // left input's latest block was not silent
  bool activeR = false;         // right input's latest block was not silent
  double holdTime = 0.0;        // gate hold, 0.002 s
  std::uint32_t holdSamples = 0;  // gate hold in samples at sampleRate
  std::uint32_t countL = 0;     // left samples processed since activeL changed or the re-arm
  std::uint32_t countR = 0;     // right samples processed since activeR changed or the re-arm
};
