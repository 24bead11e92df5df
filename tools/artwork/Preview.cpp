// Lays chosen frames of the strips over the background at their editor positions.
#include "tools/artwork/Bitmaps.h"

namespace artwork {

namespace {

// Copies frame `frame` (1-based) of a vertical strip of `frames` frames to (x, y).
void PlaceFrame(cairo_t* cr, cairo_surface_t* strip, int frames, int frame, int x, int y) {
  const int w = cairo_image_surface_get_width(strip);
  const int h = cairo_image_surface_get_height(strip);
  const int frameHeight = h / frames;
  const int row = static_cast<int>(0.5 + (frame - 1) * static_cast<double>(h) / frames);
  cairo_set_source_surface(cr, strip, x, y - row);
  cairo_rectangle(cr, x, y, w, frameHeight);
  cairo_fill(cr);
}

}  // namespace

cairo_surface_t* ComposePreview(cairo_surface_t* background, cairo_surface_t* const* knobStrips,
                                cairo_surface_t* powerSwitch, int knobFrame, int switchFrame) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kEditorWidth, kEditorHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, background, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  PlaceFrame(cr, powerSwitch, 2, switchFrame, kSwitchLeft, kSwitchTop);
  for (int k = 0; k < kKnobCount; ++k)
    PlaceFrame(cr, knobStrips[k], kKnobFrames, knobFrame, kKnobs[k].left, kKnobTop);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace artwork
