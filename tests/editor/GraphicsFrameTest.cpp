// Which frame a control shows for its value, and which rows of its bitmap
// that frame takes.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/IBitmapControl.h"
#include "platform/graphics/IControl.h"
#include "platform/graphics/IKnobControl.h"
#include "platform/graphics/ISwitchControl.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

// value is the normalised control value, and frame is the 1-based frame expected for a strip of
// nFrames.
struct FrameCase {
  double value;
  int nFrames;
  int frame;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.value << " of " << c.nFrames << " -> " << c.frame; }

class FrameForValue : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameForValue, RoundsHalvesUpAndLimitsToTheStrip) {
  EXPECT_EQ(IBitmapControl::FrameForValue(GetParam().value, GetParam().nFrames), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FrameForValue,
    ::testing::Values(FrameCase{0.0, 91, 1}, FrameCase{1.0, 91, 91}, FrameCase{0.5, 91, 46},
                      FrameCase{0.495, 91, 46}, FrameCase{0.494, 91, 45},
                      FrameCase{44.5 / 90, 91, 46},                   // lowest value of frame 46
                      FrameCase{0.4944, 91, 45},
                      FrameCase{-0.3, 91, 1}, FrameCase{1.2, 91, 91}, FrameCase{NAN, 91, 1},
                      FrameCase{0.49, 2, 1}, FrameCase{0.5, 2, 2}, FrameCase{1.0, 2, 2}, FrameCase{0.7, 1, 1}));

// offset is the first image row of that frame, in a strip that is size rows high and holds nFrames
// frames.
struct OffsetCase {
  int frame;
  int size;
  int nFrames;
  int offset;
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << "frame " << c.frame << " of " << c.size; }

class FrameOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(FrameOffset, IsTheRoundedShareOfTheHeight) {
  const OffsetCase& c = GetParam();
  EXPECT_EQ(IBitmapControl::FrameOffset(c.frame, c.size, c.nFrames), c.offset);
}

// trunc((frame - 1) * H / N + 0.5) for strips whose height is not a multiple
// of the frame count, worked by hand.
INSTANTIATE_TEST_SUITE_P(
    Strips, FrameOffset,
    ::testing::Values(OffsetCase{1, 2911, 91, 0}, OffsetCase{2, 2911, 91, 32}, OffsetCase{46, 2911, 91, 1440},
                      OffsetCase{91, 2911, 91, 2879}, OffsetCase{2, 1865, 91, 20}, OffsetCase{3, 1865, 91, 41},
                      OffsetCase{46, 1865, 91, 922}, OffsetCase{91, 1865, 91, 1845}, OffsetCase{1, 41, 2, 0},
                      OffsetCase{2, 41, 2, 21}));

// The knob for DRIVE (parameter 2) after the host sets a plain value: the
// frame drawn at the knob's top-left corner.
struct HostValueCase {
  // plain is DRIVE's value in its 0..10 range, as the host sends it.
  double plain;
  int frame;
};
void PrintTo(const HostValueCase& c, std::ostream* os) { *os << c.plain << " -> frame " << c.frame; }

class KnobFrameForHostValue : public ::testing::TestWithParam<HostValueCase> {};

TEST_P(KnobFrameForHostValue, ShowsTheFrameOfTheClampedValue) {
  TestBundle bundle("com.example.frames");
  const EditorLayout ids = WriteEffectBitmaps(bundle);
  EditorRecordingPlug plug;
  IGraphicsMac* gui = MakeEffectEditor(plug, bundle, ids);
  plug.HostSets(2, GetParam().plain);
  ASSERT_TRUE(gui->Draw(IRECT(0, 0, 800, 130)));
  // Each test-strip pixel carries its frame number in red, so the knob's top-left pixel shows
  // which frame was drawn.
  EXPECT_EQ(FrameOf(gui->GetDrawBitmap()->getPixel(kKnobX[2], 31)), GetParam().frame);
  EXPECT_TRUE(plug.events.empty());  // nothing goes back to the host
}

// 4.95 and 4.94 sit either side of the lower bound of frame 46. Plain 8 is normalised 0.8, so 1 +
// trunc(0.5 + 72) = 73. 12 and -3 are clamped to 10 and 0.
INSTANTIATE_TEST_SUITE_P(Values, KnobFrameForHostValue,
                         ::testing::Values(HostValueCase{4.95, 46}, HostValueCase{4.94, 45}, HostValueCase{0.0, 1},
                                           HostValueCase{10.0, 91}, HostValueCase{8.0, 73},
                                           HostValueCase{12.0, 91}, HostValueCase{-3.0, 1}));

TEST(KnobStrip, HeightNotAMultipleGivesTruncatedRectangleAndRoundedRows) {
  // 91 frames in 2911 rows: rectangle 31 rows high; frame 46 starts at row 1440.
  TestBundle bundle("com.example.strip");
  bundle.WriteStrip("Odd.png", 20, 2911, 91);
  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  gui.SetBundleID(bundle.Identifier().c_str());
  const IBitmap strip = gui.LoadIBitmap(NextBitmapId(), "Odd.png", 91);
  ASSERT_TRUE(strip.IsLoaded());
  gui.AttachControl(new IKnobMultiControl(&plug, 5, 7, 3, strip));
  // Sets normalised 0.5 on the editor directly, which selects frame 46 of 91.
  gui.SetParameterFromPlug(3, 0.5, true);
  // 2911 / 91 truncates to 31 rows, so the rectangle runs from y 7 to 38.
  ASSERT_EQ(gui.GetControl(0)->GetRECT(), IRECT(5, 7, 25, 38));
  ASSERT_TRUE(gui.PrepDraw());
  gui.Draw(IRECT(0, 0, 800, 130));
  // The rows shown start at 1440, the rounded start of frame 46, rather than 45 * 31 = 1395.
  for (int r = 0; r < 31; ++r) EXPECT_EQ(RowOf(gui.GetDrawBitmap()->getPixel(5, 7 + r)), 1440 + r) << r;
  EXPECT_EQ(gui.GetDrawBitmap()->getPixel(5, 38), 0u);  // nothing below the rectangle
}

TEST(SwitchStrip, OddHeightShowsRowsZeroToNineteenAndTwentyOneToForty) {
  TestBundle bundle("com.example.switch");
  const EditorLayout ids = WriteEffectBitmaps(bundle, 40, 32, 41);
  EditorRecordingPlug plug;
  IGraphicsMac* gui = MakeEffectEditor(plug, bundle, ids);
  IControl* sw = gui->GetControl(1);
  ASSERT_EQ(sw->GetRECT(), IRECT(711, 43, 741, 63));  // 41 / 2 = 20 rows

  gui->Draw(IRECT(0, 0, 800, 130));  // POWER on: frame 2
  // Frame 2 starts at 41 / 2 + 0.5 = 21, so image row 20 is never shown by either frame.
  for (int r = 0; r < 20; ++r) EXPECT_EQ(RowOf(gui->GetDrawBitmap()->getPixel(711, 43 + r)), 21 + r) << r;
  // Plain 0 turns POWER off, so frame 1 is drawn from row 0.
  plug.HostSets(9, 0.0);
  gui->Draw(IRECT(0, 0, 800, 130));
  for (int r = 0; r < 20; ++r) EXPECT_EQ(RowOf(gui->GetDrawBitmap()->getPixel(711, 43 + r)), r) << r;
}

TEST(SwitchStrip, ImageLessThanTwoRowsHighIsNeverDrawnOrHit) {
  TestBundle bundle("com.example.flat");
  bundle.WriteStrip("Flat.png", 30, 1, 1);
  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  gui.SetBundleID(bundle.Identifier().c_str());
  // A 1-row image split into 2 frames gives frames 0 rows high, so the control's rectangle is
  // empty.
  const IBitmap flat = gui.LoadIBitmap(NextBitmapId(), "Flat.png", 2);
  ASSERT_TRUE(flat.IsLoaded());
  gui.AttachControl(new ISwitchControl(&plug, 711, 43, 9, flat));
  EXPECT_TRUE(gui.GetControl(0)->GetRECT().Empty());
  // An empty rectangle contains no point, so the press finds no control.
  EXPECT_EQ(gui.GetMouseControlIdx(711, 43), -1);
  ASSERT_TRUE(gui.PrepDraw());
  gui.Draw(IRECT(0, 0, 800, 130));
  EXPECT_EQ(gui.GetDrawBitmap()->getPixel(711, 43), 0u);
}

}  // namespace
