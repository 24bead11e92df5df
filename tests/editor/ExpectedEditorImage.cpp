/*
 * Builds the picture the effect's editor should show, from the bundle's own files: Back.png is
 * loaded as the base, and one frame of Power.png and of each of Knob1.png to Knob9.png is
 * alpha-blended onto it at the effect's positions. A control's value picks the frame, and the
 * frame picks the strip row where the copy starts, using the same rounding the frame tests expect
 * of the controls. If any bitmap fails to load, the whole result is null. DifferentPixels then
 * compares this image with a rendered surface, pixel by pixel.
 */
#include "tests/editor/ExpectedEditorImage.h"

#include "platform/lice/LICE_Blit.h"
#include "platform/lice/LICE_PNG.h"
#include "tests/support/EffectParameters.h"

const int kEffectKnobX[9] = {34, 108, 181, 253, 326, 399, 472, 545, 618};
const double kDefaultKnobs[9] = {
    kEffectParameters[0].defaultPosition, kEffectParameters[1].defaultPosition, kEffectParameters[2].defaultPosition,
    kEffectParameters[3].defaultPosition, kEffectParameters[4].defaultPosition, kEffectParameters[5].defaultPosition,
    kEffectParameters[6].defaultPosition, kEffectParameters[7].defaultPosition, kEffectParameters[8].defaultPosition};

namespace {

// Frame 1 + trunc(0.5 + (n - 1) v) of n, for v in 0..1, and its first row
// trunc((frame - 1) H / n + 0.5).
int FrameFor(double v, int n) { return 1 + int(0.5 + (n - 1) * v); }
// Worked example for frame 46 of a 2911-row strip with 91 frames: 45 * 2911 / 91 is about 1439.5,
// and adding 0.5 then truncating gives row 1440.
int FrameRow(int frame, int height, int n) { return int(double(frame - 1) * height / n + 0.5); }

}  // namespace

std::unique_ptr<LICE_IBitmap> ExpectedEditorImage(const std::string& bundleRoot, const double knobs[9],
                                                  double power) {
  const std::string res = bundleRoot + "/Contents/Resources/";
  auto image = LICE_LoadPNG((res + "Back.png").c_str());
  if (!image) return nullptr;
  auto frameOnto = [&](const std::string& file, int x, int y, int nFrames, double value) {
    auto strip = LICE_LoadPNG((res + file).c_str());
    if (!strip) return false;
    const int frame = FrameFor(value, nFrames);
    // The slice copied is strip height / nFrames rows, truncated, starting at the frame's rounded
    // first row.
    LICE_Blit(image.get(), strip.get(), x, y, 0, FrameRow(frame, strip->getHeight(), nFrames), strip->getWidth(),
              strip->getHeight() / nFrames, LICE_BlitMode::AlphaOver);
    return true;
  };
  if (!frameOnto("Power.png", 711, 43, 2, power)) return nullptr;
  for (int k = 0; k < 9; ++k)
    if (!frameOnto("Knob" + std::to_string(k + 1) + ".png", kEffectKnobX[k], 31, 91, knobs[k])) return nullptr;
  return image;
}

long DifferentPixels(const LICE_IBitmap& a, const LICE_IBitmap& b) {
  // On a size mismatch the result is one more than a's pixel count, so it is larger than any count
  // that two same-size images could give.
  if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return long(a.getWidth()) * a.getHeight() + 1;
  long n = 0;
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x) n += a.getPixel(x, y) != b.getPixel(x, y);
  return n;
}
