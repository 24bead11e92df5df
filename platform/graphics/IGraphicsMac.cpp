#include "platform/graphics/IGraphicsMac.h"

#include <new>
#include <string_view>
#include <strings.h>

#include "platform/graphics/BundleResources.h"
#include "platform/lice/LICE_PNG.h"
#include "platform/view/EditorView.h"

IGraphicsMac::IGraphicsMac(IPlugBase* pPlug, int w, int h, int refreshFPS) : IGraphics(pPlug, w, h, refreshFPS) {}

IGraphicsMac::~IGraphicsMac() { CloseWindow(); }

View* IGraphicsMac::OpenWindow(void*) {
  CloseWindow();
  try {
    mView = new EditorView(this, Width(), Height(), 1.0 / double(FPS()), CurrentRunLoop());
  } catch (const std::bad_alloc&) {
    mView = nullptr;  // no memory for the view or its image: no view
  }
  // A new view shows nothing yet: its first tick draws every control, not
  // only those changed since an earlier view last drew.
  if (mView) SetAllControlsDirty();
  return mView;
}

void IGraphicsMac::CloseWindow() {
  if (EditorView* view = mView) {
    mView = nullptr;
    view->Detach();
  }
}

View* IGraphicsMac::GetView() const { return mView; }

void IGraphicsMac::ViewDetached(View* view) {
  if (view == mView) mView = nullptr;
}

std::string IGraphicsMac::ResourcePathForName(const char* bundleID, const char* name) {
  if (!name) return {};
  const std::string_view file(name);
  // The extension is the text after the last "."; a name without a "." is
  // its own extension, so "png" names the resource png.png.
  const std::size_t dot = file.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? file : file.substr(dot + 1);
  if (ext.size() != 3 || strncasecmp(ext.data(), "png", 3) != 0) return {};
  // Last path component, without the extension.
  const std::string_view base = dot == std::string_view::npos ? file : file.substr(0, dot);
  const std::size_t slash = base.rfind('/');
  const std::string_view stem = slash == std::string_view::npos ? base : base.substr(slash + 1);
  std::string path;
  BundleResources::FindResource(bundleID ? bundleID : "", std::string(stem), "png", &path);
  return path;
}

std::unique_ptr<LICE_IBitmap> IGraphicsMac::OSLoadBitmap(const char* name) {
  const std::string path = ResourcePathForName(GetBundleID(), name);
  if (path.empty()) return nullptr;
  return LICE_LoadPNG(path.c_str());
}
