// The editor's bitmaps, each drawn into a new Cairo image surface (ARGB32).
// The caller owns the returned surface; check its status before use.
#pragma once

#include <cairo.h>

#include "tools/artwork/Layout.h"

namespace artwork {

// Opaque panel of the editor's size with the labels, name plate and knob scales.
cairo_surface_t* DrawBackground();

// Strip of kKnobFrames square frames stacked vertically, lowest value on top.
cairo_surface_t* DrawKnobStrip(KnobGroup group);

// Two square frames stacked vertically: off on top, on below.
cairo_surface_t* DrawPowerSwitch();

// The background with frame `knobFrame` (1-based) of every knob strip and frame
// `switchFrame` (1-based) of the switch laid over it, as the editor shows them.
cairo_surface_t* ComposePreview(cairo_surface_t* background, cairo_surface_t* const* knobStrips,
                                cairo_surface_t* powerSwitch, int knobFrame, int switchFrame);

}  // namespace artwork
