#pragma once
// What the effect's editor must show, composed independently from a bundle's
// bitmaps: the background copied, the switch's and each knob's frame blended
// over it at the effect's positions.

#include <memory>
#include <string>

#include "platform/lice/LICE_IBitmap.h"

extern const int kEffectKnobX[9];      // knob left edges; knobs have their top at 31
extern const double kDefaultKnobs[9];  // normalised defaults, LOW CUT to QUALITY

// Null when a bitmap of the bundle cannot be read.
std::unique_ptr<LICE_IBitmap> ExpectedEditorImage(const std::string& bundleRoot, const double knobs[9],
                                                  double power);

// Number of pixels where two images differ (more than all when the sizes differ).
long DifferentPixels(const LICE_IBitmap& a, const LICE_IBitmap& b);
