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
