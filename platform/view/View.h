#pragma once
// The editor's view as a host holds it: our stand-in for the Cocoa view that
// the view factory returns. Positions are in points, x from the view's left
// edge and y from its bottom edge. Every member is virtual, so a host calls
// the component's own code through the object, whichever module made it.
// All calls belong on the thread whose run loop drives the view.

class LICE_IBitmap;
struct IMouseMod;

class View {
public:
  virtual ~View() = default;

  virtual int Width() const = 0;   // points (= editor pixels)
  virtual int Height() const = 0;

  // A press; clickCount 2 or more with the left button is a double-click.
  virtual void MouseDown(double x, double y, const IMouseMod& mod, int clickCount) = 0;
  // The pointer moved with a button held.
  virtual void MouseDragged(double x, double y, const IMouseMod& mod) = 0;
  virtual void MouseUp(double x, double y, const IMouseMod& mod) = 0;
  // The wheel turned by deltaY (as the system reports it).
  virtual void ScrollWheel(double x, double y, const IMouseMod& mod, double deltaY) = 0;

  // The host took the view out of its window: the redraw timer stops and the
  // view lets go of the editor. The view shows what it showed last.
  virtual void RemoveFromSuperview() = 0;
  // True while the view belongs to an editor (not removed, not replaced).
  virtual bool IsAttached() const = 0;
  // True while its redraw timer runs.
  virtual bool TimerRunning() const = 0;

  // What the view shows: Width() by Height() pixels, as last redrawn.
  virtual const LICE_IBitmap& Image() const = 0;

  // Called after every redraw with the area redrawn (pixels, y down), so a
  // window can put that part on screen. Null removes it.
  using DisplayProc = void (*)(void* context, int l, int t, int r, int b);
  virtual void SetDisplayProc(DisplayProc proc, void* context) = 0;
};
