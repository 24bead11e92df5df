#pragma once
// The buttons and keys held during a mouse event.

struct IMouseMod {
  bool L = false;    // left button
  bool R = false;    // right button
  bool S = false;    // Shift
  bool C = false;    // Control
  bool A = false;    // Option (Alt)
  bool Cmd = false;  // Command
};
