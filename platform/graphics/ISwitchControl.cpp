/*
 * Presses step the value one frame further, wrapping to zero after the last frame.
 */
#include "platform/graphics/ISwitchControl.h"

void ISwitchControl::OnMouseDown(int, int, const IMouseMod*) {
  const double step = mBitmap.N > 1 ? 1.0 / double(mBitmap.N - 1) : 1.0;
  double v = mValue.load() + step;
  if (v > 1.001) v = 0.0;
  mValue.store(v);
  SetDirty(true);
}
