/*
 * Draws one frame of a strip bitmap. Draw turns the value into a frame number, turns that number
 * into a pixel offset along the strip, and hands the offset to the editor's DrawBitmap. The
 * constructor sizes the control to one frame.
 */
#include "platform/graphics/IBitmapControl.h"

#include "platform/graphics/IGraphics.h"

IBitmapControl::IBitmapControl(IPlugBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                               IChannelBlend::EBlendMethod blend)
    : IControl(pPlug, FrameRect(x, y, bitmap), paramIdx, IChannelBlend(blend)), mBitmap(bitmap) {}

int IBitmapControl::FrameForValue(double value, int nFrames) {
  if (nFrames < 2) return 1;
  // Adding 0.5 rounds to the nearest frame. With 5 frames, value 0.6 gives f = 2.9 and frame 3,
  // and value 1 gives 4.5 and frame 5.
  const double f = 0.5 + double(nFrames - 1) * value;
  if (!(f >= 1.0)) return 1;                      // below frame 2, or not a number
  if (f >= double(nFrames - 1)) return nFrames;   // keeps the cast below in range
  return 1 + int(f);
}

int IBitmapControl::FrameOffset(int frame, int size, int nFrames) {
  if (nFrames < 1) return 0;
  // Rounding in double spreads the remainder of an uneven strip: size 100 with 3 frames gives
  // offsets 0, 33 and 67.
  return int(double(frame - 1) * double(size) / double(nFrames) + 0.5);
}

IRECT IBitmapControl::FrameRect(int x, int y, const IBitmap& bitmap) {
  if (!bitmap.IsLoaded()) return IRECT(x, y, x, y);
  return IRECT(x, y, x + bitmap.FrameWidth(), y + bitmap.FrameHeight());
}

bool IBitmapControl::DrawFrame(IGraphics* pGraphics, const IBitmap& bitmap, const IRECT& rect, int frame,
                               const IChannelBlend& blend) {
  if (!bitmap.IsLoaded() || rect.Empty()) return false;
  int srcX = 0, srcY = 0;
  if (bitmap.mFramesAreHorizontal) {
    srcX = FrameOffset(frame, bitmap.W, bitmap.N);
  } else {
    srcY = FrameOffset(frame, bitmap.H, bitmap.N);
  }
  return pGraphics->DrawBitmap(&bitmap, &rect, srcX, srcY, &blend);
}

bool IBitmapControl::Draw(IGraphics* pGraphics) {
  return DrawFrame(pGraphics, mBitmap, mRECT, FrameForValue(mValue.load(), mBitmap.N), mBlend);
}
