/*
 * Adapts an editor to the host's View. Pointer events arrive in points, are converted to editor
 * pixels and are passed to the ViewClient. A run-loop timer calls Tick, which asks the client what
 * is dirty, has it redraw, copies that area from the client's surface into the view's own image
 * and then notifies the display callback. Once mClient is cleared by detaching, input and ticks do
 * nothing.
 */
#include "platform/view/EditorView.h"

#include <climits>
#include <cmath>
#include <new>

#include "platform/lice/LICE_Blit.h"

EditorView::EditorView(ViewClient* client, int w, int h, double intervalSeconds, RunLoop* loop)
    : mClient(client), mLoop(loop) {
  // Throws before the timer is added, so a failed construction leaves nothing on the loop.
  if (!mImage.resize(w, h)) throw std::bad_alloc();
  // AddTimer returns 0 when it refuses, and TimerRunning then reports no timer.
  if (mLoop) mTimer = mLoop->AddTimer(intervalSeconds, &EditorView::OnTimer, this);
}

EditorView::~EditorView() { RemoveFromSuperview(); }

bool EditorView::PointToPixel(double x, double y, int height, int* px, int* py) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  // trunc rounds toward zero: with height 100, x 10.7 and y 20.2 give px 8 and py 77, and x -0.5
  // gives px -2.
  const double tx = std::trunc(x), ty = std::trunc(y);
  // Keep every intermediate inside int.
  if (tx < double(INT_MIN / 2) || tx > double(INT_MAX / 2) || ty < double(INT_MIN / 2) || ty > double(INT_MAX / 2))
    return false;
  *px = int(tx) - 2;
  *py = height - int(ty) - 3;
  return true;
}

void EditorView::MouseDown(double x, double y, const IMouseMod& mod, int clickCount) {
  int px, py;
  if (!mClient || !PointToPixel(x, y, Height(), &px, &py)) return;
  // A double-click with another button is passed on as a plain press.
  if (mod.L && clickCount >= 2) {
    mClient->ViewMouseDblClick(px, py, mod);
  } else {
    mClient->ViewMouseDown(px, py, mod);
  }
}

void EditorView::MouseDragged(double x, double y, const IMouseMod& mod) {
  int px, py;
  if (mClient && PointToPixel(x, y, Height(), &px, &py)) mClient->ViewMouseDrag(px, py, mod);
}

void EditorView::MouseUp(double x, double y, const IMouseMod& mod) {
  int px, py;
  if (mClient && PointToPixel(x, y, Height(), &px, &py)) mClient->ViewMouseUp(px, py, mod);
}

void EditorView::ScrollWheel(double x, double y, const IMouseMod& mod, double deltaY) {
  int px, py;
  if (mClient && PointToPixel(x, y, Height(), &px, &py)) mClient->ViewMouseWheel(px, py, mod, deltaY);
}

void EditorView::RemoveFromSuperview() {
  StopTimer();
  // mClient is cleared before the callback, so IsAttached is already false inside ViewDetached and
  // a nested RemoveFromSuperview does not call back a second time.
  if (ViewClient* client = mClient) {
    mClient = nullptr;
    client->ViewDetached(this);
  }
}

void EditorView::Detach() {
  StopTimer();
  mClient = nullptr;
}

void EditorView::SetDisplayProc(DisplayProc proc, void* context) {
  mDisplay = proc;
  mDisplayContext = context;
}

void EditorView::Tick() {
  IRECT area;
  if (!mClient || !mClient->ViewIsDirty(&area)) return;
  // Clips to the image: a dirty area of (-5,-5,10,10) on a 100 by 50 view becomes (0,0,10,10).
  area = area.Intersect(IRECT(0, 0, Width(), Height()));
  if (area.Empty()) return;
  mClient->ViewDraw(area);
  // Put the redrawn part of the surface on the view.
  if (const LICE_IBitmap* surface = mClient->ViewSurface())
    LICE_Blit(&mImage, surface, area.L, area.T, area.L, area.T, area.W(), area.H(), LICE_BlitMode::Copy);
  // Runs even when the client has no surface, reporting the clipped area by its left, top, right
  // and bottom edges.
  if (mDisplay) mDisplay(mDisplayContext, area.L, area.T, area.R, area.B);
}

void EditorView::OnTimer(void* context) { static_cast<EditorView*>(context)->Tick(); }

void EditorView::StopTimer() {
  if (mLoop && mTimer) mLoop->RemoveTimer(mTimer);
  // Cleared unconditionally, so a second StopTimer is harmless.
  mTimer = 0;
}
