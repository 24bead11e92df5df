// Where the editor places its bitmaps and what the panel prints next to them.
#pragma once

#include <array>

namespace artwork {

constexpr int kEditorWidth = 800;   // background size in pixels
constexpr int kEditorHeight = 130;

constexpr int kKnobCount = 9;
constexpr int kKnobFrames = 91;     // frames per knob strip, lowest value on top
constexpr int kKnobFrameSize = 64;  // each knob frame is square
constexpr int kKnobTop = 31;        // top edge of every knob frame in the editor

// Knob groups; the cap colour follows the group.
enum class KnobGroup { Filter, Drive, Tone, Output };

struct KnobPlace {
  int left;            // left edge of the knob frame in the editor
  const char* label;   // text printed above the knob
  KnobGroup group;     // what the knob belongs to
};

constexpr std::array<KnobPlace, kKnobCount> kKnobs{{
    {34, "LOW CUT", KnobGroup::Filter},
    {108, "HIGH CUT", KnobGroup::Filter},
    {181, "DRIVE", KnobGroup::Drive},
    {253, "BASS", KnobGroup::Tone},
    {326, "MID", KnobGroup::Tone},
    {399, "MID FREQ", KnobGroup::Tone},
    {472, "TREBLE", KnobGroup::Tone},
    {545, "VOLUME", KnobGroup::Output},
    {618, "QUALITY", KnobGroup::Output},
}};

constexpr int kSwitchLeft = 711;    // top-left corner of the power switch frame
constexpr int kSwitchTop = 43;
constexpr int kSwitchFrameSize = 48;  // each of its two frames is square
constexpr const char* kSwitchLabel = "POWER";

// Pointer sweep: frame 1 at -135 degrees (about 7 o'clock), the last frame at
// +135 degrees (about 5 o'clock), measured clockwise from 12 o'clock.
constexpr double kSweepStartDeg = -135.0;
constexpr double kSweepEndDeg = 135.0;

constexpr double kPi = 3.14159265358979323846;

// Angle in radians (clockwise from 12 o'clock) shown by frame index i, 0-based.
constexpr double KnobAngle(int frameIndex) {
  const double t = static_cast<double>(frameIndex) / (kKnobFrames - 1);
  return (kSweepStartDeg + t * (kSweepEndDeg - kSweepStartDeg)) * kPi / 180.0;
}

}  // namespace artwork
