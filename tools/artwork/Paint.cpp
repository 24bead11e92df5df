/*
 * Shared Cairo drawing helpers for the artwork: colour shading, panel font setup, centred and
 * letter-spaced text, rounded rectangles, gradient-filled circles, drop shadows, dial direction
 * vectors and a seeded noise source. FillCircle takes ownership of the pattern it is given, so
 * DropShadow and callers that use TopLeftLight build the pattern, add colour stops and then hand
 * it over.
 */
#include "tools/artwork/Paint.h"

#include <cmath>
#include <string>

#include "tools/artwork/Layout.h"

namespace artwork {

namespace {
constexpr double kHalfPi = 1.57079632679489661923;
}  // namespace

// For k up to 1 each channel is scaled toward black; above 1, k - 1 is the share mixed toward
// white, so r 0.5 with k 1.55 gives 0.775.
Rgb Shade(Rgb c, double k) {
  if (k <= 1.0) return {c.r * k, c.g * k, c.b * k};
  const double w = k - 1.0;
  return {c.r + (1.0 - c.r) * w, c.g + (1.0 - c.g) * w, c.b + (1.0 - c.b) * w};
}

void SetRgb(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void SelectPanelFont(cairo_t* cr, double size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

void CentredText(cairo_t* cr, const char* text, double cx, double y, double letterSpacing) {
  if (letterSpacing == 0.0) {  // a plain run, laid out by the font
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, std::round(cx - e.x_advance / 2.0), y);
    cairo_show_text(cr, text);
    cairo_new_path(cr);  // text leaves a current point; the next shape must not join it
    return;
  }
  // Spaced run: the advances of all letters plus the spacing between them.
  const std::string s(text);
  // The spacing is added between letters only, so three letters of advance 7 with spacing 3
  // measure 27, not 30.
  double width = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char one[2] = {s[i], '\0'};
    cairo_text_extents_t e;
    cairo_text_extents(cr, one, &e);
    width += e.x_advance + (i + 1 < s.size() ? letterSpacing : 0.0);
  }
  // The start is rounded to a whole pixel, and every later letter moves by its advance plus the
  // spacing.
  double x = std::round(cx - width / 2.0);
  for (char c : s) {
    const char one[2] = {c, '\0'};
    cairo_text_extents_t e;
    cairo_text_extents(cr, one, &e);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, one);
    x += e.x_advance + letterSpacing;
  }
  cairo_new_path(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  const double r = radius;
  // A new sub-path keeps the first arc from being joined to any current point. The corners are
  // then drawn top right, bottom right, bottom left and top left.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kHalfPi, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, kHalfPi);
  cairo_arc(cr, x + r, y + h - r, r, kHalfPi, 2.0 * kHalfPi);
  cairo_arc(cr, x + r, y + r, r, 2.0 * kHalfPi, 3.0 * kHalfPi);
  cairo_close_path(cr);
}

void FillCircle(cairo_t* cr, double cx, double cy, double r, cairo_pattern_t* pattern) {
  cairo_arc(cr, cx, cy, r, 0, 2.0 * kPi);
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  // The pattern is destroyed here, so callers must not use it after the call.
  cairo_pattern_destroy(pattern);
}

// The gradient runs from the top-left corner of the circle's bounding square to its bottom-right
// corner, so stop 0 is the lit side.
cairo_pattern_t* TopLeftLight(double c, double r) { return cairo_pattern_create_linear(c - r, c - r, c + r, c + r); }

void DropShadow(cairo_t* cr, double c, double r, double spread, double alpha) {
  // The shadow is centred 2 pixels lower. It keeps full alpha up to r - 3 and fades to clear at r
  // + spread.
  cairo_pattern_t* shadow = cairo_pattern_create_radial(c, c + 2.0, r - 3.0, c, c + 2.0, r + spread);
  cairo_pattern_add_color_stop_rgba(shadow, 0.0, 0, 0, 0, alpha);
  cairo_pattern_add_color_stop_rgba(shadow, 1.0, 0, 0, 0, 0.0);
  FillCircle(cr, c, c + 2.0, r + spread, shadow);
}

// The angle is measured clockwise from 12 o'clock in y-down coordinates: 0 gives (0, -1), pointing
// up, and pi/2 gives (1, 0), pointing right.
void DialVector(double angle, double& dx, double& dy) {
  dx = std::sin(angle);
  dy = -std::cos(angle);
}

double Noise::Next() {
  // The xorshift steps use shifts of 13, 17 and 5. Dividing by 2^32 maps a 32-bit state into [0,
  // 1), and a fixed seed repeats the same sequence on every run.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 4294967296.0;
}

}  // namespace artwork
