// The alpha rule for drawing a frame over the surface, and clipped copies.

#include <gtest/gtest.h>

#include "platform/lice/LICE_Blit.h"

namespace {

struct BlendCase {
  const char* name;
  LICE_pixel dest;
  LICE_pixel src;
  LICE_pixel expected;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }


// Hand-worked from  s + ((d - s) * (255 - a)) / 256  with truncation toward
// zero, and alpha min(255, alpha(d) + a).
const BlendCase kBlendCases[] = {
    {"TransparentLeavesDestination", LICE_RGBA(1, 2, 3, 4), LICE_RGBA(200, 100, 50, 0), LICE_RGBA(1, 2, 3, 4)},
    {"OpaqueReplacesAllFourBytes", LICE_RGBA(1, 2, 3, 4), LICE_RGBA(200, 100, 50, 255),
     LICE_RGBA(200, 100, 50, 255)},
    // a = 128: r 255 + (-255*127)/256 = 255 - 126 = 129 (floor would give 128);
    // g 0 + (255*127)/256 = 126; b 100 + 0 = 100; alpha 100 + 128 = 228.
    {"HalfAlphaTruncatesTowardZero", LICE_RGBA(0, 255, 100, 100), LICE_RGBA(255, 0, 100, 128),
     LICE_RGBA(129, 126, 100, 228)},
    // a = 1: r 10 + (-10*254)/256 = 10 - 9 = 1; g 0 + (250*254)/256 = 248;
    // b 255 + (-255*254)/256 = 255 - 253 = 2; alpha 254 + 1 = 255.
    {"AlphaOneNearlyKeepsDestination", LICE_RGBA(0, 250, 0, 254), LICE_RGBA(10, 0, 255, 1),
     LICE_RGBA(1, 248, 2, 255)},
    // a = 254: r 0 + (255*1)/256 = 0; g 200 + (-200*1)/256 = 200; alpha min(255, 200+254).
    {"AlphaNearOpaqueClampsAlpha", LICE_RGBA(255, 0, 0, 200), LICE_RGBA(0, 200, 7, 254),
     LICE_RGBA(0, 200, 7, 255)},
    // a = 64 over a transparent surface: 40 + (-40*191)/256 = 40 - 29 = 11;
    // 90 + (60*191)/256 = 90 + 44 = 134; 0 + (255*191)/256 = 190; alpha 64.
    {"QuarterAlphaOverTransparent", LICE_RGBA(0, 150, 255, 0), LICE_RGBA(40, 90, 0, 64),
     LICE_RGBA(11, 134, 190, 64)},
};

class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, FollowsTheIntegerRule) {
  const BlendCase& c = GetParam();
  EXPECT_EQ(LICE_BlendPixel(c.dest, c.src), c.expected);

  // The same through a blit of one pixel.
  LICE_IBitmap dest, src;
  ASSERT_TRUE(dest.resize(1, 1));
  ASSERT_TRUE(src.resize(1, 1));
  dest.setPixel(0, 0, c.dest);
  src.setPixel(0, 0, c.src);
  LICE_Blit(&dest, &src, 0, 0, 0, 0, 1, 1, LICE_BlitMode::AlphaOver);
  EXPECT_EQ(dest.getPixel(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pixels, Blend, ::testing::ValuesIn(kBlendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blit, CopyReplacesPixelsAlphaIncluded) {
  LICE_IBitmap dest, src;
  ASSERT_TRUE(dest.resize(2, 1));
  ASSERT_TRUE(src.resize(2, 1));
  dest.setPixel(0, 0, LICE_RGBA(9, 9, 9, 255));
  dest.setPixel(1, 0, LICE_RGBA(9, 9, 9, 255));
  src.setPixel(0, 0, LICE_RGBA(1, 2, 3, 0));
  src.setPixel(1, 0, LICE_RGBA(4, 5, 6, 77));
  LICE_Blit(&dest, &src, 0, 0, 0, 0, 2, 1, LICE_BlitMode::Copy);
  EXPECT_EQ(dest.getPixel(0, 0), LICE_RGBA(1, 2, 3, 0));
  EXPECT_EQ(dest.getPixel(1, 0), LICE_RGBA(4, 5, 6, 77));
}

TEST(Blit, ClipsToBothBitmaps) {
  // A 3x3 source with distinct pixels, drawn at (-1, 2) into a 4x4 destination:
  // only source columns 1..2 and row 0..1 land, at destination (0..1, 2..3).
  LICE_IBitmap dest, src;
  ASSERT_TRUE(dest.resize(4, 4));
  ASSERT_TRUE(src.resize(3, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src.setPixel(x, y, LICE_RGBA(unsigned(10 * x + y), 0, 0, 255));
  LICE_Blit(&dest, &src, -1, 2, 0, 0, 3, 3, LICE_BlitMode::Copy);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool landed = x <= 1 && y >= 2;
      const LICE_pixel want = landed ? src.getPixel(x + 1, y - 2) : 0;
      EXPECT_EQ(dest.getPixel(x, y), want) << x << "," << y;
    }
  // A source rectangle reaching past the source is cut at its edge.
  LICE_IBitmap dest2;
  ASSERT_TRUE(dest2.resize(4, 4));
  LICE_Blit(&dest2, &src, 0, 0, 2, 2, 5, 5, LICE_BlitMode::Copy);
  EXPECT_EQ(dest2.getPixel(0, 0), src.getPixel(2, 2));
  EXPECT_EQ(dest2.getPixel(1, 0), 0u);
  EXPECT_EQ(dest2.getPixel(0, 1), 0u);
}

TEST(Bitmap, RefusesBadSizesAndKeepsItsContents) {
  LICE_IBitmap bmp;
  ASSERT_TRUE(bmp.resize(2, 2));
  bmp.setPixel(1, 1, 42);
  EXPECT_FALSE(bmp.resize(-1, 4));
  EXPECT_FALSE(bmp.resize(4, LICE_IBitmap::kMaxDimension + 1));
  EXPECT_EQ(bmp.getWidth(), 2);
  EXPECT_EQ(bmp.getPixel(1, 1), 42u);
  EXPECT_EQ(bmp.getPixel(2, 1), 0u);  // outside reads as 0
  ASSERT_TRUE(bmp.resize(0, 5));
  EXPECT_EQ(bmp.getWidth(), 0);
  EXPECT_EQ(bmp.getHeight(), 0);
}

}  // namespace
