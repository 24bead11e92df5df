#pragma once
// A small effect for exercising the Audio Unit layer: four parameters,
// configurations "1-1 2-2", output = input * GAIN * 0.1 while POWER is on.

#include <atomic>

#include "platform/iplug/IPlugAU.h"
#include "tests/testplug/TestPlugProbe.h"

enum TestPlugParams { kGain = 0, kDrive, kTone, kPower, kNumTestParams };

class TestPlug : public IPlugAU {
public:
  explicit TestPlug(IPlugInstanceInfo info);
  ~TestPlug() override;

  void Reset() override;
  void OnParamChange(int paramIdx) override;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  void OnActivate(bool active) override;

  TestPlugCounters& Counters() { return mCounters; }
  void CountEditorUpdate(int paramIdx, double value);

private:
  // Notes entry into a hook: whether the lock is held and whether another hook runs.
  void Enter();
  void Leave() { mInside.store(false); }

  TestPlugCounters mCounters{};
  std::atomic<bool> mInside{false};  // a counted hook is running
  double mGain = 0.5;                // GAIN * 0.1
  bool mPower = true;                // POWER != 0
};
