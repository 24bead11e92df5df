// brindlemoor_artwork: draws the editor's bitmaps into a folder.
//
//   brindlemoor_artwork OUT_DIR [--preview FILE [KNOB_FRAME [SWITCH_FRAME]]]
//
// Writes Back.png, Power.png and Knob1.png .. Knob9.png into OUT_DIR (created if
// missing). With --preview it also writes the background with the given frames
// (default 46 and 2) laid over it, as the editor would show them.
#include <cairo.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "tools/artwork/Bitmaps.h"

namespace {

using artwork::kKnobCount;

// Owns a Cairo surface for the lifetime of the program's work.
struct Surface {
  // The surface this object destroys on scope exit; null means there is nothing to destroy.
  cairo_surface_t* s = nullptr;
  Surface() = default;
  explicit Surface(cairo_surface_t* p) : s(p) {}
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  // Swapping hands the old surface to the source object, so when the source is a temporary, as in
  // the knob loop, that old surface is destroyed when the temporary dies.
  Surface& operator=(Surface&& o) noexcept {
    std::swap(s, o.s);
    return *this;
  }
  ~Surface() {
    if (s) cairo_surface_destroy(s);
  }
};

// Cairo records a drawing failure in the surface's status rather than by returning an error, so
// each bitmap is checked here before it is written, and the message names which one failed.
bool Ok(const Surface& surface, const char* what) {
  const cairo_status_t st = cairo_surface_status(surface.s);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "brindlemoor_artwork: drawing %s failed: %s\n", what, cairo_status_to_string(st));
    return false;
  }
  return true;
}

bool Write(const Surface& surface, const std::filesystem::path& path) {
  const cairo_status_t st = cairo_surface_write_to_png(surface.s, path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "brindlemoor_artwork: cannot write %s: %s\n", path.c_str(), cairo_status_to_string(st));
    return false;
  }
  return true;
}

// The whole text must be a number within lo..hi: "12x" fails because parsing stops before 'x', and
// "0" fails the range check. On failure, out keeps its default.
bool ParseFrame(std::string_view text, int lo, int hi, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Exit code 2 marks a bad command line, apart from 1 for folder, drawing or writing failures.
int Usage() {
  std::fprintf(stderr,
               "usage: brindlemoor_artwork OUT_DIR [--preview FILE [KNOB_FRAME [SWITCH_FRAME]]]\n"
               "  KNOB_FRAME 1..%d (default 46), SWITCH_FRAME 1..2 (default 2)\n",
               artwork::kKnobFrames);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::filesystem::path outDir = argv[1];
  std::string previewPath;
  int knobFrame = 46, switchFrame = 2;
  if (argc > 2) {
    // The accepted shapes are OUT_DIR --preview FILE, optionally followed by KNOB_FRAME and then
    // SWITCH_FRAME, which gives argc from 4 to 6.
    if (std::string_view(argv[2]) != "--preview" || argc < 4 || argc > 6) return Usage();
    previewPath = argv[3];
    if (argc > 4 && !ParseFrame(argv[4], 1, artwork::kKnobFrames, knobFrame)) return Usage();
    if (argc > 5 && !ParseFrame(argv[5], 1, 2, switchFrame)) return Usage();
  }

  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  // The error_code form does not throw, and an existing path that is not a folder is caught by the
  // is_directory check.
  if (ec || !std::filesystem::is_directory(outDir)) {
    std::fprintf(stderr, "brindlemoor_artwork: cannot use folder %s: %s\n", outDir.c_str(),
                 ec ? ec.message().c_str() : "not a directory");
    return 1;
  }

  Surface back(artwork::DrawBackground());
  if (!Ok(back, "the background") || !Write(back, outDir / "Back.png")) return 1;

  Surface power(artwork::DrawPowerSwitch());
  if (!Ok(power, "the power switch") || !Write(power, outDir / "Power.png")) return 1;

  std::array<Surface, kKnobCount> knobs;
  // These are borrowed pointers for ComposePreview; the surfaces in knobs still own them and must
  // outlive their use.
  std::array<cairo_surface_t*, kKnobCount> strips{};
  for (int k = 0; k < kKnobCount; ++k) {
    knobs[k] = Surface(artwork::DrawKnobStrip(artwork::kKnobs[k].group));
    const std::string name = "Knob" + std::to_string(k + 1) + ".png";
    if (!Ok(knobs[k], name.c_str()) || !Write(knobs[k], outDir / name)) return 1;
    strips[k] = knobs[k].s;
  }

  // The preview reuses the surfaces that were already drawn and written, so it is composed only
  // after every bitmap has succeeded.
  if (!previewPath.empty()) {
    Surface preview(artwork::ComposePreview(back.s, strips.data(), power.s, knobFrame, switchFrame));
    if (!Ok(preview, "the preview") || !Write(preview, previewPath)) return 1;
  }
  return 0;
}
