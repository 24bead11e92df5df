#pragma once
// The editor of our platform layer (named after the macOS editor it stands
// in for): finds its bitmaps among the resources of the bundle named by its
// bundle identifier, and shows itself in an EditorView.

#include <memory>

#include "platform/graphics/IGraphics.h"
#include "platform/view/ViewClient.h"
#include "platform/wdl/WDL_String.h"

class EditorView;
class View;

class IGraphicsMac : public IGraphics, private ViewClient {
public:
  // Stores the plug-in, the size and the frame rate (IGraphics::kDefaultFPS
  // for 0 or below); empty bundle identifier, no controls, no surface, no
  // view. Reads no file.
  IGraphicsMac(IPlugBase* pPlug, int w, int h, int refreshFPS = 0);
  ~IGraphicsMac() override;  // closes the view if one is open

  // The identifier of the bundle whose resources hold the bitmaps; null
  // reads as empty. When it cannot be stored (no memory) it stays empty.
  void SetBundleID(const char* bundleID) { mBundleID.Set(bundleID); }
  const char* GetBundleID() const { return mBundleID.Get(); }

  // Makes the editor's view, its redraw timer added to the calling thread's
  // run loop (CurrentRunLoop) every 1/FPS s; every control is flagged for
  // redrawing, so the first tick shows the whole editor. An open view is
  // closed first.
  // The parent is not used. The caller owns the view returned (it must be
  // destroyed on the thread that made it); null when no memory is had.
  View* OpenWindow(void* pParentView);
  // Closes the open view, if any: its timer stops and it lets go of the
  // editor. The view object stays with its owner.
  void CloseWindow();
  bool WindowIsOpen() const { return mView != nullptr; }
  View* GetView() const;

  // Bundle resource lookup of a file name: the text after the last "." (the
  // whole name when it holds none) must be "png" (any case); the name
  // without folders and extension is looked up as a resource of type "png"
  // of the bundle with the identifier, so "png" itself finds png.png. Empty
  // when any step finds nothing.
  static std::string ResourcePathForName(const char* bundleID, const char* name);

protected:
  std::unique_ptr<LICE_IBitmap> OSLoadBitmap(const char* name) override;

private:
  // ViewClient
  bool ViewIsDirty(IRECT* area) override { return TakeDirtyArea(area); }
  void ViewDraw(const IRECT& area) override { Draw(area); }
  const LICE_IBitmap* ViewSurface() const override { return GetDrawBitmap(); }
  void ViewMouseDown(int x, int y, const IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  void ViewMouseDblClick(int x, int y, const IMouseMod& mod) override { OnMouseDblClick(x, y, mod); }
  void ViewMouseDrag(int x, int y, const IMouseMod& mod) override { OnMouseDrag(x, y, mod); }
  void ViewMouseUp(int x, int y, const IMouseMod& mod) override { OnMouseUp(x, y, mod); }
  void ViewMouseWheel(int x, int y, const IMouseMod& mod, double d) override { OnMouseWheel(x, y, mod, d); }
  void ViewDetached(View* view) override;

  WDL_String mBundleID;         // bundle holding the bitmaps
  EditorView* mView = nullptr;  // the open view, owned by the host; null when none
};
