// Loading bitmaps: the process-wide cache, the bundle resource lookup by
// name and type, missing and undecodable files, and how the editor puts the
// background and the frames on its surface.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/graphics/BundleResources.h"
#include "platform/graphics/IBitmapControl.h"
#include "platform/graphics/IKnobControl.h"
#include "platform/lice/LICE_Blit.h"
#include "platform/lice/LICE_PNG.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/EffectParameters.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/TempDir.h"

namespace {

// The second editor has its own plug and IGraphicsMac but uses the same id. It is served from the
// cache: the PNG counter rises once in total, and both IBitmaps share the same data.
TEST(BitmapCache, SecondEditorAndSecondInstanceReadNoFile) {
  TestBundle bundle("com.example.cache");
  bundle.WriteSolid("Back.png", 8, 4, LICE_RGBA(1, 2, 3, 255));
  const int id = NextBitmapId();

  EditorRecordingPlug plug1;
  IGraphicsMac gui1(&plug1, 800, 130);
  gui1.SetBundleID(bundle.Identifier().c_str());
  // Counting from a snapshot keeps files opened by other tests out of the difference.
  const long before = LICE_PNGFilesOpened();
  const IBitmap first = gui1.LoadIBitmap(id, "resources/img/Back.png");
  EXPECT_EQ(LICE_PNGFilesOpened() - before, 1);
  ASSERT_TRUE(first.IsLoaded());

  EditorRecordingPlug plug2;
  IGraphicsMac gui2(&plug2, 800, 130);
  gui2.SetBundleID(bundle.Identifier().c_str());
  const IBitmap second = gui2.LoadIBitmap(id, "resources/img/Back.png");
  EXPECT_EQ(LICE_PNGFilesOpened() - before, 1);
  EXPECT_EQ(second.mData, first.mData);
  EXPECT_EQ(second.W, 8);
  EXPECT_EQ(second.H, 4);
}

// Once an id is cached, the name is not consulted. Other.png is never opened and the 8-wide
// Back.png comes back, while the frame count 3 and the horizontal flag come from this call's
// arguments.
TEST(BitmapCache, LoadUnderACachedIdReturnsTheCachedBitmapWhateverTheName) {
  TestBundle bundle("com.example.cachename");
  bundle.WriteSolid("Back.png", 8, 4, LICE_RGBA(1, 2, 3, 255));
  bundle.WriteSolid("Other.png", 5, 5, LICE_RGBA(9, 9, 9, 255));
  const int id = NextBitmapId();
  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  gui.SetBundleID(bundle.Identifier().c_str());
  const IBitmap back = gui.LoadIBitmap(id, "Back.png");
  const long before = LICE_PNGFilesOpened();
  const IBitmap again = gui.LoadIBitmap(id, "Other.png", 3, true);
  EXPECT_EQ(LICE_PNGFilesOpened(), before);
  EXPECT_EQ(again.mData, back.mData);
  EXPECT_EQ(again.W, 8);
  EXPECT_EQ(again.N, 3);  // frame count and orientation are the caller's
  EXPECT_TRUE(again.mFramesAreHorizontal);
}

// A failed load leaves no entry under the id, so the same id tries the file again once it has been
// written.
TEST(BitmapCache, MissingBitmapIsNotCachedAndLoadsOnceItExists) {
  TestBundle bundle("com.example.later");
  const int id = NextBitmapId();
  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  gui.SetBundleID(bundle.Identifier().c_str());
  EXPECT_FALSE(gui.LoadIBitmap(id, "Late.png").IsLoaded());
  bundle.WriteSolid("Late.png", 2, 2, LICE_RGBA(1, 1, 1, 255));
  EXPECT_TRUE(gui.LoadIBitmap(id, "Late.png").IsLoaded());
}

// found says whether the name should reach Knob.png. When it is false, both the resolved path and
// the loaded bitmap must be empty.
struct NameCase {
  const char* name;
  bool found;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ResourceName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResourceName, ExtensionComparedIgnoringCaseAndFoldersDropped) {
  TestBundle bundle("com.example.names");
  bundle.WriteSolid("Knob.png", 3, 3, LICE_RGBA(4, 5, 6, 255));
  const std::string path = IGraphicsMac::ResourcePathForName(bundle.Identifier().c_str(), GetParam().name);
  EXPECT_EQ(path, GetParam().found ? bundle.ResourcePath("Knob.png") : std::string());

  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  gui.SetBundleID(bundle.Identifier().c_str());
  const IBitmap bmp = gui.LoadIBitmap(NextBitmapId(), GetParam().name);
  EXPECT_EQ(bmp.IsLoaded(), GetParam().found);
  if (!GetParam().found) {
    EXPECT_EQ(bmp.W, 0);
    EXPECT_EQ(bmp.H, 0);
  }
}

// Only the last path component is used. Its extension must be png in any letter case. A trailing
// ".bak", a shortened "pn", another extension, a missing file or an empty name all fail. A dotless
// "Knob" is taken as its own extension, so it fails like any non-png.
INSTANTIATE_TEST_SUITE_P(Names, ResourceName,
                         ::testing::Values(NameCase{"resources/img/Knob.png", true}, NameCase{"Knob.png", true},
                                           NameCase{"Knob.PNG", true}, NameCase{"a/b/c/Knob.Png", true},
                                           NameCase{"Knob.jpg", false}, NameCase{"Knob", false},
                                           NameCase{"Knob.png.bak", false}, NameCase{"Knob.pn", false},
                                           NameCase{"resources/img/Missing.png", false}, NameCase{"", false}));

// A dotless name serves as both base and extension, so "png" and "PNG" reach png.png and PNG.png.
// "Png" finds nothing, because the base name must match a file as written, even though the
// extension compare ignores case.
TEST(BundleLookup, ANameWithoutADotIsItsOwnExtension) {
  TestBundle bundle("com.example.bare");
  bundle.WriteSolid("png.png", 3, 3, LICE_RGBA(4, 5, 6, 255));
  bundle.WriteSolid("PNG.png", 2, 2, LICE_RGBA(7, 8, 9, 255));
  // The pointer stays valid because bundle, which owns the string, lives to the end of the test.
  const char* id = bundle.Identifier().c_str();
  EXPECT_EQ(IGraphicsMac::ResourcePathForName(id, "png"), bundle.ResourcePath("png.png"));
  EXPECT_EQ(IGraphicsMac::ResourcePathForName(id, "PNG"), bundle.ResourcePath("PNG.png"));
  EXPECT_EQ(IGraphicsMac::ResourcePathForName(id, "png.png"), bundle.ResourcePath("png.png"));
  EXPECT_EQ(IGraphicsMac::ResourcePathForName(id, "Png"), "");        // no Png.png
  EXPECT_EQ(IGraphicsMac::ResourcePathForName(id, "img/png"), "");    // the whole name is not "png"

  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  gui.SetBundleID(id);
  const IBitmap bmp = gui.LoadIBitmap(NextBitmapId(), "png");
  ASSERT_TRUE(bmp.IsLoaded());
  EXPECT_EQ(bmp.W, 3);
  // The pixel value shows that the 3 by 3 png.png was loaded, not the 2 by 2 PNG.png.
  EXPECT_EQ(bmp.mData->getPixel(1, 1), LICE_RGBA(4, 5, 6, 255));
}

TEST(BundleLookup, EmptyOrUnknownIdentifierFindsNoBitmap) {
  TestBundle bundle("com.example.known");
  bundle.WriteSolid("Back.png", 3, 3, LICE_RGBA(4, 5, 6, 255));
  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  // A new editor starts with an empty bundle id, and that finds no bundle.
  EXPECT_STREQ(gui.GetBundleID(), "");
  EXPECT_FALSE(gui.LoadIBitmap(NextBitmapId(), "Back.png").IsLoaded());
  gui.SetBundleID("com.example.unknown");
  EXPECT_FALSE(gui.LoadIBitmap(NextBitmapId(), "Back.png").IsLoaded());
  gui.SetBundleID(bundle.Identifier().c_str());
  EXPECT_TRUE(gui.LoadIBitmap(NextBitmapId(), "Back.png").IsLoaded());
  std::string root;
  // FindBundle refuses the empty identifier when called directly as well.
  EXPECT_FALSE(BundleResources::FindBundle("", &root));
}

TEST(BundleLookup, FolderWithoutIdentifierIsNotRegistered) {
  TempDir dir;
  EXPECT_FALSE(BundleResources::RegisterBundle(dir.Path()));
  // Neither an empty folder nor one whose Contents entry is a plain file gives an identifier to
  // register under.
  WriteBytes((dir / "Contents").string(), {});  // a file where the folder should be
  EXPECT_FALSE(BundleResources::RegisterBundle(dir.Path()));
}

// An Info.plist nested too deep for the parser is refused unparsed, in either form.
TEST(BundleLookup, FolderWhoseInfoPlistNestsTooDeepIsNotRegistered) {
  // Uses 200000 levels of nested arrays in each of the two plist encodings. Each must give an
  // empty identifier and no registration.
  for (const std::string& plist : {plistshapes::NestedArraysXml(200000), plistshapes::NestedArraysBinary(200000)}) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Contents");
    std::ofstream(dir / "Contents" / "Info.plist", std::ios::binary) << plist;
    EXPECT_EQ(BundleResources::ReadBundleIdentifier(dir.Path()), "");
    EXPECT_FALSE(BundleResources::RegisterBundle(dir.Path()));
  }
}

TEST(BrokenResources, EditorIsBuiltWithoutTheControlsWhoseBitmapsAreMissing) {
  TestBundle bundle("com.example.broken");
  const EditorLayout ids = WriteEffectBitmaps(bundle);
  bundle.WriteRaw("Back.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});  // truncated
  bundle.WriteRaw("Knob3.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  // Together with the two damaged files, three of the eleven bitmaps are unusable.
  std::filesystem::remove(bundle.ResourcePath("Power.png"));

  EditorRecordingPlug plug;
  IGraphicsMac* gui = MakeEffectEditor(plug, bundle, ids);
  ASSERT_EQ(gui->NControls(), 8);  // no background, no switch, no DRIVE knob
  // The check goes by parameter, not by control index, because the indices shift when controls are
  // left out.
  for (int i = 0; i < gui->NControls(); ++i) EXPECT_NE(gui->GetControl(i)->ParamIdx(), 2);
  // What stands still works and draws.
  IRECT area;
  // Attaching the remaining controls must still leave a dirty area for the first redraw.
  ASSERT_TRUE(gui->TakeDirtyArea(&area));
  EXPECT_TRUE(gui->Draw(area));
  EXPECT_EQ(FrameOf(gui->GetDrawBitmap()->getPixel(kKnobX[1], 31)), 91);  // HIGH CUT at 10
}

TEST(Drawing, BackgroundIsCopiedWithItsAlphaAndFramesBlendedOverIt) {
  TestBundle bundle("com.example.blend");
  bundle.WriteSolid("Back.png", 800, 130, LICE_RGBA(200, 100, 0, 10));
  // The knob is 4 pixels wide with 2 rows per frame over 91 frames, so its frame covers (10, 20)
  // to (13, 21).
  bundle.WriteSolid("Knob.png", 4, 91 * 2, LICE_RGBA(0, 255, 100, 128));
  EditorRecordingPlug plug;
  IGraphicsMac gui(&plug, 800, 130);
  gui.SetBundleID(bundle.Identifier().c_str());
  gui.AttachBackground(NextBitmapId(), "Back.png");
  gui.AttachControl(new IKnobMultiControl(&plug, 10, 20, 0, gui.LoadIBitmap(NextBitmapId(), "Knob.png", 91)));
  ASSERT_TRUE(gui.PrepDraw());
  gui.Draw(IRECT(0, 0, 800, 130));
  const LICE_IBitmap* s = gui.GetDrawBitmap();
  // The background is copied, not blended, so this pixel keeps its own alpha of 10.
  EXPECT_EQ(s->getPixel(0, 0), LICE_RGBA(200, 100, 0, 10));
  // r: 0 + (200*127)/256 = 99; g: 255 + (-155*127)/256 = 255 - 76 = 179;
  // b: 100 + (-100*127)/256 = 100 - 49 = 51; alpha 10 + 128.
  EXPECT_EQ(s->getPixel(10, 20), LICE_RGBA(99, 179, 51, 138));
  EXPECT_EQ(s->getPixel(13, 21), LICE_RGBA(99, 179, 51, 138));
  // Column 14 lies just right of the 4-pixel-wide knob, so it shows the background alone.
  EXPECT_EQ(s->getPixel(14, 21), LICE_RGBA(200, 100, 0, 10));
  // A second redraw starts from the background again.
  gui.Draw(IRECT(0, 0, 800, 130));
  // The pixel is unchanged after a second draw. Blending the frame onto the previous result
  // instead of a fresh background would give a different value here.
  EXPECT_EQ(s->getPixel(10, 20), LICE_RGBA(99, 179, 51, 138));
}

TEST(Drawing, RedrawTouchesOnlyTheAreaAsked) {
  TestBundle bundle("com.example.clip");
  const EditorLayout ids = WriteEffectBitmaps(bundle);
  EditorRecordingPlug plug;
  IGraphicsMac* gui = MakeEffectEditor(plug, bundle, ids);
  // Only the 40 by 40 corner is redrawn. Pixels at x or y 40 keep the surface's initial 0.
  gui->Draw(IRECT(0, 0, 40, 40));
  const LICE_IBitmap* s = gui->GetDrawBitmap();
  EXPECT_EQ(s->getPixel(39, 39), StripPixel(1, 8));  // LOW CUT at 0, row 8 of frame 1
  EXPECT_EQ(s->getPixel(39, 30), LICE_RGBA(10, 20, 30, 255));  // background above the knob
  EXPECT_EQ(s->getPixel(40, 39), 0u);
  EXPECT_EQ(s->getPixel(39, 40), 0u);
}

TEST(AttachGraphics, EveryControlStartsAtItsDefaultWhichIsAlsoItsResetValue) {
  TestBundle bundle("com.example.attach");
  const EditorLayout ids = WriteEffectBitmaps(bundle);
  EditorRecordingPlug plug;
  IGraphicsMac* gui = MakeEffectEditor(plug, bundle, ids);
  // MakeEffectEditor must have attached the editor to the plug as its GUI.
  ASSERT_EQ(plug.GetGUI(), gui);
  ASSERT_EQ(gui->NControls(), 11);
  EXPECT_EQ(gui->FPS(), 25);
  ASSERT_NE(gui->GetDrawBitmap(), nullptr);
  EXPECT_EQ(gui->GetDrawBitmap()->getWidth(), 800);
  EXPECT_EQ(gui->GetDrawBitmap()->getHeight(), 130);
  // Control 0 is the background: it has no parameter and covers the whole 800 by 130 surface.
  EXPECT_EQ(gui->GetControl(0)->ParamIdx(), -1);
  EXPECT_EQ(gui->GetControl(0)->GetRECT(), IRECT(0, 0, 800, 130));
  EXPECT_EQ(gui->GetControl(0)->GetDefaultValue(), -1.0);  // the background receives nothing
  for (int i = 1; i < 11; ++i) {
    const IControl* c = gui->GetControl(i);
    const int p = c->ParamIdx();
    // The attachment order puts the switch (parameter 9) at index 1 and knobs for parameters 0 to
    // 8 at indices 2 to 10.
    ASSERT_EQ(p, i == 1 ? 9 : i - 2);
    EXPECT_EQ(c->GetValue(), kEffectParameters[p].defaultPosition) << p;
    EXPECT_EQ(c->GetDefaultValue(), kEffectParameters[p].defaultPosition) << p;
    // Each control starts dirty, so the first draw paints it.
    EXPECT_TRUE(c->IsDirty());
  }
  // Setting the initial values during construction posts nothing to the host.
  EXPECT_TRUE(plug.events.empty());
}

}  // namespace

namespace {

TEST(EditorFrameRate, ZeroOrBelowGivesTwentyFiveAndPositiveIsKept) {
  EditorRecordingPlug plug;
  const int given[] = {0, -5, 1, 30};
  const int expected[] = {25, 25, 1, 30};
  // Each editor is a temporary built on the same plug, used only to read back its frame rate.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(IGraphicsMac(&plug, 800, 130, given[i]).FPS(), expected[i]) << given[i];
}

}  // namespace
