/*
 * Every change the user makes to a value goes through SetDirty, which clamps it, raises the redraw
 * flag and reports to the plug-in. SetValueFromPlug raises the flag without reporting back.
 */
#include "platform/graphics/IControl.h"

#include "platform/iplug/IPlugBase.h"

IControl::IControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx, IChannelBlend blend)
    : mPlug(pPlug), mRECT(rect), mTargetRECT(rect), mParamIdx(paramIdx), mBlend(blend) {}

void IControl::OnMouseDown(int, int, const IMouseMod*) {}
void IControl::OnMouseUp(int, int, const IMouseMod*) {}
void IControl::OnMouseDrag(int, int, int, int, const IMouseMod*) {}

void IControl::OnMouseDblClick(int, int, const IMouseMod*) {
  const double def = mDefaultValue.load();
  // A default below 0 means no value has come from the plug-in yet, so the double-click does
  // nothing.
  if (def >= 0.0) {
    mValue.store(def);
    SetDirty(true);
  }
}

void IControl::OnMouseWheel(int, int, const IMouseMod* pMod, int d) {
  const double step = (pMod && (pMod->S || pMod->C)) ? 0.001 : 0.01;
  mValue.store(mValue.load() + d * step);
  SetDirty(true);
}

double IControl::Clamp(double v) const {
  if (!(v >= mClampLo)) return mClampLo;  // also a value that is not a number
  if (v > mClampHi) return mClampHi;
  return v;
}

void IControl::SetValueFromPlug(double value) {
  // The first value also becomes the default. It is stored unclamped and raises no redraw flag,
  // which is set from creation anyway.
  if (mDefaultValue.load() < 0.0) {
    mValue.store(value);
    mDefaultValue.store(value);
    return;
  }
  if (value != mValue.load()) {
    mValue.store(value);
    SetDirty(false);
  }
}

void IControl::SetDirty(bool pushParamToPlug) {
  // Because clamping comes before both the store and the push, the plug-in never receives a value
  // outside mClampLo..mClampHi.
  const double v = Clamp(mValue.load());
  mValue.store(v);
  mDirty.store(true);
  if (pushParamToPlug && mPlug && mParamIdx >= 0) mPlug->SetParameterFromGUI(mParamIdx, v);
}

void IControl::Hide(bool hide) {
  if (hide != mHide) {
    mHide = hide;
    mDirty.store(true);
  }
}

void IControl::GrayOut(bool gray) {
  if (gray != mGrayed) {
    mGrayed = gray;
    mDirty.store(true);
  }
}
