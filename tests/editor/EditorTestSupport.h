#pragma once
// A plug-in with the effect's ten parameters that records what the editor
// tells it, a bundle of test bitmaps, and an editor laid out like the
// effect's, for the editor tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/audiounit/AUTypes.h"
#include "platform/graphics/IGraphicsMac.h"
#include "platform/iplug/IPlugAU.h"
#include "platform/lice/LICE_IBitmap.h"
#include "tests/editor/TestFiles.h"

// What the host would receive from the editor.
struct HostEvent {
  enum Kind { kBegin, kChange, kEnd };
  Kind kind;
  int idx;       // parameter
  double value;  // normalised value for kChange, 0 otherwise
  bool operator==(const HostEvent&) const = default;
};
void PrintTo(const HostEvent& e, std::ostream* os);

// The effect's ten parameters (kEffectParameters): nine knobs 0..10 and
// POWER on. An Audio Unit plug-in, so that the host's parameter requests take
// the framework's own path; what the editor would tell the host is recorded
// instead of posted.
class EditorRecordingPlug : public IPlugAU {
public:
  EditorRecordingPlug();
  void BeginInformHostOfParamChange(int idx) override { events.push_back({HostEvent::kBegin, idx, 0.0}); }
  void InformHostOfParamChange(int idx, double v) override { events.push_back({HostEvent::kChange, idx, v}); }
  void EndInformHostOfParamChange(int idx) override { events.push_back({HostEvent::kEnd, idx, 0.0}); }
  void OnParamChange(int idx) override { paramChanges.push_back(idx); }

  // A host automating the parameter: its set-parameter request, with the
  // plain value as a 32-bit number, through the component dispatcher. The
  // framework stores the value clamped, hands the editor its normalised
  // position and calls OnParamChange. The request's result code.
  OSStatus HostSets(int idx, float plain);

  std::vector<HostEvent> events;  // in the order posted
  std::vector<int> paramChanges;  // OnParamChange calls
};

// A fresh resource id for each call, so tests never meet each other's
// entries in the process-wide bitmap cache.
int NextBitmapId();

// Pixel of a test strip: frame number (1-based) in red, image row in green
// (low byte) and blue (high byte), the given alpha.
LICE_pixel StripPixel(int frame, int row, unsigned alpha = 255);
int FrameOf(LICE_pixel p);   // red
int RowOf(LICE_pixel p);     // green + 256 * blue

// A bundle folder with Contents/Info.plist and Contents/Resources,
// registered with BundleResources for its lifetime.
class TestBundle {
public:
  explicit TestBundle(const std::string& identifier);
  ~TestBundle();
  const std::string& Identifier() const { return mId; }
  std::string Root() const { return mDir.Path().string(); }
  std::string ResourcePath(const std::string& file) const;

  // A width by height image of nFrames stacked frames, each pixel StripPixel.
  void WriteStrip(const std::string& file, int width, int height, int nFrames, unsigned alpha = 255);
  // A width by height image of one colour.
  void WriteSolid(const std::string& file, int width, int height, LICE_pixel colour);
  void WriteRaw(const std::string& file, const std::vector<std::uint8_t>& bytes);

private:
  TempDir mDir;
  std::string mId;
};

// The effect's editor layout over a test bundle: an 800 by 130 background,
// the switch at (711, 43) for parameter 9 and nine knobs at the effect's
// positions for parameters 0..8, all strips of 91 frames of knobW by knobH.
struct EditorLayout {
  int backId, powerId, knobId0;  // cache ids used
};
EditorLayout WriteEffectBitmaps(TestBundle& bundle, int knobW = 40, int knobH = 32, int switchH = 41);
// Makes the editor as the effect's constructor does, attaches it to plug and
// returns it (owned by plug).
IGraphicsMac* MakeEffectEditor(EditorRecordingPlug& plug, const TestBundle& bundle, const EditorLayout& ids);

extern const int kKnobX[9];  // knob left edges; all knobs have their top at 31
