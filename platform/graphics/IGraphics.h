#pragma once
// The editor: a list of controls drawn in order onto a 32-bit surface, the
// bitmaps they show, and the mouse input they receive.
//
// The plug-in base owns the attached editor (deletes it), hands parameter
// values to its controls (SetParameterFromPlug) and prepares its surface
// (PrepDraw). Positions are pixels with y growing downward.

#include <memory>
#include <vector>

#include "platform/graphics/IBitmap.h"
#include "platform/graphics/IChannelBlend.h"
#include "platform/graphics/IMouseMod.h"
#include "platform/graphics/IRECT.h"
#include "platform/lice/LICE_IBitmap.h"

class IControl;
class IPlugBase;

class IGraphics {
public:
  static constexpr int kDefaultFPS = 25;

  // An editor of w by h pixels for pPlug, redrawn refreshFPS times a second
  // (kDefaultFPS for 0 or below). No surface until PrepDraw.
  IGraphics(IPlugBase* pPlug, int w, int h, int refreshFPS = 0);
  virtual ~IGraphics();  // deletes the controls and the surface
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IPlugBase* GetPlug() const { return mPlug; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }

  // ---- Controls; the list order is the drawing order ----
  // Loads bitmap id/name (1 frame) and puts a control showing it, bound to no
  // parameter and drawn as a plain copy, at the front of the list. A bitmap
  // that cannot be loaded gives no background.
  void AttachBackground(int id, const char* name);
  // Appends the control, which the editor owns from here on, and returns its
  // index. Null: -1. When no memory is had the control is deleted and
  // std::bad_alloc thrown.
  int AttachControl(IControl* pControl);
  IControl* GetControl(int idx) const;  // null outside the list
  int NControls() const { return int(mControls.size()); }

  // ---- Bitmaps ----
  // The bitmap cached under id, or else the one the editor loads for name
  // (cached under id when it decodes); see OSLoadBitmap. A bitmap that
  // cannot be had comes back with mData null and W = H = 0.
  IBitmap LoadIBitmap(int id, const char* name, int nStates = 1, bool framesAreHoriz = false);

  // ---- Values from the plug-in side ----
  // Hands the value to every control bound to paramIdx. A plain value
  // (normalized false) is first limited to the parameter's range and
  // normalised.
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized);

  // ---- Drawing ----
  // Makes the surface (Width by Height, all zero) and an empty scratch
  // bitmap; false when no memory is had (the editor then draws nothing).
  virtual bool PrepDraw();
  // Clears the redraw flag of every control; true when any was set, with
  // *area receiving the union of their rectangles.
  bool TakeDirtyArea(IRECT* area);
  // Flags every control for redrawing, so that the next redraw draws the
  // whole editor (a new view starts with an empty picture).
  void SetAllControlsDirty();
  // Draws every control that is not hidden and whose rectangle meets area,
  // in list order, clipped to area. False without a surface.
  bool Draw(const IRECT& area);
  // Puts the part of the bitmap at (srcX, srcY) the size of *pDest onto the
  // surface at *pDest, clipped to the area being drawn, with the blend method
  // (plain copy, or through the bitmap's alpha).
  bool DrawBitmap(const IBitmap* pBitmap, const IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend);
  const LICE_IBitmap* GetDrawBitmap() const { return mDrawBitmap.get(); }

  // ---- Mouse input ----
  // Press: the topmost control under the pointer that is neither hidden nor
  // greyed takes the mouse until the release and gets OnMouseDown; then, if
  // bound to a parameter, the host is told a gesture begins.
  void OnMouseDown(int x, int y, const IMouseMod& mod);
  // Second press of a double-click: OnMouseDblClick on the control under the
  // pointer, without capture and without a begin-gesture (a control that
  // takes double-clicks as single presses gets OnMouseDown instead).
  void OnMouseDblClick(int x, int y, const IMouseMod& mod);
  // Movement with a button held: OnMouseDrag on the capturing control with
  // the movement since the last event, when the position changed.
  void OnMouseDrag(int x, int y, const IMouseMod& mod);
  // Release: OnMouseUp on the capturing control (else the one under the
  // pointer); then, if bound to a parameter, the gesture ends. Capture ends.
  void OnMouseUp(int x, int y, const IMouseMod& mod);
  // Wheel: OnMouseWheel on the control under the pointer with d truncated
  // toward zero.
  void OnMouseWheel(int x, int y, const IMouseMod& mod, double d);

  // Index of the topmost control under (x, y) that is neither hidden nor
  // greyed; -1 when none.
  int GetMouseControlIdx(int x, int y) const;
  int GetMouseCapture() const { return mMouseCapture; }

protected:
  // Finds and decodes the bitmap resource for the file name; null when it
  // cannot be had.
  virtual std::unique_ptr<LICE_IBitmap> OSLoadBitmap(const char* name) = 0;

private:
  IPlugBase* mPlug;                            // the plug-in the controls report to
  int mWidth;                                  // surface width, pixels
  int mHeight;                                 // surface height, pixels
  int mFPS;                                    // redraws per second
  std::vector<std::unique_ptr<IControl>> mControls;  // drawing order
  std::unique_ptr<LICE_IBitmap> mDrawBitmap;   // the surface
  std::unique_ptr<LICE_IBitmap> mTmpBitmap;    // scratch bitmap, empty
  IRECT mDrawArea;                             // clip of the drawing in progress
  int mMouseCapture = -1;                      // control holding the mouse, -1 none
  int mMouseX = 0;                             // pointer at the last press or drag
  int mMouseY = 0;
};
