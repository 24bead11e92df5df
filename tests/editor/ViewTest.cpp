// The editor's view: the headless run loop, the redraw timer, pointer
// positions in points, and the view's life beside its editor.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/view/EditorView.h"
#include "platform/view/RunLoop.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

// Tick's void* argument is the Counter itself, in the form AddTimer takes.
struct Counter {
  int calls = 0;
  static void Tick(void* self) { ++static_cast<Counter*>(self)->calls; }
};

// Due times are whole multiples of the interval. Fast fires at 0.04, 0.08 through 1.00 (25 calls),
// slow at 0.5 and 1.0, and RunOnce then advances to the next due time, 1.04.
TEST(HeadlessRunLoop, FiresEachTimerAtWholeMultiplesOfItsInterval) {
  HeadlessRunLoop loop;
  Counter fast, slow;
  const int a = loop.AddTimer(0.04, &Counter::Tick, &fast);
  loop.AddTimer(0.5, &Counter::Tick, &slow);
  EXPECT_EQ(loop.TimerInterval(a), 0.04);
  // 0.039 s is just short of the first due time, so nothing fires yet.
  loop.RunFor(0.039);
  EXPECT_EQ(fast.calls, 0);
  loop.RunFor(0.001);  // exactly 0.04 s: due now
  EXPECT_EQ(fast.calls, 1);
  loop.RunFor(0.96);
  EXPECT_EQ(fast.calls, 25);
  EXPECT_EQ(slow.calls, 2);
  EXPECT_TRUE(loop.RunOnce());  // the next due: fast at 1.04
  EXPECT_EQ(fast.calls, 26);
  EXPECT_DOUBLE_EQ(loop.Now(), 1.04);
}

TEST(HeadlessRunLoop, RemovedTimerIsNotCalledAgainEvenFromInsideATick) {
  HeadlessRunLoop loop;
  struct SelfRemoving {
    HeadlessRunLoop* loop;
    int id = 0;
    int calls = 0;
    static void Tick(void* p) {
      auto* self = static_cast<SelfRemoving*>(p);
      // The timer removes itself during its third call, and no later call may follow.
      if (++self->calls == 3) self->loop->RemoveTimer(self->id);
    }
  } t{&loop};
  t.id = loop.AddTimer(0.1, &SelfRemoving::Tick, &t);
  loop.RunFor(10.0);
  EXPECT_EQ(t.calls, 3);
  EXPECT_EQ(loop.TimerCount(), 0);
  // With no timers left there is nothing to run, so RunOnce reports false.
  EXPECT_FALSE(loop.RunOnce());
}

TEST(HeadlessRunLoop, RefusesTimersWithoutProcOrWithBadIntervals) {
  HeadlessRunLoop loop;
  Counter c;
  // A return of 0 marks a refused timer, and none is added.
  EXPECT_EQ(loop.AddTimer(0.04, nullptr, &c), 0);
  EXPECT_EQ(loop.AddTimer(0.0, &Counter::Tick, &c), 0);
  EXPECT_EQ(loop.AddTimer(-1.0, &Counter::Tick, &c), 0);
  EXPECT_EQ(loop.AddTimer(NAN, &Counter::Tick, &c), 0);
  EXPECT_EQ(loop.TimerCount(), 0);
}

TEST(CurrentRunLoop, EachThreadHasItsOwnUnlessOneIsMadeCurrent) {
  RunLoop* mine = CurrentRunLoop();
  RunLoop* other = nullptr;
  // Another thread gets its own loop, so the pointers differ.
  std::thread([&] { other = CurrentRunLoop(); }).join();
  EXPECT_NE(mine, other);
  HeadlessRunLoop host;
  {
    ScopedCurrentRunLoop scope(&host);
    EXPECT_EQ(CurrentRunLoop(), &host);
  }
  // Leaving the scope restores the thread's own loop.
  EXPECT_EQ(CurrentRunLoop(), mine);
}

struct PointCase {
  double x, y;
  bool ok;
  int px, py;
};
void PrintTo(const PointCase& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

class PointToPixel : public ::testing::TestWithParam<PointCase> {};

// 130 is the view height in pixels, used to turn y down.
TEST_P(PointToPixel, TruncatesShiftsAndTurnsYDown) {
  const PointCase& c = GetParam();
  int px = -99, py = -99;
  ASSERT_EQ(EditorView::PointToPixel(c.x, c.y, 130, &px, &py), c.ok);
  if (c.ok) {
    EXPECT_EQ(px, c.px);
    EXPECT_EQ(py, c.py);
  }
}

// (trunc(x) - 2, 130 - trunc(y) - 3)
INSTANTIATE_TEST_SUITE_P(Points, PointToPixel,
                         ::testing::Values(PointCase{0, 0, true, -2, 127}, PointCase{100.9, 50.9, true, 98, 77},
                                           PointCase{-0.7, 129.99, true, -2, -2}, PointCase{-1.5, 131, true, -3, -4},
                                           PointCase{800, 130, true, 798, -3}, PointCase{NAN, 1, false, 0, 0},
                                           PointCase{1, INFINITY, false, 0, 0}, PointCase{1e300, 1, false, 0, 0}));

// The effect's editor with its view open on a headless loop.
class EditorViewTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so loop exists before scope makes it current, and ids
  // is made after bundle.
  EditorViewTest() : bundle("com.example.view"), ids(WriteEffectBitmaps(bundle, 40, 32)), scope(&loop) {
    plug = std::make_unique<EditorRecordingPlug>();
    gui = MakeEffectEditor(*plug, bundle, ids);
  }
  // The caller owns the returned view, as a host would.
  std::unique_ptr<View> Open() {
    return std::unique_ptr<View>(gui->OpenWindow(nullptr));
  }

  TestBundle bundle;
  EditorLayout ids;
  HeadlessRunLoop loop;
  ScopedCurrentRunLoop scope;
  std::unique_ptr<EditorRecordingPlug> plug;
  IGraphicsMac* gui = nullptr;
};

TEST_F(EditorViewTest, ViewIsTheEditorsSizeWithATimerOfFortyMilliseconds) {
  auto view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Width(), 800);
  EXPECT_EQ(view->Height(), 130);
  EXPECT_TRUE(view->TimerRunning());
  ASSERT_EQ(loop.TimerCount(), 1);
  EXPECT_TRUE(gui->WindowIsOpen());
}

TEST_F(EditorViewTest, PointerInPointsReachesTheControlMovedTwoRightAndThreeDown) {
  auto view = Open();
  IMouseMod left;
  left.L = true;
  // LOW CUT's rectangle is x 34..73, y 31..62 in pixels. The point (35.5, 95)
  // is pixel (33, 32): left of the knob on screen, so the background takes it.
  view->MouseDown(35.5, 95.0, left, 1);
  view->MouseUp(35.5, 95.0, left);
  EXPECT_TRUE(plug->events.empty());
  // The point (36.2, 95) is pixel (34, 32): the knob.
  view->MouseDown(36.2, 95.0, left, 1);
  // A higher y in points is lower in pixels, so the drag moves the knob up.
  view->MouseDragged(36.2, 95.0 + 32, left);  // 32 points up: a quarter of the range
  view->MouseUp(36.2, 127.0, left);
  EXPECT_EQ(plug->GetParam(0)->Value(), 2.5);
  const std::vector<HostEvent> want = {{HostEvent::kBegin, 0, 0}, {HostEvent::kChange, 0, 0.25},
                                       {HostEvent::kEnd, 0, 0}};
  EXPECT_EQ(plug->events, want);
}

TEST_F(EditorViewTest, SecondRequestClosesTheFirstViewAndLeavesOneTimer) {
  auto first = Open();
  auto second = Open();
  // Opening a second view detaches the first and stops its timer, which leaves one timer on the
  // loop.
  EXPECT_FALSE(first->IsAttached());
  EXPECT_FALSE(first->TimerRunning());
  EXPECT_TRUE(second->IsAttached());
  EXPECT_TRUE(second->TimerRunning());
  EXPECT_EQ(loop.TimerCount(), 1);
  // The closed view takes no input.
  IMouseMod left;
  left.L = true;
  // A closed view ignores the press even though the point lies inside the 800 by 130 area.
  first->MouseDown(720, 130 - 50, left, 1);
  EXPECT_TRUE(plug->events.empty());
}

TEST_F(EditorViewTest, RemovingTheViewStopsItsTimerAndDetachesIt) {
  auto view = Open();
  // One 0.04 s tick lets the view draw before it is removed.
  loop.RunFor(0.04);
  view->RemoveFromSuperview();
  EXPECT_FALSE(view->TimerRunning());
  EXPECT_FALSE(view->IsAttached());
  EXPECT_FALSE(gui->WindowIsOpen());
  EXPECT_EQ(loop.TimerCount(), 0);
  EXPECT_EQ(view->Image().getPixel(5, 5), LICE_RGBA(10, 20, 30, 255));  // still shows its last picture
}

TEST_F(EditorViewTest, DestroyingTheViewOrThePlugInFirstLeavesTheOtherSafe) {
  {
    auto view = Open();
  }  // host drops the view
  EXPECT_FALSE(gui->WindowIsOpen());
  EXPECT_EQ(loop.TimerCount(), 0);

  auto view = Open();
  // With the plug-in gone, the view must detach and drop its timer.
  plug.reset();  // the plug-in and its editor go while the host holds the view
  EXPECT_FALSE(view->IsAttached());
  EXPECT_EQ(loop.TimerCount(), 0);
  // Running the loop and sending a press to the orphaned view must not fail; the test ends with no
  // further checks.
  loop.RunFor(1.0);
  IMouseMod left;
  left.L = true;
  view->MouseDown(100, 100, left, 1);
}

}  // namespace
