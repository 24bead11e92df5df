#pragma once
// Minimal editor interface as the plug-in base uses it: the base owns the
// editor (deletes it), pushes parameter values to its controls and prepares
// its drawing surface. The editor library replaces these inline defaults with
// its own definitions.

class IGraphics {
public:
  virtual ~IGraphics() {}
  // The value of parameter paramIdx changed outside the editor; `normalized`
  // tells whether value is a position 0..1 or a plain value.
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized) {
    (void)paramIdx; (void)value; (void)normalized;
  }
  // Prepares the drawing surface; false when it cannot be had.
  virtual bool PrepDraw() { return true; }
};
