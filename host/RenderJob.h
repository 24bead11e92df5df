#pragma once
// `brindlemoor render`: one pass of an audio file (or the built-in demo) through
// the effect component, written as a 32-bit float WAV.

#include <string>
#include <vector>

#include "host/Report.h"

namespace bmhost {

inline constexpr int kDefaultBlock = 512;        // frames per render call
inline constexpr int kMaxBlock = 65536;          // largest accepted --block
inline constexpr int kDefaultDemoRate = 44100;   // Hz
inline constexpr int kMinRate = 8000;            // Hz, lowest sample rate rendered (input or --rate)
inline constexpr int kMaxRate = 384000;          // Hz, highest sample rate rendered

struct RenderOptions {
  std::string input;                  // audio file; empty renders the demo
  std::string output;                 // WAV file to write
  std::string component;              // component bundle folder
  int block = kDefaultBlock;          // frames per render call, also the maximum frames per slice
  std::vector<std::string> settings;  // NAME=VALUE, applied in order after the state
  bool offline = false;               // declare offline rendering
  std::string stateIn;                // state file restored after initialising
  std::string stateOut;               // state file written after rendering
  int demoRate = kDefaultDemoRate;    // sample rate of the demo
  bool showProgress = false;          // progress bar on stderr
};

// What a finished render reports.
struct RenderOutcome {
  RenderSummary summary;
  bool wroteStandardOutput = false;  // -o or --save-state was standard output
};

// Runs the whole job; throws HostError on any failure, in which case neither the
// output file nor the state file has been replaced.
RenderOutcome RunRender(const RenderOptions& options);

}  // namespace bmhost
