#pragma once
// A bitmap as the editor loaded it: the decoded image (owned by the
// process-wide cache) and how it splits into frames.

class LICE_IBitmap;

struct IBitmap {
  LICE_IBitmap* mData = nullptr;       // the decoded image; null when it could not be loaded
  int W = 0;                           // width in pixels (0 when not loaded)
  int H = 0;                           // height in pixels (0 when not loaded)
  int N = 1;                           // number of frames
  bool mFramesAreHorizontal = false;   // frames side by side (true) or stacked top to bottom

  bool IsLoaded() const { return mData != nullptr; }
  // Size of one frame: the full height (width) divided by the frame count,
  // truncating; 0 for a bitmap that was not loaded or a frame count below 1.
  int FrameWidth() const { return mFramesAreHorizontal ? (N > 0 ? W / N : 0) : W; }
  int FrameHeight() const { return mFramesAreHorizontal ? H : (N > 0 ? H / N : 0); }
};
