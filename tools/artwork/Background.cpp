// The panel: dark amber brushed metal with engraved labels, knob scales and a name plate.
#include <cmath>
#include <string>

#include "tools/artwork/Bitmaps.h"
#include "tools/artwork/Paint.h"

namespace artwork {

namespace {

const Rgb kPanelTop{0.33, 0.21, 0.10};
const Rgb kPanelMid{0.24, 0.145, 0.065};
const Rgb kPanelBottom{0.15, 0.085, 0.035};
const Rgb kInk{0.95, 0.80, 0.52};     // printed labels
const Rgb kPlateInk{1.00, 0.72, 0.28};  // name plate lettering

constexpr double kLabelBaseline = 25.0;  // labels sit between y = 8 and y = 30
constexpr double kLabelSize = 9.5;
constexpr double kTickInner = 28.0;      // scale ticks around each knob (radius, pixels)
constexpr double kTickOuter = 31.0;
constexpr double kTickOuterMajor = 32.0;

void PaintPanel(cairo_t* cr) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kEditorHeight);
  cairo_pattern_add_color_stop_rgb(g, 0.0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
  cairo_pattern_add_color_stop_rgb(g, 0.45, kPanelMid.r, kPanelMid.g, kPanelMid.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);

  // Brushed grain: faint horizontal streaks, light and dark, of random length.
  Noise noise(0x6272696eu);
  cairo_set_line_width(cr, 1.0);
  for (int i = 0; i < 3200; ++i) {
    const double y = std::floor(noise.Next() * kEditorHeight) + 0.5;
    const double x = noise.Next() * (kEditorWidth + 200) - 100;
    const double len = 20.0 + noise.Next() * 160.0;
    const double a = 0.01 + noise.Next() * 0.025;
    if (noise.Next() < 0.5)
      cairo_set_source_rgba(cr, 1.0, 0.85, 0.6, a);
    else
      cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, a * 1.6);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + len, y);
    cairo_stroke(cr);
  }

  // A broad warm sheen across the upper half.
  cairo_pattern_t* sheen = cairo_pattern_create_radial(300, -120, 40, 300, -120, 420);
  cairo_pattern_add_color_stop_rgba(sheen, 0.0, 1.0, 0.75, 0.35, 0.10);
  cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1.0, 0.75, 0.35, 0.0);
  cairo_set_source(cr, sheen);
  cairo_paint(cr);
  cairo_pattern_destroy(sheen);
}

void PaintBevel(cairo_t* cr) {
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 1.0, 0.85, 0.6, 0.22);  // lit top and left edges
  cairo_move_to(cr, 1.5, kEditorHeight - 1.5);
  cairo_line_to(cr, 1.5, 1.5);
  cairo_line_to(cr, kEditorWidth - 1.5, 1.5);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);  // shaded bottom and right edges
  cairo_move_to(cr, kEditorWidth - 1.5, 1.5);
  cairo_line_to(cr, kEditorWidth - 1.5, kEditorHeight - 1.5);
  cairo_line_to(cr, 1.5, kEditorHeight - 1.5);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.85);  // outer rim
  cairo_rectangle(cr, 0.5, 0.5, kEditorWidth - 1, kEditorHeight - 1);
  cairo_stroke(cr);
}

void PaintScrew(cairo_t* cr, double cx, double cy, double slotAngle) {
  cairo_pattern_t* g = cairo_pattern_create_linear(cx - 4, cy - 4, cx + 4, cy + 4);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.72, 0.62, 0.48);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.22, 0.17, 0.11);
  cairo_arc(cr, cx, cy, 4.0, 0, 2 * kPi);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  double dx, dy;
  DialVector(slotAngle, dx, dy);
  cairo_set_line_width(cr, 1.2);
  cairo_set_source_rgba(cr, 0.05, 0.03, 0.02, 0.9);
  cairo_move_to(cr, cx - 3.0 * dx, cy - 3.0 * dy);
  cairo_line_to(cr, cx + 3.0 * dx, cy + 3.0 * dy);
  cairo_stroke(cr);
}

// Engraved text: a dark shadow one pixel below, the ink on top.
void EngravedText(cairo_t* cr, const char* text, double cx, double baseline, Rgb ink, double spacing) {
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.65);
  CentredText(cr, text, cx, baseline + 1.0, spacing);
  SetRgb(cr, ink);
  CentredText(cr, text, cx, baseline, spacing);
}

void PaintKnobSeat(cairo_t* cr, double cx, double cy) {
  // A slightly darker round seat under the knob, lit from the top.
  cairo_pattern_t* seat = cairo_pattern_create_radial(cx, cy, 22.0, cx, cy, 27.5);
  cairo_pattern_add_color_stop_rgba(seat, 0.0, 0.0, 0.0, 0.0, 0.35);
  cairo_pattern_add_color_stop_rgba(seat, 1.0, 0.0, 0.0, 0.0, 0.0);
  FillCircle(cr, cx, cy, 27.5, seat);

  // Eleven ticks from the lowest to the highest position; the ends and the middle are longer.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i <= 10; ++i) {
    const double angle = (kSweepStartDeg + i * (kSweepEndDeg - kSweepStartDeg) / 10.0) * kPi / 180.0;
    const bool major = (i == 0 || i == 5 || i == 10);
    double dx, dy;
    DialVector(angle, dx, dy);
    const double outer = major ? kTickOuterMajor : kTickOuter;
    cairo_set_line_width(cr, major ? 1.6 : 1.1);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.5);
    cairo_move_to(cr, cx + kTickInner * dx, cy + kTickInner * dy + 0.8);
    cairo_line_to(cr, cx + outer * dx, cy + outer * dy + 0.8);
    cairo_stroke(cr);
    SetRgb(cr, kInk, major ? 0.85 : 0.55);
    cairo_move_to(cr, cx + kTickInner * dx, cy + kTickInner * dy);
    cairo_line_to(cr, cx + outer * dx, cy + outer * dy);
    cairo_stroke(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void PaintNamePlate(cairo_t* cr) {
  const double x = 300.0, y = 101.0, w = 200.0, h = 23.0;
  // Recessed plate: dark face, shadowed top edge, lit bottom edge.
  RoundedRect(cr, x, y, w, h, 4.0);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(face, 0.0, 0.05, 0.03, 0.015);
  cairo_pattern_add_color_stop_rgb(face, 1.0, 0.11, 0.065, 0.03);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  cairo_set_line_width(cr, 1.0);
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3.5);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.8);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 4, y + h + 0.5);
  cairo_line_to(cr, x + w - 4, y + h + 0.5);
  cairo_set_source_rgba(cr, 1.0, 0.85, 0.6, 0.25);
  cairo_stroke(cr);

  SelectPanelFont(cr, 13.0);
  cairo_set_source_rgba(cr, 1.0, 0.55, 0.1, 0.25);  // faint glow behind the letters
  CentredText(cr, "BRINDLEMOOR", 400.0 + 0.5, y + 17.0 + 0.5, 3.0);
  SetRgb(cr, kPlateInk);
  CentredText(cr, "BRINDLEMOOR", 400.0, y + 17.0, 3.0);

  SelectPanelFont(cr, 8.0);
  EngravedText(cr, "Faltenbrook", kSwitchLeft + kSwitchFrameSize / 2.0, 120.0, Shade(kInk, 0.8), 0.0);
}

}  // namespace

cairo_surface_t* DrawBackground() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kEditorWidth, kEditorHeight);
  cairo_t* cr = cairo_create(surface);

  PaintPanel(cr);

  // A fine engraved line between the controls and the name plate.
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);
  cairo_move_to(cr, 18, 97.5);
  cairo_line_to(cr, kEditorWidth - 18, 97.5);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 1.0, 0.85, 0.6, 0.12);
  cairo_move_to(cr, 18, 98.5);
  cairo_line_to(cr, kEditorWidth - 18, 98.5);
  cairo_stroke(cr);

  SelectPanelFont(cr, kLabelSize);
  for (const KnobPlace& k : kKnobs) {
    const double cx = k.left + kKnobFrameSize / 2.0;
    const double cy = kKnobTop + kKnobFrameSize / 2.0;
    PaintKnobSeat(cr, cx, cy);
    SelectPanelFont(cr, kLabelSize);
    EngravedText(cr, k.label, cx, kLabelBaseline, kInk, 0.6);
  }

  // The power switch's label, on the same line as the knob labels.
  SelectPanelFont(cr, kLabelSize);
  EngravedText(cr, kSwitchLabel, kSwitchLeft + kSwitchFrameSize / 2.0, kLabelBaseline, kInk, 0.6);

  PaintNamePlate(cr);

  PaintScrew(cr, 10.0, 10.0, 0.6);
  PaintScrew(cr, kEditorWidth - 10.0, 10.0, 2.1);
  PaintScrew(cr, 10.0, kEditorHeight - 10.0, 1.2);
  PaintScrew(cr, kEditorWidth - 10.0, kEditorHeight - 10.0, -0.4);

  PaintBevel(cr);

  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace artwork
