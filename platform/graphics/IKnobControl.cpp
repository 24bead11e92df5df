#include "platform/graphics/IKnobControl.h"

#include "platform/graphics/IBitmapControl.h"
#include "platform/graphics/IGraphics.h"

void IKnobControl::OnMouseDrag(int, int, int dX, int dY, const IMouseMod* pMod) {
  const double g = (pMod && (pMod->S || pMod->C)) ? mGearing * 10.0 : mGearing;
  double v = mValue.load();
  if (mDirection == kVertical) {
    v += (double(dY) / double(mRECT.T - mRECT.B)) / g;
  } else {
    v += (double(dX) / double(mRECT.R - mRECT.L)) / g;
  }
  mValue.store(v);
  SetDirty(true);
}

namespace {

IRECT StripRect(int x, int y, const IBitmap& bitmap) {
  if (!bitmap.IsLoaded()) return IRECT(x, y, x, y);
  return IRECT(x, y, x + bitmap.FrameWidth(), y + bitmap.FrameHeight());
}

}  // namespace

IKnobMultiControl::IKnobMultiControl(IPlugBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                                     EDirection direction, double gearing)
    : IKnobControl(pPlug, StripRect(x, y, bitmap), paramIdx, direction, gearing), mBitmap(bitmap) {}

bool IKnobMultiControl::Draw(IGraphics* pGraphics) {
  if (!mBitmap.IsLoaded() || mRECT.Empty()) return false;
  const int frame = IBitmapControl::FrameForValue(mValue.load(), mBitmap.N);
  int srcX = 0, srcY = 0;
  if (mBitmap.mFramesAreHorizontal) {
    srcX = IBitmapControl::FrameOffset(frame, mBitmap.W, mBitmap.N);
  } else {
    srcY = IBitmapControl::FrameOffset(frame, mBitmap.H, mBitmap.N);
  }
  return pGraphics->DrawBitmap(&mBitmap, &mRECT, srcX, srcY, &mBlend);
}
