#pragma once
// The view of an editor: the size of the editor, a redraw timer on the run
// loop of the thread that made it, and pointer input converted from points
// (y from the bottom) to the editor's pixels (y from the top).

#include "platform/lice/LICE_IBitmap.h"
#include "platform/view/RunLoop.h"
#include "platform/view/View.h"
#include "platform/view/ViewClient.h"

class EditorView final : public View {
public:
  // A view of w by h showing `client`, redrawn by a repeating timer of
  // intervalSeconds added to `loop` (none if loop is null). The image starts
  // all zero; the first tick draws what the client flags as needing it.
  // Throws std::bad_alloc when no memory is had for the image.
  EditorView(ViewClient* client, int w, int h, double intervalSeconds, RunLoop* loop);
  ~EditorView() override;  // stops the timer, lets go of the editor
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;

  // A point of the view in the editor's pixels:
  //   x_px = trunc(x) - 2,   y_px = height - trunc(y) - 3
  // False for a position that is not a finite number within the int range.
  static bool PointToPixel(double x, double y, int height, int* px, int* py);

  int Width() const override { return mImage.getWidth(); }
  int Height() const override { return mImage.getHeight(); }
  void MouseDown(double x, double y, const IMouseMod& mod, int clickCount) override;
  void MouseDragged(double x, double y, const IMouseMod& mod) override;
  void MouseUp(double x, double y, const IMouseMod& mod) override;
  void ScrollWheel(double x, double y, const IMouseMod& mod, double deltaY) override;
  void RemoveFromSuperview() override;
  bool IsAttached() const override { return mClient != nullptr; }
  bool TimerRunning() const override { return mTimer != 0; }
  const LICE_IBitmap& Image() const override { return mImage; }
  void SetDisplayProc(DisplayProc proc, void* context) override;

  // The editor closes the view: stop the timer and forget the editor,
  // without calling back into it.
  void Detach();
  // One timer tick: redraws what needs it (also callable directly).
  void Tick();

private:
  static void OnTimer(void* context);
  void StopTimer();

  ViewClient* mClient;              // the editor shown; null once detached
  RunLoop* mLoop;                   // the loop the timer rides on
  int mTimer = 0;                   // timer id on mLoop; 0 when none runs
  LICE_IBitmap mImage;              // what the view shows
  DisplayProc mDisplay = nullptr;   // told of each redraw
  void* mDisplayContext = nullptr;  // its argument
};
