#pragma once
// The effect's ten parameters as a host and the editor must see them, in
// index order (index = host parameter id = position in the saved state).
// Typed here once for every test, from the effect's documented parameter
// list and not from the plug-in's declarations, so that a test comparing the
// plug-in against this table compares two independent sources.

struct ExpectedParameter {
  const char* name;        // name shown to the host
  bool onOff;              // on/off switch; otherwise a continuous knob
  double defaultValue;     // plain value after construction and in the factory preset
  double minValue;         // range of the plain value
  double maxValue;
  double step;             // display step
  double defaultPosition;  // normalised position (0..1) of the default, as the editor shows it
};

constexpr int kEffectParameterCount = 10;
constexpr int kEffectKnobCount = 9;  // indices 0..8; index 9 is POWER

constexpr ExpectedParameter kEffectParameters[kEffectParameterCount] = {
    {"LOW CUT", false, 0.0, 0.0, 10.0, 0.1, 0.0},   {"HIGH CUT", false, 10.0, 0.0, 10.0, 0.1, 1.0},
    {"DRIVE", false, 5.0, 0.0, 10.0, 0.1, 0.5},     {"BASS", false, 5.0, 0.0, 10.0, 0.1, 0.5},
    {"MID", false, 5.0, 0.0, 10.0, 0.1, 0.5},       {"MID FREQ", false, 5.0, 0.0, 10.0, 0.1, 0.5},
    {"TREBLE", false, 5.0, 0.0, 10.0, 0.1, 0.5},    {"VOLUME", false, 5.0, 0.0, 10.0, 0.1, 0.5},
    {"QUALITY", false, 0.0, 0.0, 10.0, 0.1, 0.0},   {"POWER", true, 1.0, 0.0, 1.0, 1.0, 1.0},
};

// Declares these parameters on a plug-in made by a test, as the effect
// declares its own: the knobs as doubles, POWER as an on/off switch.
template <class Plug>
void DeclareEffectParameters(Plug& plug)
{
  for (int i = 0; i < kEffectParameterCount; ++i) {
    const ExpectedParameter& p = kEffectParameters[i];
    if (p.onOff) {
      plug.GetParam(i)->InitBool(p.name, p.defaultValue != 0.0);
    } else {
      plug.GetParam(i)->InitDouble(p.name, p.defaultValue, p.minValue, p.maxValue, p.step);
    }
  }
}
