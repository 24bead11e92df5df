/*
 * Keeps the controls in one list: they are drawn in list order and hit-tested in reverse.
 * Parameter values fan out to the bound controls. TakeDirtyArea collects the area to redraw, and
 * Draw clips to it while each control calls back into DrawBitmap. Mouse events go to the topmost
 * eligible control, and mMouseCapture ties a press to its drags and release. Nothing is drawn
 * until PrepDraw succeeds.
 */
#include "platform/graphics/IGraphics.h"

#include <cmath>
#include <cstring>
#include <new>
#include <strings.h>

#include "platform/graphics/BitmapCache.h"
#include "platform/graphics/IBitmapControl.h"
#include "platform/graphics/IControl.h"
#include "platform/iplug/IPlugBase.h"
#include "platform/lice/LICE_Blit.h"

IGraphics::IGraphics(IPlugBase* pPlug, int w, int h, int refreshFPS)
    : mPlug(pPlug), mWidth(w), mHeight(h), mFPS(refreshFPS > 0 ? refreshFPS : kDefaultFPS) {}

IGraphics::~IGraphics() = default;

// ---- Controls ----

void IGraphics::AttachBackground(int id, const char* name) {
  IBitmap bg = LoadIBitmap(id, name, 1, false);
  if (!bg.IsLoaded()) return;
  auto control = std::make_unique<IBitmapControl>(mPlug, 0, 0, -1, bg, IChannelBlend::kBlendClobber);
  // Putting the background at the front makes it the first control drawn and the last hit-tested,
  // so every other control lies above it.
  mControls.insert(mControls.begin(), std::move(control));
}

int IGraphics::AttachControl(IControl* pControl) {
  if (!pControl) return -1;
  std::unique_ptr<IControl> owned(pControl);
  mControls.push_back(std::move(owned));  // on bad_alloc `owned` still holds and deletes the control
  return int(mControls.size()) - 1;
}

IControl* IGraphics::GetControl(int idx) const {
  return idx >= 0 && idx < NControls() ? mControls[std::size_t(idx)].get() : nullptr;
}

// ---- Bitmaps ----

IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nStates, bool framesAreHoriz) {
  LICE_IBitmap* data = BitmapCache::Find(id);
  // Add returns the bitmap another thread cached first, if any. It returns null when OSLoadBitmap
  // gave none, so a failed load caches nothing and the next call tries again.
  if (!data) data = BitmapCache::Add(id, OSLoadBitmap(name));
  IBitmap bitmap;
  bitmap.mData = data;
  bitmap.W = data ? data->getWidth() : 0;
  bitmap.H = data ? data->getHeight() : 0;
  bitmap.N = nStates;
  bitmap.mFramesAreHorizontal = framesAreHoriz;
  return bitmap;
}

// ---- Values from the plug-in side ----

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized) {
  if (!normalized) {
    const IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param) return;
    const double lo = param->GetMin(), hi = param->GetMax();
    double plain = value;
    // A NaN is taken as the minimum. With range 20..20000, value 10010 gives (10010 - 20) / 19980
    // = 0.5, and an empty range gives 0.
    if (!(plain >= lo)) plain = lo;
    if (plain > hi) plain = hi;
    value = hi > lo ? (plain - lo) / (hi - lo) : 0.0;
  }
  for (const auto& c : mControls)
    if (c->ParamIdx() == paramIdx) c->SetValueFromPlug(value);
}

// ---- Drawing ----

bool IGraphics::PrepDraw() {
  auto surface = std::unique_ptr<LICE_IBitmap>(new (std::nothrow) LICE_IBitmap);
  auto scratch = std::unique_ptr<LICE_IBitmap>(new (std::nothrow) LICE_IBitmap);
  // On failure the members are left untouched, so a surface from an earlier call stays in use.
  if (!surface || !scratch || !surface->resize(mWidth, mHeight)) return false;
  mDrawBitmap = std::move(surface);
  mTmpBitmap = std::move(scratch);
  return true;
}

bool IGraphics::TakeDirtyArea(IRECT* area) {
  bool any = false;
  IRECT u;
  for (const auto& c : mControls)
    if (c->TakeDirty()) {
      any = true;
      u = u.Union(c->GetRECT());
    }
  if (area) *area = u;
  return any;
}

void IGraphics::SetAllControlsDirty() {
  for (const auto& c : mControls) c->Redraw();
}

bool IGraphics::Draw(const IRECT& area) {
  if (!mDrawBitmap) return false;
  mDrawArea = area.Intersect(IRECT(0, 0, mWidth, mHeight));
  // An area outside the surface draws nothing but is not a failure.
  if (mDrawArea.Empty()) return true;
  for (const auto& c : mControls)
    if (!c->IsHidden() && c->GetRECT().Intersects(mDrawArea)) c->Draw(this);
  return true;
}

bool IGraphics::DrawBitmap(const IBitmap* pBitmap, const IRECT* pDest, int srcX, int srcY,
                           const IChannelBlend* pBlend) {
  if (!mDrawBitmap || !pBitmap || !pBitmap->mData || !pDest) return false;
  const IRECT r = pDest->Intersect(mDrawArea);
  if (r.Empty()) return false;
  const LICE_BlitMode mode =
      (pBlend && pBlend->mMethod == IChannelBlend::kBlendClobber) ? LICE_BlitMode::Copy : LICE_BlitMode::AlphaOver;
  // The source moves by as much as clipping cut from the destination's left and top. A destination
  // starting at x = 10, clipped at 30, reads the bitmap 20 columns further in.
  LICE_Blit(mDrawBitmap.get(), pBitmap->mData, r.L, r.T, srcX + (r.L - pDest->L), srcY + (r.T - pDest->T), r.W(),
            r.H(), mode);
  return true;
}

// ---- Mouse input ----

int IGraphics::GetMouseControlIdx(int x, int y) const {
  // The search starts from the end because the last control drawn lies on top.
  for (int i = NControls() - 1; i >= 0; --i) {
    const IControl* c = mControls[std::size_t(i)].get();
    if (!c->IsHidden() && !c->IsGrayed() && c->IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, const IMouseMod& mod) {
  // Capture is dropped first, so a press on nothing leaves no control to drag.
  mMouseCapture = -1;
  const int i = GetMouseControlIdx(x, y);
  if (i < 0) return;
  IControl* c = mControls[std::size_t(i)].get();
  mMouseCapture = i;
  mMouseX = x;
  mMouseY = y;
  c->OnMouseDown(x, y, &mod);
  if (mPlug && c->ParamIdx() >= 0) mPlug->BeginInformHostOfParamChange(c->ParamIdx());
}

void IGraphics::OnMouseDblClick(int x, int y, const IMouseMod& mod) {
  const int i = GetMouseControlIdx(x, y);
  if (i < 0) {
    mMouseCapture = -1;
    return;
  }
  IControl* c = mControls[std::size_t(i)].get();
  if (c->MouseDblAsSingleClick()) {
    OnMouseDown(x, y, mod);
    return;
  }
  mMouseCapture = -1;
  c->OnMouseDblClick(x, y, &mod);
}

void IGraphics::OnMouseDrag(int x, int y, const IMouseMod& mod) {
  if (mMouseCapture < 0) return;
  const int dX = x - mMouseX, dY = y - mMouseY;
  // An event with no movement is not passed on.
  if (dX == 0 && dY == 0) return;
  mMouseX = x;
  mMouseY = y;
  mControls[std::size_t(mMouseCapture)]->OnMouseDrag(x, y, dX, dY, &mod);
}

void IGraphics::OnMouseUp(int x, int y, const IMouseMod& mod) {
  // Without capture, the release goes to the control under the pointer, which then also ends a
  // gesture if it is bound.
  const int i = mMouseCapture >= 0 ? mMouseCapture : GetMouseControlIdx(x, y);
  mMouseCapture = -1;
  if (i < 0) return;
  IControl* c = mControls[std::size_t(i)].get();
  c->OnMouseUp(x, y, &mod);
  if (mPlug && c->ParamIdx() >= 0) mPlug->EndInformHostOfParamChange(c->ParamIdx());
}

void IGraphics::OnMouseWheel(int x, int y, const IMouseMod& mod, double d) {
  const int i = GetMouseControlIdx(x, y);
  if (i < 0 || !std::isfinite(d)) return;
  const double t = std::trunc(d);
  // Limiting to a million steps keeps the int conversion in range. A value of 2.7 gives 2, and
  // -0.5 gives 0, which is still delivered.
  const int steps = t > 1e6 ? 1000000 : (t < -1e6 ? -1000000 : int(t));
  mControls[std::size_t(i)]->OnMouseWheel(x, y, &mod, steps);
}
