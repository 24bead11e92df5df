// Knob strips: a knurled black skirt with a coloured cap and a cream pointer line,
// drawn once per frame at the frame's angle; light always comes from the top left.
#include <cmath>

#include "tools/artwork/Bitmaps.h"
#include "tools/artwork/Paint.h"

namespace artwork {

namespace {

constexpr double kSkirtRadius = 24.0;  // knurled outer body
constexpr double kCapRadius = 17.0;    // coloured top
constexpr int kRidges = 40;            // knurl ridges around the skirt

struct KnobStyle {
  Rgb cap;           // colour of the cap
  Rgb pointer;       // colour of the pointer line
  Rgb outline;       // colour of the edge around the pointer line
  double outlineAlpha;
};

const Rgb kCream{0.99, 0.94, 0.80};
const Rgb kDarkBrown{0.16, 0.09, 0.04};

KnobStyle StyleOf(KnobGroup group) {
  switch (group) {
    case KnobGroup::Filter: return {{0.50, 0.52, 0.54}, kCream, {0.05, 0.03, 0.02}, 0.7};  // gunmetal
    case KnobGroup::Drive: return {{0.70, 0.20, 0.10}, kCream, {0.05, 0.03, 0.02}, 0.7};   // oxblood
    case KnobGroup::Tone: return {{0.86, 0.60, 0.22}, kCream, {0.05, 0.03, 0.02}, 0.7};    // brass
    case KnobGroup::Output: return {{0.86, 0.82, 0.72}, kDarkBrown, {1.0, 0.97, 0.9}, 0.45};  // ivory
  }
  return {{0.5, 0.5, 0.5}, kCream, {0.05, 0.03, 0.02}, 0.7};
}

void DrawFrame(cairo_t* cr, double c, double angle, const KnobStyle& style) {
  const Rgb cap = style.cap;
  // Soft drop shadow, a little below the knob.
  DropShadow(cr, c, kSkirtRadius, 5.5, 0.6);

  // Skirt: dark, lit from the top left.
  cairo_pattern_t* skirt = TopLeftLight(c, kSkirtRadius);
  cairo_pattern_add_color_stop_rgb(skirt, 0.0, 0.30, 0.28, 0.26);
  cairo_pattern_add_color_stop_rgb(skirt, 1.0, 0.05, 0.045, 0.04);
  FillCircle(cr, c, c, kSkirtRadius, skirt);

  // Knurl ridges turn with the knob.
  cairo_save(cr);
  cairo_arc(cr, c, c, kSkirtRadius - 0.5, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1.2);
  for (int i = 0; i < kRidges; ++i) {
    const double a = angle + i * 2.0 * kPi / kRidges;
    double dx, dy;
    DialVector(a, dx, dy);
    // Ridges facing the light are brighter.
    const double lit = 0.5 + 0.5 * (-(dx + dy) / std::sqrt(2.0));
    cairo_set_source_rgba(cr, 1.0, 0.95, 0.85, 0.05 + 0.18 * lit);
    cairo_move_to(cr, c + (kCapRadius + 1.5) * dx, c + (kCapRadius + 1.5) * dy);
    cairo_line_to(cr, c + kSkirtRadius * dx, c + kSkirtRadius * dy);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  cairo_set_line_width(cr, 1.0);
  cairo_arc(cr, c, c, kSkirtRadius - 0.5, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_stroke(cr);

  // Cap: coloured dome with a fixed highlight.
  cairo_pattern_t* dome = cairo_pattern_create_radial(c - 5.0, c - 6.0, 1.0, c, c, kCapRadius);
  const Rgb hi = Shade(cap, 1.55), lo = Shade(cap, 0.45);
  cairo_pattern_add_color_stop_rgb(dome, 0.0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(dome, 0.55, cap.r, cap.g, cap.b);
  cairo_pattern_add_color_stop_rgb(dome, 1.0, lo.r, lo.g, lo.b);
  FillCircle(cr, c, c, kCapRadius, dome);
  cairo_arc(cr, c, c, kCapRadius, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
  cairo_stroke(cr);
  cairo_arc(cr, c, c, kCapRadius - 1.2, 1.05 * kPi, 1.45 * kPi + 0.3);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_stroke(cr);

  // Pointer line from near the centre across the cap onto the skirt, with a dark outline.
  double dx, dy;
  DialVector(angle, dx, dy);
  const double r0 = 6.0, r1 = kSkirtRadius - 1.8;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 4.2);
  SetRgb(cr, style.outline, style.outlineAlpha);
  cairo_move_to(cr, c + r0 * dx, c + r0 * dy);
  cairo_line_to(cr, c + r1 * dx, c + r1 * dy);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2.4);
  SetRgb(cr, style.pointer);
  cairo_move_to(cr, c + r0 * dx, c + r0 * dy);
  cairo_line_to(cr, c + r1 * dx, c + r1 * dy);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

}  // namespace

cairo_surface_t* DrawKnobStrip(KnobGroup group) {
  const KnobStyle style = StyleOf(group);
  return DrawSquareStrip(kKnobFrameSize, kKnobFrames,
                         [&style](cairo_t* cr, double c, int i) { DrawFrame(cr, c, KnobAngle(i), style); });
}

}  // namespace artwork
