#pragma once
// Knobs: controls turned by dragging along one direction.

#include "platform/graphics/IBitmap.h"
#include "platform/graphics/IControl.h"

enum EDirection { kVertical, kHorizontal };

class IKnobControl : public IControl {
public:
  // gearing: how many rectangle heights (widths) a drag covers for the whole
  // range.
  IKnobControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, EDirection direction = kVertical,
               double gearing = 4.0, IChannelBlend blend = IChannelBlend())
      : IControl(pPlug, rect, paramIdx, blend), mDirection(direction), mGearing(gearing) {}

  // Vertical: value += (dY / (top - bottom)) / g; horizontal:
  // value += (dX / (right - left)) / g; g is the gearing, ten times the
  // gearing with Shift or Control held. Then the value is passed on, also
  // when it did not change.
  void OnMouseDrag(int x, int y, int dX, int dY, const IMouseMod* pMod) override;

  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }

protected:
  EDirection mDirection;  // the movement that turns the knob
  double mGearing;        // rectangle sizes per full range
};

// A knob drawn as one of the frames of a bitmap strip.
class IKnobMultiControl : public IKnobControl {
public:
  // At (x, y), one frame in size (as IBitmapControl); a bitmap that was not
  // loaded gives an empty rectangle.
  IKnobMultiControl(IPlugBase* pPlug, int x, int y, int paramIdx, const IBitmap& bitmap,
                    EDirection direction = kVertical, double gearing = 4.0);

  // Frame 1 + trunc((N - 1) * value + 0.5), limited to 1..N, from row (column)
  // trunc((frame - 1) * H / N + 0.5) of the strip, through its alpha.
  bool Draw(IGraphics* pGraphics) override;

  const IBitmap& GetBitmap() const { return mBitmap; }

private:
  IBitmap mBitmap;  // the strip; the image itself belongs to the bitmap cache
};
