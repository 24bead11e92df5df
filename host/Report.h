#pragma once
// What the user sees while and after rendering: a progress bar on stderr (only
// when stderr is a terminal) and a short summary on stdout.

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/Levels.h"

namespace bmhost {

// "[##########          ]  50%" for done of total frames, bar of width characters.
std::string FormatProgress(int64_t done, int64_t total, int width);

class ProgressBar {
 public:
  // Draws nothing unless enabled; total is the number of frames to render.
  ProgressBar(std::FILE* out, bool enabled, int64_t total);
  ~ProgressBar();  // clears the bar if one is shown
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(int64_t done);  // redraws when the percentage changes
  void Clear();               // removes the bar from the line

 private:
  std::FILE* mOut;       // terminal stream
  bool mEnabled;         // drawing at all
  int64_t mTotal;        // frames in all
  int mLastPercent = -1; // percentage last drawn, -1 before the first
  bool mShown = false;   // a bar stands on the line
};

// Figures of one finished render.
struct RenderSummary {
  std::string inputName;    // file name, or "demo"
  std::string outputName;   // file written
  int channels = 0;
  int sampleRate = 0;       // Hz
  int64_t frames = 0;       // per channel
  LevelMeter input;         // over all input samples
  LevelMeter output;        // over all output samples
  unsigned factor = 0;      // oversampling factor N of the drive stage; 0: not known
  double quality = 0.0;     // QUALITY value it follows from
  bool offline = false;     // offline render declared
  double seconds = 0.0;     // wall-clock time of the render
};

// Real-time duration over wall-clock time; 0 when no time was measured.
double SpeedFactor(int64_t frames, int sampleRate, double seconds);

std::string FormatSummary(const RenderSummary& s);

}  // namespace bmhost
