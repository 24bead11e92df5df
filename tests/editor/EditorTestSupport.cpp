/*
 * Builds an effect editor in-process for tests from generated files. A temporary bundle writes its
 * Info.plist and registers its folder with BundleResources. The bitmap writers then put synthetic
 * PNG strips in its Resources folder, and each strip pixel encodes its own frame and row.
 * MakeEffectEditor loads those bitmaps under ids reserved by WriteEffectBitmaps and attaches a
 * background, a power switch and nine knobs. Parameter sets from the "host" go through the
 * component entry point, as a real host call would.
 */
#include "tests/editor/EditorTestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/audiounit/ComponentCall.h"
#include "platform/graphics/BundleResources.h"
#include "platform/graphics/IBitmapControl.h"
#include "platform/graphics/IKnobControl.h"
#include "platform/graphics/ISwitchControl.h"
#include "platform/lice/LICE_PNG.h"
#include "tests/support/EffectParameters.h"

// Left edges of the nine knobs: entry k-1 places the knob for parameter k-1, all at top 31.
const int kKnobX[9] = {34, 108, 181, 253, 326, 399, 472, 545, 618};

void PrintTo(const HostEvent& e, std::ostream* os) {
  static const char* const kKinds[] = {"begin", "change", "end"};
  *os << kKinds[e.kind] << "(" << e.idx;
  // Only a change event carries a value, so only it prints one.
  if (e.kind == HostEvent::kChange) *os << ", " << e.value;
  *os << ")";
}

EditorRecordingPlug::EditorRecordingPlug()
    : IPlugAU(IPlugInstanceInfo(), kEffectParameterCount, "1-1 2-2", 1, "Brindlemoor", "", "Faltenbrook", 0x10000,
              static_cast<int>(FourCharCode("bmrl")), static_cast<int>(FourCharCode("Falt")), 0, false, false, false,
              0) {
  // Parameters are declared after the base is built with kEffectParameterCount slots.
  DeclareEffectParameters(*this);
}

// The framework's instance factory for these tests' binaries: an open request
// through the component dispatcher makes the recording plug-in.
IPlugAU* MakePlug() { return new EditorRecordingPlug(); }

// Packs a SetParameter request for global scope, element 0, and sends it through IPlugAUEntry, so
// the value takes the dispatcher's path rather than a direct setter.
OSStatus EditorRecordingPlug::HostSets(int idx, float plain) {
  ComponentParameters request =
      MakeComponentParameters(kAudioUnitSetParameterSelect, static_cast<AudioUnitParameterID>(idx),
                              kAudioUnitScope_Global, AudioUnitElement{0}, plain, uint32_t{0});
  return IPlugAU::IPlugAUEntry(&request, static_cast<IPlugAU*>(this));
}

int NextBitmapId() {
  // Atomic, so views opened on different threads still get distinct ids; every call returns a new
  // one.
  static std::atomic<int> next{50000};
  return next++;
}

LICE_pixel StripPixel(int frame, int row, unsigned alpha) {
  // Frame goes in red and the row in green (low byte) plus blue (high byte). Row 300 of frame 3
  // gives R=3, G=44, B=1, and RowOf reads back 44 + 256*1 = 300.
  return LICE_RGBA(unsigned(frame), unsigned(row) & 0xff, unsigned(row) >> 8, alpha);
}
int FrameOf(LICE_pixel p) { return int(LICE_GETR(p)); }
int RowOf(LICE_pixel p) { return int(LICE_GETG(p) + 256 * LICE_GETB(p)); }

TestBundle::TestBundle(const std::string& identifier) : mId(identifier) {
  namespace fs = std::filesystem;
  fs::create_directories(mDir.Path() / "Contents" / "Resources");
  std::ofstream plist(mDir.Path() / "Contents" / "Info.plist");
  plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
        << identifier << "</string></dict></plist>\n";
  // Closed before registering, so the plist is on disk when the folder is registered.
  plist.close();
  BundleResources::RegisterBundle(mDir.Path());
}

TestBundle::~TestBundle() { BundleResources::UnregisterBundle(mDir.Path()); }

std::string TestBundle::ResourcePath(const std::string& file) const {
  return (mDir.Path() / "Contents" / "Resources" / file).string();
}

void TestBundle::WriteStrip(const std::string& file, int width, int height, int nFrames, unsigned alpha) {
  LICE_IBitmap bmp;
  bmp.resize(width, height);
  for (int y = 0; y < height; ++y) {
    // The frame a row belongs to, by the frame-offset rule.
    int frame = 1;
    for (int f = 1; f <= nFrames; ++f)
      if (y >= IBitmapControl::FrameOffset(f, height, nFrames)) frame = f;
    for (int x = 0; x < width; ++x) bmp.setPixel(x, y, StripPixel(frame, y, alpha));
  }
  LICE_WritePNG(ResourcePath(file).c_str(), bmp);
}

void TestBundle::WriteSolid(const std::string& file, int width, int height, LICE_pixel colour) {
  LICE_IBitmap bmp;
  bmp.resize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bmp.setPixel(x, y, colour);
  LICE_WritePNG(ResourcePath(file).c_str(), bmp);
}

void TestBundle::WriteRaw(const std::string& file, const std::vector<std::uint8_t>& bytes) {
  WriteBytes(ResourcePath(file), bytes);
}

EditorLayout WriteEffectBitmaps(TestBundle& bundle, int knobW, int knobH, int switchH) {
  bundle.WriteSolid("Back.png", 800, 130, LICE_RGBA(10, 20, 30, 255));
  bundle.WriteStrip("Power.png", 30, switchH, 2);
  for (int k = 1; k <= 9; ++k) bundle.WriteStrip("Knob" + std::to_string(k) + ".png", knobW, knobH * 91, 91);
  EditorLayout ids;
  ids.backId = NextBitmapId();
  ids.powerId = NextBitmapId();
  ids.knobId0 = NextBitmapId();
  // Eight more ids are taken, so knobId0 through knobId0 + 8 belong to the nine knobs.
  for (int k = 1; k < 9; ++k) NextBitmapId();
  return ids;
}

IGraphicsMac* MakeEffectEditor(EditorRecordingPlug& plug, const TestBundle& bundle, const EditorLayout& ids) {
  auto gui = std::make_unique<IGraphicsMac>(&plug, 800, 130, 0);
  gui->SetBundleID(bundle.Identifier().c_str());
  gui->AttachBackground(ids.backId, "resources/img/Back.png");
  const IBitmap power = gui->LoadIBitmap(ids.powerId, "resources/img/Power.png", 2, false);
  // A switch whose bitmap fails to load is left out, and the same holds for each knob below.
  if (power.IsLoaded()) gui->AttachControl(new ISwitchControl(&plug, 711, 43, 9, power));
  for (int k = 1; k <= 9; ++k) {
    const std::string file = "resources/img/Knob" + std::to_string(k) + ".png";
    const IBitmap knob = gui->LoadIBitmap(ids.knobId0 + k - 1, file.c_str(), 91, false);
    if (knob.IsLoaded()) gui->AttachControl(new IKnobMultiControl(&plug, kKnobX[k - 1], 31, k - 1, knob, kVertical, 4.0));
  }
  // The plug-in takes ownership through AttachGraphics; the returned pointer is only borrowed.
  IGraphicsMac* raw = gui.release();
  plug.AttachGraphics(raw);
  return raw;
}
