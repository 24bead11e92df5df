#pragma once

#include "dsp/DriveConstants.h"

// State of one second-order section (direct form II) of the output low-pass.
struct OutSection {
  double w0 = kAntiDenormal;     // newest intermediate value; written, never read
  double w1 = kAntiDenormal;     // intermediate value one step back
  double w2 = kAntiDenormal;     // intermediate value two steps back
  double spare = kAntiDenormal;  // unused
};
