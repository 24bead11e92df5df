// Mouse input on the effect's editor: dragging, wheel and double-clicks on
// the knobs, presses on the switch, the gesture and value events the host
// receives, capture and hit-testing.

#include <gtest/gtest.h>

#include "platform/graphics/IBitmapControl.h"
#include "platform/graphics/IControl.h"
#include "platform/graphics/IKnobControl.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using E = HostEvent;
constexpr int kKnobH = 32;  // knob height in the test strips: 1/(4h) = 1/128 is exact

class EditorMouse : public ::testing::Test {
protected:
  EditorMouse() : bundle("com.example.mouse"), ids(WriteEffectBitmaps(bundle, 40, kKnobH)) {
    gui = MakeEffectEditor(plug, bundle, ids);
  }
  // Centre of knob k (0..8) and of the switch.
  static int KnobX(int k) { return kKnobX[k] + 20; }
  // The vertical centre of every knob: top 31 plus half of 32.
  static constexpr int kKnobY = 31 + kKnobH / 2;
  // Control 0 is the background and control 1 the switch, so knob k is control 2 + k.
  IControl* Knob(int k) { return gui->GetControl(2 + k); }
  IControl* Switch() { return gui->GetControl(1); }
  void Press(int x, int y, IMouseMod mod = Left()) { gui->OnMouseDown(x, y, mod); }
  void Release(int x, int y, IMouseMod mod = Left()) { gui->OnMouseUp(x, y, mod); }
  // Presses default to the left button with no other modifiers.
  static IMouseMod Left() { IMouseMod m; m.L = true; return m; }

  // The declaration order matters: bundle must exist before ids is written from it, and plug is
  // built before the constructor body attaches the editor to it.
  TestBundle bundle;
  EditorLayout ids;
  EditorRecordingPlug plug;
  IGraphicsMac* gui = nullptr;
};

struct DragCase {
  const char* name;
  bool shift;
  bool control;
  int dy;            // one drag event, pixels (negative is up)
  double expected;   // LOW CUT afterwards, plain
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class KnobDrag : public EditorMouse, public ::testing::WithParamInterface<DragCase> {};

// Unmodified, 4 knob heights (128 pixels) cover the whole range. Shift or control makes a drag ten
// times finer, so 128 pixels up from LOW CUT's 0 reach normalised 0.1, which is plain 1. Downward
// drags below 0 stay at 0.
TEST_P(KnobDrag, TurnsByMovementOverGearingTimesHeight) {
  const DragCase& c = GetParam();
  IMouseMod mod = Left();
  mod.S = c.shift;
  mod.C = c.control;
  Press(KnobX(0), kKnobY, mod);
  gui->OnMouseDrag(KnobX(0), kKnobY + c.dy, mod);
  EXPECT_EQ(plug.GetParam(0)->Value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Gearing, KnobDrag,
    ::testing::Values(DragCase{"FourHeightsUpReachTen", false, false, -4 * kKnobH, 10.0},
                      DragCase{"ShiftFourHeightsUpReachOne", true, false, -4 * kKnobH, 1.0},
                      DragCase{"ShiftFortyHeightsUpReachTen", true, false, -40 * kKnobH, 10.0},
                      DragCase{"ControlFourHeightsUpReachOne", false, true, -4 * kKnobH, 1.0},
                      DragCase{"OneHeightUpIsAQuarter", false, false, -kKnobH, 2.5},
                      DragCase{"DownwardFromZeroStaysAtZero", false, false, 50, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorMouse, DragInSinglePixelsAddsUpAndIsNotSnappedToTheStep) {
  Press(KnobX(0), kKnobY);
  // There are 84 one-pixel steps of 1/128 each. 1/128 is a power of two, so the sum is exactly
  // 84/128, and nothing rounds it to the parameter's step.
  for (int i = 1; i <= 84; ++i) gui->OnMouseDrag(KnobX(0), kKnobY - i, Left());
  EXPECT_EQ(Knob(0)->GetValue(), 84.0 / 128.0);  // 0.65625
  EXPECT_EQ(plug.GetParam(0)->Value(), 6.5625);
}

TEST_F(EditorMouse, DragPastTheTopHoldsAtTenAndTurnsBackAtOnce) {
  Press(KnobX(0), kKnobY);
  gui->OnMouseDrag(KnobX(0), kKnobY - 300, Left());
  EXPECT_EQ(plug.GetParam(0)->Value(), 10.0);
  // The value is clamped to 1 on each event instead of keeping the overshoot, so 32 pixels down
  // from there gives 1 - 32/128 = 0.75, which is plain 7.5.
  gui->OnMouseDrag(KnobX(0), kKnobY - 300 + 32, Left());  // a quarter of the range down
  EXPECT_EQ(plug.GetParam(0)->Value(), 7.5);
}

TEST_F(EditorMouse, DragOutsideTheRectangleKeepsTurningTheCapturedKnob) {
  Press(KnobX(0), kKnobY);
  gui->OnMouseDrag(KnobX(4), kKnobY - 64, Left());   // over another knob
  gui->OnMouseDrag(790, 2, Left());                  // far away: dy = 2 - (kKnobY - 64)
  Release(790, 2);
  // From LOW CUT's 0, 64 pixels up give 0.5. The next event moves from y 47 - 64 = -17 to 2, which
  // is 19 pixels down, so the value is 0.5 - 19/128 = 0.3515625.
  const double expected = 0.5 - (2.0 - (kKnobY - 64)) / 128.0;
  EXPECT_EQ(Knob(0)->GetValue(), expected);
  EXPECT_EQ(Knob(4)->GetValue(), 0.5);
  const std::vector<E> want = {{E::kBegin, 0, 0}, {E::kChange, 0, 0.5}, {E::kChange, 0, expected}, {E::kEnd, 0, 0}};
  EXPECT_EQ(plug.events, want);
}

TEST_F(EditorMouse, HorizontalDragStillSendsTheUnchangedValue) {
  Press(KnobX(2), kKnobY);
  gui->OnMouseDrag(KnobX(2) + 9, kKnobY, Left());
  gui->OnMouseDrag(KnobX(2) + 9, kKnobY, Left());  // no movement: no event
  Release(KnobX(2) + 9, kKnobY);
  const std::vector<E> want = {{E::kBegin, 2, 0}, {E::kChange, 2, 0.5}, {E::kEnd, 2, 0}};
  EXPECT_EQ(plug.events, want);
  // OnParamChange ran once, matching the single change event.
  EXPECT_EQ(plug.paramChanges, std::vector<int>{2});
}

struct WheelCase {
  const char* name;
  bool shift;
  double delta;
  double expected;  // DRIVE's normalised value afterwards, from 0.5
};
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class KnobWheel : public EditorMouse, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(KnobWheel, MovesByWholeStepsAndAlwaysSends) {
  const WheelCase& c = GetParam();
  IMouseMod mod;
  mod.S = c.shift;
  gui->OnMouseWheel(KnobX(2), kKnobY, mod, c.delta);
  EXPECT_EQ(Knob(2)->GetValue(), c.expected);
  const std::vector<E> want = {{E::kChange, 2, c.expected}};  // no gesture events
  EXPECT_EQ(plug.events, want);
}

// Deltas are truncated toward zero to whole steps of 0.01, or 0.001 with shift. So 3.7 with shift
// gives 3 steps (0.503), -2.9 gives -2 (0.48), and 0.5 gives no step, yet a change is still sent.
INSTANTIATE_TEST_SUITE_P(Deltas, KnobWheel,
                         ::testing::Values(WheelCase{"BelowOneStepSendsTheSameValue", false, 0.5, 0.5},
                                           WheelCase{"ThreeStepsUp", false, 3.0, 0.53},
                                           WheelCase{"FractionTruncatedTowardZero", false, -2.9, 0.48},
                                           WheelCase{"ShiftIsFiner", true, 3.7, 0.503}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorMouse, DoubleClickReturnsToTheConstructionDefaultAfterAutomation) {
  // Host automation moves the knob to 0.8, but the value a double-click restores stays the 0.5 set
  // at construction.
  plug.HostSets(2, 8.0);
  EXPECT_EQ(Knob(2)->GetValue(), 0.8);
  gui->OnMouseDblClick(KnobX(2), kKnobY, Left());
  Release(KnobX(2), kKnobY);
  EXPECT_EQ(plug.GetParam(2)->Value(), 5.0);
  const std::vector<E> want = {{E::kChange, 2, 0.5}, {E::kEnd, 2, 0}};  // no begin for a double-click
  EXPECT_EQ(plug.events, want);
}

// After a double-click, drags do nothing until the next press. After a fresh press, 32 pixels up
// add 0.25.
TEST_F(EditorMouse, AfterADoubleClickDragsMoveNothingUntilTheNextPress) {
  gui->OnMouseDblClick(KnobX(2), kKnobY, Left());
  gui->OnMouseDrag(KnobX(2), kKnobY - 40, Left());
  EXPECT_EQ(Knob(2)->GetValue(), 0.5);
  Release(KnobX(2), kKnobY - 40);
  Press(KnobX(2), kKnobY);
  gui->OnMouseDrag(KnobX(2), kKnobY - 32, Left());
  EXPECT_EQ(Knob(2)->GetValue(), 0.75);
}

// Neither the right button nor command-left changes the value, but each press and release still
// posts a begin and an end.
TEST_F(EditorMouse, RightOrCommandClickOnAKnobOpensNothingButMarksAGesture) {
  IMouseMod right;
  right.R = true;
  Press(KnobX(5), kKnobY, right);
  Release(KnobX(5), kKnobY, right);
  IMouseMod cmd = Left();
  cmd.Cmd = true;
  Press(KnobX(5), kKnobY, cmd);
  Release(KnobX(5), kKnobY, cmd);
  const std::vector<E> want = {{E::kBegin, 5, 0}, {E::kEnd, 5, 0}, {E::kBegin, 5, 0}, {E::kEnd, 5, 0}};
  EXPECT_EQ(plug.events, want);
  EXPECT_EQ(Knob(5)->GetValue(), 0.5);
}

// The switch acts on the press itself; the begin-gesture follows it.
TEST_F(EditorMouse, SwitchPressTogglesAndMarksAGesture) {
  Press(720, 50);
  Release(720, 50);
  // The switch toggles on the press, so POWER is already off when the release arrives.
  EXPECT_EQ(plug.GetParam(9)->Value(), 0.0);
  Press(720, 50);
  Release(720, 50);
  EXPECT_EQ(plug.GetParam(9)->Value(), 1.0);
  const std::vector<E> want = {{E::kChange, 9, 0.0}, {E::kBegin, 9, 0}, {E::kEnd, 9, 0},
                               {E::kChange, 9, 1.0}, {E::kBegin, 9, 0}, {E::kEnd, 9, 0}};
  EXPECT_EQ(plug.events, want);
}

TEST_F(EditorMouse, SwitchDoubleClickEndsWhereItBeganAndTripleClickToggles) {
  // Double-click from on: off, then on again.
  Press(720, 50);
  Release(720, 50);
  // The double-click toggles the switch back on and posts a change and an end, without a begin.
  gui->OnMouseDblClick(720, 50, Left());
  Release(720, 50);
  EXPECT_EQ(Switch()->GetValue(), 1.0);
  const std::vector<E> twice = {{E::kChange, 9, 0.0}, {E::kBegin, 9, 0}, {E::kEnd, 9, 0},
                                {E::kChange, 9, 1.0}, {E::kEnd, 9, 0}};
  EXPECT_EQ(plug.events, twice);
  // The third click of a triple click.
  gui->OnMouseDblClick(720, 50, Left());
  Release(720, 50);
  EXPECT_EQ(Switch()->GetValue(), 0.0);
  EXPECT_EQ(plug.GetParam(9)->Value(), 0.0);
}

TEST_F(EditorMouse, SwitchRightAndCommandClickToggleLikeALeftClick) {
  IMouseMod right;
  right.R = true;
  Press(720, 50, right);
  Release(720, 50, right);
  EXPECT_EQ(plug.GetParam(9)->Value(), 0.0);
  IMouseMod cmd = Left();
  cmd.Cmd = true;
  Press(720, 50, cmd);
  Release(720, 50, cmd);
  EXPECT_EQ(plug.GetParam(9)->Value(), 1.0);
}

// Each wheel step moves the switch by 0.01. -49 leaves 0.51, still frame 2 and on. Two more steps
// reach 0.49, which is frame 1 and reads as off.
TEST_F(EditorMouse, SwitchWheelStepsTurnPowerOffOnlyBelowOneHalf) {
  gui->OnMouseWheel(720, 50, IMouseMod(), -49.0);  // 1 - 0.49 = 0.51: on
  EXPECT_EQ(plug.GetParam(9)->Value(), 1.0);
  gui->OnMouseWheel(720, 50, IMouseMod(), -2.0);   // 0.49: off
  EXPECT_EQ(plug.GetParam(9)->Value(), 0.0);
  EXPECT_EQ(IBitmapControl::FrameForValue(Switch()->GetValue(), 2), 1);
}

TEST_F(EditorMouse, HostValuesAreClampedOnTheControlsAndNeverSentBack) {
  // Out-of-range requests still return noErr. The framework clamps 7 and -2 to the switch's 1 and
  // 0.
  ASSERT_EQ(plug.HostSets(9, 7.0f), noErr);
  EXPECT_EQ(Switch()->GetValue(), 1.0);
  ASSERT_EQ(plug.HostSets(9, -2.0f), noErr);
  EXPECT_EQ(Switch()->GetValue(), 0.0);
  ASSERT_EQ(plug.HostSets(2, 12.0f), noErr);
  EXPECT_EQ(Knob(2)->GetValue(), 1.0);
  gui->SetParameterFromPlug(2, -0.5, true);  // a normalised value out of range
  EXPECT_EQ(Knob(2)->GetValue(), 0.0);
  gui->SetParameterFromPlug(2, 2.5, false);  // a plain value
  // 2.5 on the 0..10 range normalises to 0.25.
  EXPECT_EQ(Knob(2)->GetValue(), 0.25);
  gui->SetParameterFromPlug(2, 12.0, false);  // a plain value out of range
  EXPECT_EQ(Knob(2)->GetValue(), 1.0);
  EXPECT_TRUE(plug.events.empty());
  // The handler ran once for each of the host's own requests and for nothing else.
  EXPECT_EQ(plug.paramChanges, (std::vector<int>{9, 9, 2}));
}

TEST_F(EditorMouse, HostValueEqualToTheShownOneFlagsNoRedraw) {
  IRECT area;
  // Clearing the pending dirty area first means the later check sees only what the second HostSets
  // marked.
  gui->TakeDirtyArea(&area);
  // POWER is already on, so setting 1 leaves the switch clean.
  plug.HostSets(9, 1.0);
  EXPECT_FALSE(Switch()->IsDirty());
  plug.HostSets(9, 0.0);
  EXPECT_TRUE(gui->TakeDirtyArea(&area));
  EXPECT_EQ(area, Switch()->GetRECT());
}

TEST_F(EditorMouse, BackgroundTakesNoParameterAndSendsNothing) {
  // Every input here lands on control 0, the background, which has no parameter to change or
  // report.
  Press(5, 5);
  gui->OnMouseDrag(5, 60, Left());
  Release(5, 60);
  gui->OnMouseWheel(5, 5, IMouseMod(), 3.0);
  gui->OnMouseDblClick(5, 5, Left());
  EXPECT_TRUE(plug.events.empty());
  EXPECT_TRUE(plug.paramChanges.empty());
}

TEST(HitTest, TopmostControlWinsAndHiddenOrGreyedAreSkipped) {
  TestBundle bundle("com.example.hits");
  bundle.WriteStrip("Wide.png", 100, 91 * 20, 91);
  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  gui.SetBundleID(bundle.Identifier().c_str());
  const IBitmap strip = gui.LoadIBitmap(NextBitmapId(), "Wide.png", 91);
  // The strip is 100 wide and 91 * 20 rows high, so each knob is 100 by 20.
  gui.AttachControl(new IKnobMultiControl(&plug, 0, 0, 0, strip));   // 0..100
  gui.AttachControl(new IKnobMultiControl(&plug, 73, 0, 1, strip));  // 73..173, attached later
  // Where the rectangles overlap, at x 73 to 99, the control attached later is the one found.
  EXPECT_EQ(gui.GetMouseControlIdx(72, 5), 0);
  EXPECT_EQ(gui.GetMouseControlIdx(73, 5), 1);
  EXPECT_EQ(gui.GetMouseControlIdx(99, 19), 1);
  EXPECT_EQ(gui.GetMouseControlIdx(99, 20), -1);  // bottom edge is outside
  gui.GetControl(1)->Hide(true);
  // A hidden control is skipped and the one beneath it is found. A greyed-out control is skipped
  // the same way below.
  EXPECT_EQ(gui.GetMouseControlIdx(80, 5), 0);
  gui.GetControl(1)->Hide(false);
  gui.GetControl(1)->GrayOut(true);
  EXPECT_EQ(gui.GetMouseControlIdx(80, 5), 0);
}

}  // namespace
