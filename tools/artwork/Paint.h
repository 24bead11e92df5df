// Small drawing helpers shared by the bitmaps.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace artwork {

struct Rgb {
  double r, g, b;  // components 0..1
};

// Colour c scaled towards black (k < 1) or towards white (k > 1, by k - 1).
Rgb Shade(Rgb c, double k);

void SetRgb(cairo_t* cr, Rgb c, double alpha = 1.0);

// Text font used on the panel: DejaVu Sans, bold, at the given pixel size,
// with fixed rendering options so the output does not depend on desktop settings.
void SelectPanelFont(cairo_t* cr, double size);

// Draws text centred horizontally on cx with its baseline at y; extra spacing
// (pixels) is added between letters.
void CentredText(cairo_t* cr, const char* text, double cx, double y, double letterSpacing = 0.0);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Fills the circle of radius r around (cx, cy) with pattern, then destroys
// the pattern.
void FillCircle(cairo_t* cr, double cx, double cy, double r, cairo_pattern_t* pattern);

// A gradient along the diagonal of the square around the circle of radius r
// centred at (c, c), from its top-left to its bottom-right corner: a disc lit
// from the top left. The caller adds the colour stops.
cairo_pattern_t* TopLeftLight(double c, double r);

// The soft shadow of a disc of radius r centred at (c, c), two pixels lower:
// black at `alpha` out to r - 3, fading to nothing at r + spread.
void DropShadow(cairo_t* cr, double c, double r, double spread, double alpha);

// A surface of `frames` square frames of `size` pixels stacked vertically.
// drawFrame(cr, centre, index) paints frame `index` (0-based) around
// (centre, centre), translated into its square and clipped to it, so that
// nothing bleeds into a neighbouring frame.
template <class DrawFrame>
cairo_surface_t* DrawSquareStrip(int size, int frames, DrawFrame drawFrame) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size * frames);
  cairo_t* cr = cairo_create(surface);
  for (int i = 0; i < frames; ++i) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, i * size, size, size);
    cairo_clip(cr);
    cairo_translate(cr, 0, i * size);
    drawFrame(cr, size / 2.0, i);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// Unit vector of a dial angle (radians clockwise from 12 o'clock), y pointing down.
void DialVector(double angle, double& dx, double& dy);

// Deterministic pseudo-random numbers in [0, 1) for textures.
class Noise {
public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  double Next();

private:
  std::uint32_t state_;  // xorshift32 state, never 0
};

}  // namespace artwork
