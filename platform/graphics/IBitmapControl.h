#pragma once
// A control that shows one frame of a bitmap, chosen by its value.

#include "platform/graphics/IBitmap.h"
#include "platform/graphics/IControl.h"

class IBitmapControl : public IControl {
public:
  // At (x, y), one frame in size: the bitmap's width by its height divided by
  // the frame count (frames stacked), or the width divided by the count by
  // the height (side by side); integer division. A bitmap that was not loaded
  // gives an empty rectangle: the control is then never drawn or hit.
  IBitmapControl(IPlugBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                 IChannelBlend::EBlendMethod blend = IChannelBlend::kBlendNone);
  // A control bound to no parameter (the background).
  IBitmapControl(IPlugBase* pPlug, int x, int y, const IBitmap& bitmap,
                 IChannelBlend::EBlendMethod blend = IChannelBlend::kBlendNone)
      : IBitmapControl(pPlug, x, y, -1, bitmap, blend) {}

  // Draws the frame for the value at the rectangle's top-left corner.
  bool Draw(IGraphics* pGraphics) override;

  // Frame (1..nFrames) for a normalised value:
  //   1 + trunc(0.5 + (nFrames - 1) * value), limited to 1..nFrames;
  // frame 1 for fewer than 2 frames and for a value that is not a number.
  static int FrameForValue(double value, int nFrames);
  // Offset (row for stacked frames, column for side by side) of the frame:
  //   trunc((frame - 1) * size / nFrames + 0.5), in double precision.
  static int FrameOffset(int frame, int size, int nFrames);
  // The rectangle of one frame of bitmap with its top-left corner at (x, y);
  // empty at (x, y) for a bitmap that was not loaded.
  static IRECT FrameRect(int x, int y, const IBitmap& bitmap);
  // Draws frame `frame` (1..N) of bitmap onto rect, which is one frame in
  // size, with the blend method; false when nothing was drawn.
  static bool DrawFrame(IGraphics* pGraphics, const IBitmap& bitmap, const IRECT& rect, int frame,
                        const IChannelBlend& blend);

  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;  // the frames; the image itself belongs to the bitmap cache
};
