#pragma once
// A bitmap control that steps through its frames on each press and wraps
// from the last back to the first.

#include "platform/graphics/IBitmapControl.h"

class ISwitchControl : public IBitmapControl {
public:
  ISwitchControl(IPlugBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                 IChannelBlend::EBlendMethod blend = IChannelBlend::kBlendNone)
      : IBitmapControl(pPlug, x, y, paramIdx, bitmap, blend) {}

  // Any button, any keys: value += 1 / (frames - 1) (1 with fewer than 2
  // frames); above 1.001 it wraps to 0; then the value is passed on.
  void OnMouseDown(int x, int y, const IMouseMod* pMod) override;
  // One more press.
  void OnMouseDblClick(int x, int y, const IMouseMod* pMod) override { OnMouseDown(x, y, pMod); }
};
