#pragma once
// What the test plug-in records about the calls it receives, and the
// test-only functions its bundle exports to read and steer it.

#include <cstdint>

struct TestPlugCounters {
  int resets;                  // Reset calls
  double rateAtLastReset;      // framework sample rate seen by the last Reset
  int activations;             // OnActivate(true) calls
  int deactivations;           // OnActivate(false) calls
  int blocks;                  // ProcessDoubleReplacing calls
  int lastFrames;              // frame count of the last block
  int offlineAtLastBlock;      // IsRenderingOffline() during the last block
  int paramChanges;            // OnParamChange calls
  int paramOrder[64];          // the first 64 OnParamChange indices, in order
  int unlockedCalls;           // hooks entered without the instance lock held
  int overlaps;                // hooks entered while another hook was running
  int editorUpdates;           // values handed to the editor from the plug-in side
  int lastEditorParam;         // parameter of the last of them
  double lastEditorValue;      // its normalised value
};

// How the next construction behaves.
enum TestPlugConstruction : int32_t {
  kConstructNormally = 0,
  kConstructThrowBadAlloc = 1,  // the constructor throws std::bad_alloc
  kConstructThrowOther = 2,     // the constructor throws std::runtime_error
  kConstructWithEditor = 3,     // the plug-in attaches an editor
  kConstructPresetWithoutMemory = 4,  // the factory preset is recorded while heap buffers get no memory
};

extern "C" {
using TestPlugGetCountersFn = int (*)(void* storage, TestPlugCounters* out);
using TestPlugClearCountersFn = void (*)(void* storage);
using TestPlugSetConstructionFn = void (*)(int32_t mode);
using TestPlugLiveCountFn = int (*)();
using TestPlugInformFn = void (*)(void* storage, int type, int idx);
}

constexpr const char* kTestPlugGetCounters = "TestPlug_GetCounters";
constexpr const char* kTestPlugClearCounters = "TestPlug_ClearCounters";
constexpr const char* kTestPlugSetConstruction = "TestPlug_SetConstruction";
constexpr const char* kTestPlugLiveCount = "TestPlug_LiveCount";
constexpr const char* kTestPlugInform = "TestPlug_Inform";
