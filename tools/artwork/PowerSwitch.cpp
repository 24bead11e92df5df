// The power switch: a chrome-rimmed push button with an amber lamp, dark when off,
// glowing when on.
#include "tools/artwork/Bitmaps.h"
#include "tools/artwork/Paint.h"

namespace artwork {

namespace {

constexpr double kBezelRadius = 16.0;  // chrome rim
constexpr double kWellRadius = 12.5;   // dark ring inside the rim
constexpr double kLensRadius = 10.0;   // the lamp

void DrawFrame(cairo_t* cr, double c, bool on) {
  if (on) {  // the lamp's glow spills onto the panel around the button
    cairo_pattern_t* halo = cairo_pattern_create_radial(c, c, kLensRadius, c, c, c - 0.5);
    cairo_pattern_add_color_stop_rgba(halo, 0.0, 1.0, 0.62, 0.12, 0.55);
    cairo_pattern_add_color_stop_rgba(halo, 1.0, 1.0, 0.62, 0.12, 0.0);
    FillCircle(cr, c, c, c - 0.5, halo);
  }

  DropShadow(cr, c, kBezelRadius, 5.0, on ? 0.35 : 0.6);

  // Chrome rim, lit from the top left.
  cairo_pattern_t* rim = TopLeftLight(c, kBezelRadius);
  cairo_pattern_add_color_stop_rgb(rim, 0.0, 0.92, 0.88, 0.80);
  cairo_pattern_add_color_stop_rgb(rim, 0.5, 0.55, 0.50, 0.44);
  cairo_pattern_add_color_stop_rgb(rim, 1.0, 0.18, 0.15, 0.12);
  FillCircle(cr, c, c, kBezelRadius, rim);
  cairo_set_line_width(cr, 1.0);
  cairo_arc(cr, c, c, kBezelRadius - 0.5, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_stroke(cr);

  // Dark well, shaded the other way so it reads as a recess.
  cairo_pattern_t* well = TopLeftLight(c, kWellRadius);
  cairo_pattern_add_color_stop_rgb(well, 0.0, 0.03, 0.02, 0.015);
  cairo_pattern_add_color_stop_rgb(well, 1.0, 0.22, 0.18, 0.14);
  FillCircle(cr, c, c, kWellRadius, well);

  // Lamp lens.
  cairo_pattern_t* lens = cairo_pattern_create_radial(c - 2.5, c - 3.0, 0.5, c, c, kLensRadius);
  if (on) {
    cairo_pattern_add_color_stop_rgb(lens, 0.0, 1.00, 0.97, 0.80);
    cairo_pattern_add_color_stop_rgb(lens, 0.45, 1.00, 0.72, 0.20);
    cairo_pattern_add_color_stop_rgb(lens, 1.0, 0.78, 0.36, 0.03);
  } else {
    cairo_pattern_add_color_stop_rgb(lens, 0.0, 0.42, 0.26, 0.10);
    cairo_pattern_add_color_stop_rgb(lens, 0.5, 0.24, 0.13, 0.04);
    cairo_pattern_add_color_stop_rgb(lens, 1.0, 0.10, 0.05, 0.02);
  }
  FillCircle(cr, c, c, kLensRadius, lens);
  cairo_arc(cr, c, c, kLensRadius, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_stroke(cr);

  // Specular spot on the lens.
  cairo_pattern_t* spot = cairo_pattern_create_radial(c - 3.5, c - 4.0, 0.0, c - 3.5, c - 4.0, 4.0);
  cairo_pattern_add_color_stop_rgba(spot, 0.0, 1, 1, 1, on ? 0.75 : 0.45);
  cairo_pattern_add_color_stop_rgba(spot, 1.0, 1, 1, 1, 0.0);
  FillCircle(cr, c - 3.5, c - 4.0, 4.0, spot);
}

}  // namespace

cairo_surface_t* DrawPowerSwitch() {
  return DrawSquareStrip(kSwitchFrameSize, 2, [](cairo_t* cr, double c, int i) { DrawFrame(cr, c, i == 1); });
}

}  // namespace artwork
