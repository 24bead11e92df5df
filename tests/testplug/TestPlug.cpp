/*
 * A test Audio Unit effect that records, in a TestPlugCounters block, every framework hook it
 * receives, and lets a test host steer it through exported C functions. The host sets a
 * construction mode before the factory runs, and the constructor consumes that mode once. Each
 * counted hook brackets its work with Enter and Leave, which flag calls made without the instance
 * mutex held and calls that overlap another hook. TestEditor forwards each value the framework
 * sends to the editor back to CountEditorUpdate. The sLive counter tracks how many instances
 * finished construction and have not been destroyed.
 */
#include "tests/testplug/TestPlug.h"

#include <atomic>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/graphics/IGraphicsMac.h"
#include "tests/support/ReallocFailure.h"

namespace {

std::atomic<int32_t> sNextConstruction{kConstructNormally};
std::atomic<int> sLive{0};

// The platform editor, noting each value the framework hands it.
class TestEditor : public IGraphicsMac {
public:
  explicit TestEditor(TestPlug* plug) : IGraphicsMac(plug, 40, 20), mPlug(plug) {}
  void SetParameterFromPlug(int paramIdx, double value, bool normalized) override {
    mPlug->CountEditorUpdate(paramIdx, value);
    IGraphicsMac::SetParameterFromPlug(paramIdx, value, normalized);
  }

private:
  TestPlug* mPlug;  // owner; outlives the editor's use of it
};

}  // namespace

TestPlug::TestPlug(IPlugInstanceInfo info)
    : IPlugAU(info, kNumTestParams, "1-1 2-2", 1, "TestPlug", "", "Brindlemoor tests", 0x00010203,
              static_cast<int>(FourCharCode("tstp")), static_cast<int>(FourCharCode("Brtz")), 0, false, false,
              false, 0) {
  GetParam(kGain)->InitDouble("GAIN", 5.0, 0.0, 10.0, 0.1);
  GetParam(kDrive)->InitDouble("DRIVE", 5.0, 0.0, 10.0, 0.1);
  GetParam(kTone)->InitDouble("TONE", 2.0, 0.0, 10.0, 0.1);
  GetParam(kPower)->InitBool("POWER", true);
  // The exchange puts the mode back to normal, so a mode set by TestPlug_SetConstruction affects
  // only the next construction.
  const int32_t mode = sNextConstruction.exchange(kConstructNormally);
  // Both throws come before ++sLive, and a throwing constructor never runs ~TestPlug, so refused
  // instances never change the live count.
  if (mode == kConstructThrowBadAlloc) throw std::bad_alloc();
  if (mode == kConstructThrowOther) throw std::runtime_error("construction refused");
  if (mode == kConstructWithEditor) AttachGraphics(new TestEditor(this));
  // noMemory stays in scope until the constructor ends, so MakeDefaultPreset records the preset
  // while ReallocFailure is in effect.
  std::optional<ReallocFailure> noMemory;
  if (mode == kConstructPresetWithoutMemory) noMemory.emplace();
  MakeDefaultPreset("-", 1);
  ++sLive;
}

TestPlug::~TestPlug() { --sLive; }

void TestPlug::Enter() {
  // ProcessDoubleReplacing takes no lock itself, so it counts here unless its caller holds mMutex.
  if (!mMutex.HeldByCurrentThread()) ++mCounters.unlockedCalls;
  // If the flag was already set, another counted hook has not yet called Leave.
  if (mInside.exchange(true)) ++mCounters.overlaps;
}

void TestPlug::CountEditorUpdate(int paramIdx, double value) {
  ++mCounters.editorUpdates;
  mCounters.lastEditorParam = paramIdx;
  mCounters.lastEditorValue = value;
}

void TestPlug::Reset() {
  WDL_MutexLock lock(&mMutex);
  Enter();
  ++mCounters.resets;
  mCounters.rateAtLastReset = GetSampleRate();
  Leave();
}

void TestPlug::OnParamChange(int paramIdx) {
  WDL_MutexLock lock(&mMutex);  // re-entrant: the framework already holds it
  Enter();
  // Only the first 64 indices are stored, but paramChanges keeps counting past 64.
  if (mCounters.paramChanges < 64) mCounters.paramOrder[mCounters.paramChanges] = paramIdx;
  ++mCounters.paramChanges;
  // GAIN 5.0 gives mGain 0.5, the same as the initial member value.
  if (paramIdx == kGain) mGain = GetParam(kGain)->Value() * 0.1;
  if (paramIdx == kPower) mPower = GetParam(kPower)->Value() != 0.0;
  Leave();
}

void TestPlug::OnActivate(bool active) {
  if (active)
    ++mCounters.activations;
  else
    ++mCounters.deactivations;
}

void TestPlug::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  Enter();
  ++mCounters.blocks;
  mCounters.lastFrames = nFrames;
  mCounters.offlineAtLastBlock = IsRenderingOffline() ? 1 : 0;
  // Channels 0 and 1 are processed; with POWER on and mGain 0.5, an input of 0.8 becomes 0.4, and
  // with POWER off the input is copied unchanged.
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < nFrames; ++i) outputs[ch][i] = mPower ? inputs[ch][i] * mGain : inputs[ch][i];
  Leave();
}

// ---- Factory and entry points ----

IPlugAU* MakePlug() {
  // This function-local mutex lets only one thread construct an instance at a time.
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(&sMutex);
  IPlugInstanceInfo info;
  info.mBundleID.Set("org.brindlemoor.tests.TestPlug");
  info.mCocoaViewFactoryClassName.Set("TestPlug_View");
  return new TestPlug(info);
}

extern "C" {

__attribute__((visibility("default"))) ComponentResult TestPlug_Entry(ComponentParameters* params, void* storage) {
  return IPlugAU::IPlugAUEntry(params, storage);
}

__attribute__((visibility("default"))) ComponentResult TestPlug_ViewEntry(ComponentParameters* params, void* storage) {
  return IPlugAU::IPlugAUCarbonViewEntry(params, storage);
}

// Test-only probes.
__attribute__((visibility("default"))) int TestPlug_GetCounters(void* storage, TestPlugCounters* out) {
  // storage is treated as the instance pointer the framework hands to the entry points.
  auto* plug = static_cast<TestPlug*>(static_cast<IPlugAU*>(storage));
  if (!plug || !out) return 0;
  *out = plug->Counters();
  return 1;
}

__attribute__((visibility("default"))) void TestPlug_ClearCounters(void* storage) {
  // Assigning a value-initialised block sets every counter back to zero.
  if (auto* plug = static_cast<TestPlug*>(static_cast<IPlugAU*>(storage))) plug->Counters() = TestPlugCounters{};
}

__attribute__((visibility("default"))) void TestPlug_SetConstruction(int32_t mode) { sNextConstruction.store(mode); }

__attribute__((visibility("default"))) int TestPlug_LiveCount() { return sLive.load(); }

// Posts a parameter event as an editor would: 0 value change, 1 begin, 2 end.
__attribute__((visibility("default"))) void TestPlug_Inform(void* storage, int type, int idx) {
  auto* plug = static_cast<TestPlug*>(static_cast<IPlugAU*>(storage));
  if (!plug) return;
  // Any type other than 1 or 2 sets the parameter to 0.25 as a GUI change.
  if (type == 1) plug->BeginInformHostOfParamChange(idx);
  else if (type == 2) plug->EndInformHostOfParamChange(idx);
  else plug->SetParameterFromGUI(idx, 0.25);
}

}  // extern "C"
