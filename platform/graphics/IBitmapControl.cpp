#include "platform/graphics/IBitmapControl.h"

#include "platform/graphics/IGraphics.h"

namespace {

IRECT FrameRect(int x, int y, const IBitmap& bitmap) {
  if (!bitmap.IsLoaded()) return IRECT(x, y, x, y);
  return IRECT(x, y, x + bitmap.FrameWidth(), y + bitmap.FrameHeight());
}

}  // namespace

IBitmapControl::IBitmapControl(IPlugBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                               IChannelBlend::EBlendMethod blend)
    : IControl(pPlug, FrameRect(x, y, bitmap), paramIdx, IChannelBlend(blend)), mBitmap(bitmap) {}

int IBitmapControl::FrameForValue(double value, int nFrames) {
  if (nFrames < 2) return 1;
  const double f = 0.5 + double(nFrames - 1) * value;
  if (!(f >= 1.0)) return 1;                      // below frame 2, or not a number
  if (f >= double(nFrames - 1)) return nFrames;   // keeps the cast below in range
  return 1 + int(f);
}

int IBitmapControl::FrameOffset(int frame, int size, int nFrames) {
  if (nFrames < 1) return 0;
  return int(double(frame - 1) * double(size) / double(nFrames) + 0.5);
}

bool IBitmapControl::DrawFrame(IGraphics* pGraphics, int frame) {
  if (!mBitmap.IsLoaded() || mRECT.Empty()) return false;
  int srcX = 0, srcY = 0;
  if (mBitmap.mFramesAreHorizontal) {
    srcX = FrameOffset(frame, mBitmap.W, mBitmap.N);
  } else {
    srcY = FrameOffset(frame, mBitmap.H, mBitmap.N);
  }
  return pGraphics->DrawBitmap(&mBitmap, &mRECT, srcX, srcY, &mBlend);
}

bool IBitmapControl::Draw(IGraphics* pGraphics) {
  return DrawFrame(pGraphics, FrameForValue(mValue.load(), mBitmap.N));
}
