#pragma once
// What the view needs from the editor it shows. Positions are the editor's
// pixel coordinates, y growing downward.

#include "platform/graphics/IMouseMod.h"
#include "platform/graphics/IRECT.h"

class LICE_IBitmap;
class View;

class ViewClient {
public:
  // True when something needs redrawing; *area then receives the union of
  // the rectangles that need it.
  virtual bool ViewIsDirty(IRECT* area) = 0;
  // Redraws the area into the editor's surface.
  virtual void ViewDraw(const IRECT& area) = 0;
  // The editor's surface; null when it has none.
  virtual const LICE_IBitmap* ViewSurface() const = 0;

  virtual void ViewMouseDown(int x, int y, const IMouseMod& mod) = 0;
  virtual void ViewMouseDblClick(int x, int y, const IMouseMod& mod) = 0;
  virtual void ViewMouseDrag(int x, int y, const IMouseMod& mod) = 0;
  virtual void ViewMouseUp(int x, int y, const IMouseMod& mod) = 0;
  virtual void ViewMouseWheel(int x, int y, const IMouseMod& mod, double d) = 0;

  // The view let go of the editor (removed from its window or destroyed).
  virtual void ViewDetached(View* view) = 0;

protected:
  ~ViewClient() = default;
};
