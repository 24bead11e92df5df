// The effect's editor through the built component bundle, as a host meets
// it: the Cocoa view property, the view factory, the redraw timer on the
// host's run loop, mouse input and the parameter events the host receives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/graphics/IMouseMod.h"
#include "platform/host/AUHost.h"
#include "platform/host/ComponentBundle.h"
#include "platform/lice/LICE_PNG.h"
#include "platform/view/HostView.h"
#include "platform/view/RunLoop.h"
#include "tests/editor/ExpectedEditorImage.h"
#include "tests/editor/TestFiles.h"
#include "tests/support/LoadBundle.h"
#include "tests/support/NameFromWhat.h"

namespace fs = std::filesystem;

namespace {

const int* const kKnobX = kEffectKnobX;

IMouseMod Left() {
  IMouseMod m;
  m.L = true;
  return m;
}

class EditorComponent : public ::testing::Test {
protected:
  void SetUp() override { Open(BRINDLEMOOR_TEST_COMPONENT); }
  void Open(const std::string& path) {
    std::string error;
    bundle = ComponentBundle::Load(path, &error);
    ASSERT_NE(bundle, nullptr) << error;
    HostStatus status;
    host = AUHost::Open(bundle, &status);
    ASSERT_NE(host, nullptr) << status.message;
    host->SetParameterListener([this](const AUHost::ParameterEvent& e) { events.push_back(e); });
  }
  std::unique_ptr<View> OpenView() {
    HostStatus status;
    auto view = OpenCocoaView(*host, &loop, &status, 400.0f, 300.0f);
    EXPECT_TRUE(status.ok()) << status.message;
    return view;
  }
  // What the editor must show with these values, from the bundle's bitmaps.
  std::unique_ptr<LICE_IBitmap> Expected(const double knobs[9], double power) const {
    return ExpectedEditorImage(bundle->Registration().bundlePath, knobs, power);
  }
  // Size of a bundle bitmap, in pixels.
  void BitmapSize(const std::string& file, int* w, int* h) const {
    auto bmp = LICE_LoadPNG((bundle->Registration().bundlePath + "/Contents/Resources/" + file).c_str());
    ASSERT_NE(bmp, nullptr) << file;
    *w = bmp->getWidth();
    *h = bmp->getHeight();
  }
  void TearDown() override {
    views.clear();
    host.reset();
    bundle.reset();
  }

  HeadlessRunLoop loop;
  std::shared_ptr<ComponentBundle> bundle;
  std::unique_ptr<AUHost> host;
  std::vector<AUHost::ParameterEvent> events;
  std::vector<std::unique_ptr<View>> views;  // closed before the instance
};

TEST_F(EditorComponent, ViewIsEightHundredByOneThirtyWhateverSizeIsProposed) {
  views.push_back(OpenView());
  ASSERT_NE(views[0], nullptr);
  EXPECT_EQ(views[0]->Width(), 800);
  EXPECT_EQ(views[0]->Height(), 130);
  EXPECT_EQ(loop.TimerCount(), 1);
}

TEST_F(EditorComponent, FirstTickShowsTheDefaultsFromTheBundleBitmaps) {
  views.push_back(OpenView());
  ASSERT_NE(views[0], nullptr);
  loop.RunFor(0.04);
  auto expected = ExpectedEditorImage(bundle->Registration().bundlePath, kDefaultKnobs, 1.0);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(DifferentPixels(views[0]->Image(), *expected), 0);
}

// A rectangle a view reported redrawn.
struct Area {
  int l, t, r, b;
  bool operator==(const Area&) const = default;
};
void PrintTo(const Area& a, std::ostream* os) { *os << "(" << a.l << ", " << a.t << ", " << a.r << ", " << a.b << ")"; }
void RecordArea(void* areas, int l, int t, int r, int b) { static_cast<std::vector<Area>*>(areas)->push_back({l, t, r, b}); }

TEST_F(EditorComponent, TimerRedrawsEveryFortyMillisecondsOnlyWhatChanged) {
  views.push_back(OpenView());
  ASSERT_NE(views[0], nullptr);
  View& view = *views[0];
  std::vector<Area> redrawn;
  view.SetDisplayProc(&RecordArea, &redrawn);
  LICE_IBitmap blank;
  ASSERT_TRUE(blank.resize(800, 130));

  loop.RunFor(0.039);
  EXPECT_TRUE(redrawn.empty());
  EXPECT_EQ(DifferentPixels(view.Image(), blank), 0);  // nothing shown before the first tick
  loop.RunFor(0.001);
  ASSERT_EQ(redrawn.size(), 1u);
  EXPECT_EQ(redrawn[0], (Area{0, 0, 800, 130}));
  auto defaults = Expected(kDefaultKnobs, 1.0);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(DifferentPixels(view.Image(), *defaults), 0);

  loop.RunFor(0.2);  // ticks with nothing changed draw nothing
  EXPECT_EQ(redrawn.size(), 1u);

  ASSERT_TRUE(host->SetParameter(9, 0.0f).ok());  // POWER off
  ASSERT_TRUE(host->SetParameter(1, 0.0f).ok());  // HIGH CUT to 0
  loop.RunFor(0.039);  // the change waits for the next tick
  EXPECT_EQ(redrawn.size(), 1u);
  EXPECT_EQ(DifferentPixels(view.Image(), *defaults), 0);
  loop.RunFor(0.001);
  ASSERT_EQ(redrawn.size(), 2u);
  // The union of the switch's and the HIGH CUT knob's rectangles.
  int switchW, switchH, knobW, knobH;
  BitmapSize("Power.png", &switchW, &switchH);
  BitmapSize("Knob2.png", &knobW, &knobH);
  EXPECT_EQ(redrawn[1], (Area{kKnobX[1], 31, std::max(711 + switchW, kKnobX[1] + knobW),
                              std::max(43 + switchH / 2, 31 + knobH / 91)}));
  double knobs[9];
  std::copy(std::begin(kDefaultKnobs), std::end(kDefaultKnobs), knobs);
  knobs[1] = 0.0;
  auto changed = Expected(knobs, 0.0);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(DifferentPixels(view.Image(), *changed), 0);
  EXPECT_TRUE(events.empty());  // nothing comes back from the editor
}

TEST_F(EditorComponent, ViewOpenedOnAnotherThreadTicksOnThatThreadsLoop) {
  long different = -1;
  int otherTimers = -1;
  std::thread ui([&] {
    HeadlessRunLoop uiLoop;
    HostStatus status;
    auto view = OpenCocoaView(*host, &uiLoop, &status);
    if (!view) return;
    otherTimers = uiLoop.TimerCount();
    uiLoop.RunFor(0.04);
    if (auto expected = Expected(kDefaultKnobs, 1.0)) different = DifferentPixels(view->Image(), *expected);
  });
  ui.join();
  EXPECT_EQ(otherTimers, 1);
  EXPECT_EQ(different, 0);
  EXPECT_EQ(loop.TimerCount(), 0);
}

TEST_F(EditorComponent, HostAutomationRedrawsAtTheNextTick) {
  views.push_back(OpenView());
  loop.RunFor(0.04);
  ASSERT_TRUE(host->SetParameter(2, 8.0f).ok());    // DRIVE
  ASSERT_TRUE(host->SetParameter(8, 12.0f).ok());   // QUALITY, clamped to 10
  ASSERT_TRUE(host->SetParameter(9, 0.0f).ok());    // POWER off
  loop.RunFor(0.04);
  double knobs[9];
  std::copy(std::begin(kDefaultKnobs), std::end(kDefaultKnobs), knobs);
  knobs[2] = 0.8;
  knobs[8] = 1.0;
  auto expected = ExpectedEditorImage(bundle->Registration().bundlePath, knobs, 0.0);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(DifferentPixels(views[0]->Image(), *expected), 0);
  EXPECT_TRUE(events.empty());  // nothing comes back from the editor
}

TEST_F(EditorComponent, DragOnAKnobReachesTheHostAsGestureAndValueEvents) {
  views.push_back(OpenView());
  View& view = *views[0];
  // VOLUME (id 7): press inside its rectangle on screen, drag up 16 points.
  const double x = kKnobX[7] + 2 + 20, y = 130 - (31 + 3 + 20);
  view.MouseDown(x, y, Left(), 1);
  view.MouseDragged(x, y + 16, Left());
  view.MouseUp(x, y + 16, Left());
  // The knob's height h from the bundle's strip: 16 pixels up add 16 / (4 h).
  auto strip = LICE_LoadPNG((bundle->Registration().bundlePath + "/Contents/Resources/Knob8.png").c_str());
  ASSERT_NE(strip, nullptr);
  const int h = strip->getHeight() / 91;
  const double expected = 10.0 * (0.5 + (-16.0 / double(-h)) / 4.0);
  AudioUnitParameterValue v = 0;
  ASSERT_TRUE(host->GetParameter(7, &v).ok());
  EXPECT_EQ(v, AudioUnitParameterValue(expected));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, kAudioUnitEvent_BeginParameterChangeGesture);
  EXPECT_EQ(events[1].type, kAudioUnitEvent_ParameterValueChange);
  EXPECT_EQ(events[2].type, kAudioUnitEvent_EndParameterChangeGesture);
  for (const auto& e : events) {
    EXPECT_EQ(e.parameter, 7u);
    EXPECT_EQ(e.scope, kAudioUnitScope_Global);
    EXPECT_EQ(e.element, 0u);
  }
}

// The wheel over DRIVE (id 2) from its default 5: a hundredth of the range
// per whole step, a thousandth while Shift or Control is held.
struct WheelCase {
  const char* name;
  bool shift, control, option, command;
  double delta;
  AudioUnitParameterValue expected;  // DRIVE afterwards, as the host reads it
};
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class EditorWheel : public EditorComponent, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(EditorWheel, TurnsDriveByWholeStepsAndTellsTheHostTheValue) {
  const WheelCase& c = GetParam();
  views.push_back(OpenView());
  IMouseMod mod;
  mod.S = c.shift;
  mod.C = c.control;
  mod.A = c.option;
  mod.Cmd = c.command;
  views[0]->ScrollWheel(kKnobX[2] + 2 + 10, 130 - 3 - 40, mod, c.delta);
  AudioUnitParameterValue v = 0;
  ASSERT_TRUE(host->GetParameter(2, &v).ok());
  EXPECT_EQ(v, c.expected);
  ASSERT_EQ(events.size(), 1u);  // a value change, no gesture
  EXPECT_EQ(events[0].type, kAudioUnitEvent_ParameterValueChange);
  EXPECT_EQ(events[0].parameter, 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Modifiers, EditorWheel,
    ::testing::Values(WheelCase{"TenStepsUp", false, false, false, false, 10.0, 6.0f},
                      WheelCase{"ShiftTenStepsUpIsFine", true, false, false, false, 10.0, 5.1f},
                      WheelCase{"ControlTenStepsUpIsFine", false, true, false, false, 10.0, 5.1f},
                      WheelCase{"ControlThreeStepsDownIsFine", false, true, false, false, -3.9, 4.97f},
                      WheelCase{"OptionIsNotFine", false, false, true, false, 10.0, 6.0f},
                      WheelCase{"CommandIsNotFine", false, false, false, true, 10.0, 6.0f},
                      WheelCase{"BelowOneStepSendsTheSameValue", false, true, false, false, 0.9, 5.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorComponent, DoubleClickReturnsToTheDefaultAfterAutomation) {
  views.push_back(OpenView());
  ASSERT_TRUE(host->SetParameter(2, 9.0f).ok());
  const double x = kKnobX[2] + 2 + 10, y = 130 - 3 - 40;
  views[0]->MouseDown(x, y, Left(), 2);
  views[0]->MouseUp(x, y, Left());
  AudioUnitParameterValue v = 0;
  ASSERT_TRUE(host->GetParameter(2, &v).ok());
  EXPECT_EQ(v, 5.0f);
  ASSERT_EQ(events.size(), 2u);  // no begin for a double-click
  EXPECT_EQ(events[0].type, kAudioUnitEvent_ParameterValueChange);
  EXPECT_EQ(events[1].type, kAudioUnitEvent_EndParameterChangeGesture);
}

TEST_F(EditorComponent, SwitchClickTurnsPowerOffForTheHost) {
  views.push_back(OpenView());
  const double x = 711 + 2 + 5, y = 130 - (43 + 3 + 5);
  views[0]->MouseDown(x, y, Left(), 1);
  views[0]->MouseUp(x, y, Left());
  AudioUnitParameterValue v = 1;
  ASSERT_TRUE(host->GetParameter(9, &v).ok());
  EXPECT_EQ(v, 0.0f);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, kAudioUnitEvent_ParameterValueChange);  // the press acts first
  EXPECT_EQ(events[1].type, kAudioUnitEvent_BeginParameterChangeGesture);
  EXPECT_EQ(events[2].type, kAudioUnitEvent_EndParameterChangeGesture);
}

// Ways a host lets go of the first view before it asks for another.
enum class FirstViewGoes { kRemovedFromWindow, kDestroyed, kReplacedBySecondRequest, kViewComponentClosed };
struct ReopenCase {
  const char* name;
  FirstViewGoes how;
};
void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }

class EditorReopen : public EditorComponent, public ::testing::WithParamInterface<ReopenCase> {
protected:
  void CloseFirstView() {
    switch (GetParam().how) {
      case FirstViewGoes::kRemovedFromWindow:
        views[0]->RemoveFromSuperview();
        break;
      case FirstViewGoes::kDestroyed:
        views[0].reset();
        break;
      case FirstViewGoes::kReplacedBySecondRequest:
        break;
      case FirstViewGoes::kViewComponentClosed: {
        ControlRef control = nullptr;
        ASSERT_TRUE(host->CreateCarbonView(&control).ok());
        break;
      }
    }
  }
};

TEST_P(EditorReopen, NewViewShowsTheWholeEditorAtItsFirstTick) {
  views.push_back(OpenView());
  ASSERT_NE(views[0], nullptr);
  loop.RunFor(0.04);
  CloseFirstView();
  loop.RunFor(0.2);
  views.push_back(OpenView());
  ASSERT_NE(views[1], nullptr);
  loop.RunFor(0.04);
  auto expected = Expected(kDefaultKnobs, 1.0);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(DifferentPixels(views[1]->Image(), *expected), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FirstView, EditorReopen,
    ::testing::Values(ReopenCase{"RemovedFromWindow", FirstViewGoes::kRemovedFromWindow},
                      ReopenCase{"Destroyed", FirstViewGoes::kDestroyed},
                      ReopenCase{"ReplacedBySecondRequest", FirstViewGoes::kReplacedBySecondRequest},
                      ReopenCase{"ViewComponentClosed", FirstViewGoes::kViewComponentClosed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorComponent, ValuesSetWhileNoViewIsOpenShowInTheNextView) {
  views.push_back(OpenView());
  loop.RunFor(0.04);
  views[0]->RemoveFromSuperview();
  ASSERT_TRUE(host->SetParameter(4, 10.0f).ok());  // MID
  ASSERT_TRUE(host->SetParameter(9, 0.0f).ok());   // POWER off
  views.push_back(OpenView());
  loop.RunFor(0.04);
  double knobs[9];
  std::copy(std::begin(kDefaultKnobs), std::end(kDefaultKnobs), knobs);
  knobs[4] = 1.0;
  auto expected = Expected(knobs, 0.0);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(DifferentPixels(views[1]->Image(), *expected), 0);
  auto before = Expected(kDefaultKnobs, 1.0);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(DifferentPixels(views[0]->Image(), *before), 0);  // the old view kept its picture
}

TEST_F(EditorComponent, SecondRequestLeavesOneLiveViewWithOneTimer) {
  views.push_back(OpenView());
  views.push_back(OpenView());
  EXPECT_FALSE(views[0]->IsAttached());
  EXPECT_FALSE(views[0]->TimerRunning());
  EXPECT_TRUE(views[1]->IsAttached());
  EXPECT_EQ(loop.TimerCount(), 1);
}

TEST_F(EditorComponent, ClosingTheCarbonViewComponentClosesTheCocoaView) {
  views.push_back(OpenView());
  ControlRef control = reinterpret_cast<ControlRef>(1);
  ASSERT_TRUE(host->CreateCarbonView(&control).ok());
  EXPECT_EQ(control, nullptr);
  EXPECT_FALSE(views[0]->IsAttached());
  EXPECT_EQ(loop.TimerCount(), 0);
}

TEST_F(EditorComponent, ClosingTheInstanceDetachesAViewTheHostStillHolds) {
  views.push_back(OpenView());
  host.reset();
  EXPECT_FALSE(views[0]->IsAttached());
  EXPECT_EQ(loop.TimerCount(), 0);
}

// A private copy of the bundle, loaded from its own path: its library is a
// separate module with its own bitmap cache.
class CopiedBundle {
public:
  CopiedBundle() {
    root = (dir / "Brindlemoor.component").string();
    fs::copy(BRINDLEMOOR_TEST_COMPONENT, root, fs::copy_options::recursive);
  }
  std::string Resource(const std::string& file) const { return root + "/Contents/Resources/" + file; }
  TempDir dir;
  std::string root;
};

// An instance of a loaded bundle and its editor's view, after the view's
// first tick. The view goes before the instance, the loop last.
struct FirstTick {
  HeadlessRunLoop loop;
  std::unique_ptr<AUHost> host;
  std::unique_ptr<View> view;
};

// Opens an instance of the bundle and its view and runs the first tick; a
// test failure, and `tick` left without a view, when either does not open.
void OpenFirstTick(const std::shared_ptr<ComponentBundle>& bundle, FirstTick* tick) {
  HostStatus status;
  tick->host = AUHost::Open(bundle, &status);
  ASSERT_NE(tick->host, nullptr) << status.message;
  tick->view = OpenCocoaView(*tick->host, &tick->loop, &status);
  ASSERT_NE(tick->view, nullptr) << status.message;
  tick->loop.RunFor(0.04);
}

TEST(EditorBundleCopy, SecondInstanceShowsTheSameBitmapsWithoutReadingAnyFile) {
  CopiedBundle copy;
  auto bundle = LoadBundleOrFail(copy.root.c_str());
  ASSERT_NE(bundle, nullptr);
  auto expected = ExpectedEditorImage(copy.root, kDefaultKnobs, 1.0);
  ASSERT_NE(expected, nullptr);
  HostStatus status;
  auto first = AUHost::Open(bundle, &status);
  ASSERT_NE(first, nullptr);
  for (const auto& entry : fs::directory_iterator(copy.root + "/Contents/Resources")) fs::remove(entry.path());

  FirstTick second;
  OpenFirstTick(bundle, &second);
  ASSERT_NE(second.view, nullptr);
  EXPECT_EQ(DifferentPixels(second.view->Image(), *expected), 0);
}

TEST(EditorBundleCopy, BrokenResourcesLeaveTheirControlsOutAndTheInstanceWorks) {
  CopiedBundle copy;
  WriteBytes(copy.Resource("Back.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13});
  fs::remove(copy.Resource("Knob3.png"));
  auto bundle = LoadBundleOrFail(copy.root.c_str());
  ASSERT_NE(bundle, nullptr);
  FirstTick tick;
  OpenFirstTick(bundle, &tick);
  ASSERT_NE(tick.view, nullptr);
  EXPECT_EQ(tick.view->Image().getPixel(2, 2), 0u);                  // no background
  EXPECT_EQ(tick.view->Image().getPixel(kKnobX[2] + 30, 60), 0u);    // no DRIVE knob
  // DRIVE still works from the host, and its absent knob sends nothing.
  ASSERT_TRUE(tick.host->SetParameter(2, 7.0f).ok());
  AudioUnitParameterValue v = 0;
  ASSERT_TRUE(tick.host->GetParameter(2, &v).ok());
  EXPECT_EQ(v, 7.0f);
}

// What becomes of the bundle's folder after the host has loaded it and before
// it opens an instance and its view: the Info.plist broken in place, or the
// folder moved away and a decoy with a broken Info.plist and no bitmaps put
// at its name. The component and the view reach the folder loaded through
// the host's descriptor and read no Info.plist again.
struct AfterLoadCase {
  const char* what;
  bool moved;  // the folder is moved away and a decoy takes its name
};
void PrintTo(const AfterLoadCase& c, std::ostream* os) { *os << c.what; }

class EditorAfterLoad : public ::testing::TestWithParam<AfterLoadCase> {};

TEST_P(EditorAfterLoad, ViewShowsTheBitmapsOfTheFolderLoaded) {
  CopiedBundle copy;
  auto bundle = LoadBundleOrFail(copy.root.c_str());
  ASSERT_NE(bundle, nullptr);
  std::string held = copy.root;
  if (GetParam().moved) {
    held = copy.root + ".moved";
    fs::rename(copy.root, held);
    fs::create_directories(copy.root + "/Contents");
  }
  std::ofstream(copy.root + "/Contents/Info.plist", std::ios::trunc) << "not a property list";
  auto expected = ExpectedEditorImage(held, kDefaultKnobs, 1.0);
  ASSERT_NE(expected, nullptr);

  FirstTick tick;
  OpenFirstTick(bundle, &tick);
  ASSERT_NE(tick.view, nullptr);
  EXPECT_EQ(DifferentPixels(tick.view->Image(), *expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, EditorAfterLoad,
                         ::testing::Values(AfterLoadCase{"InfoPlistBrokenInPlace", false},
                                           AfterLoadCase{"FolderReplacedByADecoy", true}),
                         NameFromWhat());

}  // namespace
