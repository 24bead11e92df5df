/*
 * Knob drags turn pixel deltas into value steps scaled by the rectangle's size and the gearing;
 * the strip knob maps its value to one bitmap frame through IBitmapControl's helpers.
 */
#include "platform/graphics/IKnobControl.h"

#include "platform/graphics/IBitmapControl.h"
#include "platform/graphics/IGraphics.h"

void IKnobControl::OnMouseDrag(int, int, int dX, int dY, const IMouseMod* pMod) {
  const double g = (pMod && (pMod->S || pMod->C)) ? mGearing * 10.0 : mGearing;
  double v = mValue.load();
  if (mDirection == kVertical) {
    // T - B is negative, so an upward drag raises the value: height 40, gearing 4, dY -10 gives
    // +0.0625.
    v += (double(dY) / double(mRECT.T - mRECT.B)) / g;
  } else {
    v += (double(dX) / double(mRECT.R - mRECT.L)) / g;
  }
  mValue.store(v);
  SetDirty(true);
}

IKnobMultiControl::IKnobMultiControl(IPlugBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                                     EDirection direction, double gearing)
    : IKnobControl(pPlug, IBitmapControl::FrameRect(x, y, bitmap), paramIdx, direction, gearing), mBitmap(bitmap) {}

bool IKnobMultiControl::Draw(IGraphics* pGraphics) {
  return IBitmapControl::DrawFrame(pGraphics, mBitmap, mRECT, IBitmapControl::FrameForValue(mValue.load(), mBitmap.N),
                                   mBlend);
}
