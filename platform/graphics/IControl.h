#pragma once
// A control of the editor: a rectangle, an optional parameter it is bound to,
// a value on the normalised scale 0..1, and what it does with mouse input.
//
// Threads: mouse input and drawing run on the user-interface thread; values
// from the plug-in side may arrive on the thread that sets a parameter. The
// value, the default value and the redraw flag are atomic, so each read sees
// a whole value written by one side or the other.

#include <atomic>

#include "platform/graphics/IChannelBlend.h"
#include "platform/graphics/IMouseMod.h"
#include "platform/graphics/IRECT.h"

class IGraphics;
class IPlugBase;

class IControl {
public:
  // A control at rect, bound to parameter paramIdx (-1: none), drawn with blend.
  IControl(IPlugBase* pPlug, const IRECT& rect, int paramIdx = -1, IChannelBlend blend = IChannelBlend());
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Mouse input (editor pixels) ----
  virtual void OnMouseDown(int x, int y, const IMouseMod* pMod);   // nothing
  virtual void OnMouseUp(int x, int y, const IMouseMod* pMod);     // nothing
  virtual void OnMouseDrag(int x, int y, int dX, int dY, const IMouseMod* pMod);  // nothing
  // Back to the default value, if one is set, and passes it on.
  virtual void OnMouseDblClick(int x, int y, const IMouseMod* pMod);
  // value += d * 0.01 (0.001 with Shift or Control), then passes it on, also
  // when d is 0.
  virtual void OnMouseWheel(int x, int y, const IMouseMod* pMod, int d);
  // True when (x, y) lies on the control's hit rectangle.
  virtual bool IsHit(int x, int y) const { return mTargetRECT.Contains(x, y); }

  // Draws the control into the editor's surface; false when nothing was drawn.
  virtual bool Draw(IGraphics* pGraphics) = 0;

  // ---- Value ----
  // A value from the plug-in side, normalised. The first one ever received
  // becomes value and default value as it is. Later ones: when different
  // from the value, stored clamped and the control flagged for redrawing;
  // never passed back to the plug-in.
  virtual void SetValueFromPlug(double value);
  // Clamps the value, flags the control for redrawing and, with
  // pushParamToPlug and a bound parameter, hands the value to the plug-in
  // (IPlugBase::SetParameterFromGUI).
  virtual void SetDirty(bool pushParamToPlug = true);

  double GetValue() const { return mValue.load(); }
  double GetDefaultValue() const { return mDefaultValue.load(); }
  int ParamIdx() const { return mParamIdx; }
  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }

  // ---- Redraw flag ----
  bool IsDirty() const { return mDirty.load(); }
  // Flags the control for redrawing and leaves its value as it is.
  void Redraw() { mDirty.store(true); }
  // Clears the redraw flag; returns whether it was set.
  bool TakeDirty() { return mDirty.exchange(false); }

  // ---- State ----
  bool IsHidden() const { return mHide; }
  void Hide(bool hide);        // a change flags the control for redrawing
  bool IsGrayed() const { return mGrayed; }
  void GrayOut(bool gray);     // a grayed control takes no mouse input
  // True when the editor should treat a double-click on it as a single press.
  bool MouseDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }

protected:
  // Limits v to mClampLo..mClampHi; a value that is not a number becomes mClampLo.
  double Clamp(double v) const;

  IPlugBase* mPlug;                    // receives value changes from the user
  IRECT mRECT;                         // where the control is drawn
  IRECT mTargetRECT;                   // where it takes the mouse
  int mParamIdx;                       // bound parameter, -1 for none
  IChannelBlend mBlend;                // how its bitmap is put on the surface
  std::atomic<double> mValue{0.0};     // normalised value
  std::atomic<double> mDefaultValue{-1.0};  // target of a double-click; below 0: none yet
  double mClampLo = 0.0;               // lowest value
  double mClampHi = 1.0;               // highest value
  std::atomic<bool> mDirty{true};      // needs redrawing (set at creation)
  bool mHide = false;                  // not drawn, takes no mouse input
  bool mGrayed = false;                // takes no mouse input
  bool mDblAsSingleClick = false;      // a double-click reaches OnMouseDown
};
