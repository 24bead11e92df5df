// Decoding PNG files of every colour type into 32-bit bitmaps, and refusing
// files that are missing, not PNGs or damaged.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/lice/LICE_PNG.h"
#include "tests/editor/TestFiles.h"
#include "tests/support/CountingAllocation.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/SpecialFiles.h"

namespace {

// One decoding case: the image WriteTestPng writes, and the pixels LICE_LoadPNG must give, indexed
// y * width + x.
struct DecodeCase {
  const char* name;
  PngSpec spec;
  std::vector<LICE_pixel> expected;  // row by row
};
// Lets gtest name a failing case instead of printing the struct's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }


// Two by two images (some one row high) covering every conversion.
std::vector<DecodeCase> DecodeCases() {
  // Each block fills a fresh PngSpec, so unset fields keep their defaults of 8 bits, no
  // interlacing, no palette and no tRNS.
  std::vector<DecodeCase> cases;
  {
    PngSpec s;  // RGBA 8-bit as it stands
    s.width = 2; s.height = 1; s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    s.samples = {10, 20, 30, 40, 250, 240, 230, 255};
    cases.push_back({"Rgba8", s, {LICE_RGBA(10, 20, 30, 40), LICE_RGBA(250, 240, 230, 255)}});
  }
  {
    PngSpec s;  // RGB gets an opaque alpha
    s.width = 2; s.height = 1; s.colorType = PNG_COLOR_TYPE_RGB;
    s.samples = {1, 2, 3, 4, 5, 6};
    cases.push_back({"Rgb8", s, {LICE_RGBA(1, 2, 3, 255), LICE_RGBA(4, 5, 6, 255)}});
  }
  {
    // Indices 0 and 1 take alpha 0 and 128 from the tRNS list, and index 2 has no entry there and
    // comes out at 255. The palette is read in threes: entry 0 red, 1 green, 2 blue.
    PngSpec s;  // 2-bit palette with partial tRNS: entries past the tRNS list are opaque
    s.width = 3; s.height = 1; s.colorType = PNG_COLOR_TYPE_PALETTE; s.bitDepth = 2;
    s.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    s.trnsAlpha = {0, 128};
    s.samples = {0, 1, 2};
    cases.push_back({"Palette2WithTrns", s,
                     {LICE_RGBA(255, 0, 0, 0), LICE_RGBA(0, 255, 0, 128), LICE_RGBA(0, 0, 255, 255)}});
  }
  {
    PngSpec s;  // 8-bit palette without transparency
    s.width = 2; s.height = 1; s.colorType = PNG_COLOR_TYPE_PALETTE; s.bitDepth = 8;
    s.palette = {9, 8, 7, 6, 5, 4};
    // Index 1 picks the second triple (6, 5, 4) and index 0 the first, so swapped indices would
    // show.
    s.samples = {1, 0};
    cases.push_back({"Palette8", s, {LICE_RGBA(6, 5, 4, 255), LICE_RGBA(9, 8, 7, 255)}});
  }
  {
    PngSpec s;  // 1-bit gray expands to 0 and 255
    s.width = 2; s.height = 1; s.colorType = PNG_COLOR_TYPE_GRAY; s.bitDepth = 1;
    s.samples = {1, 0};
    cases.push_back({"Gray1", s, {LICE_RGBA(255, 255, 255, 255), LICE_RGBA(0, 0, 0, 255)}});
  }
  {
    // Scaling 4 bits to 8 repeats the nibble: 7 * 17 = 119 = 0x77.
    PngSpec s;  // 4-bit gray: 0x7 becomes 0x77
    s.width = 1; s.height = 1; s.colorType = PNG_COLOR_TYPE_GRAY; s.bitDepth = 4;
    s.samples = {7};
    cases.push_back({"Gray4", s, {LICE_RGBA(0x77, 0x77, 0x77, 255)}});
  }
  {
    PngSpec s;  // 8-bit gray with a tRNS key: the key turns transparent
    s.width = 2; s.height = 1; s.colorType = PNG_COLOR_TYPE_GRAY;
    // A single key value is a gray level: sample 50 matches it and turns transparent, 51 does not.
    s.trnsColor = {50};
    s.samples = {50, 51};
    cases.push_back({"Gray8WithTrnsKey", s, {LICE_RGBA(50, 50, 50, 0), LICE_RGBA(51, 51, 51, 255)}});
  }
  {
    PngSpec s;  // gray + alpha
    s.width = 1; s.height = 1; s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    s.samples = {200, 17};
    cases.push_back({"GrayAlpha8", s, {LICE_RGBA(200, 200, 200, 17)}});
  }
  {
    PngSpec s;  // RGB with a tRNS colour key
    s.width = 2; s.height = 1; s.colorType = PNG_COLOR_TYPE_RGB;
    s.trnsColor = {1, 2, 3};
    s.samples = {1, 2, 3, 1, 2, 4};
    cases.push_back({"Rgb8WithTrnsKey", s, {LICE_RGBA(1, 2, 3, 0), LICE_RGBA(1, 2, 4, 255)}});
  }
  {
    // Only the high byte survives, with no rounding: 0xff80 gives 0xff and 0x80ff gives 0x80, not
    // 0x81.
    PngSpec s;  // 16-bit channels keep their high byte
    s.width = 1; s.height = 1; s.colorType = PNG_COLOR_TYPE_RGB_ALPHA; s.bitDepth = 16;
    s.samples = {0x12ff, 0x3400, 0xff80, 0x80ff};
    cases.push_back({"Rgba16", s, {LICE_RGBA(0x12, 0x34, 0xff, 0x80)}});
  }
  {
    PngSpec s;  // 16-bit gray
    s.width = 1; s.height = 1; s.colorType = PNG_COLOR_TYPE_GRAY; s.bitDepth = 16;
    s.samples = {0xabcd};
    cases.push_back({"Gray16", s, {LICE_RGBA(0xab, 0xab, 0xab, 255)}});
  }
  {
    PngSpec s;  // Adam7 interlacing, 9 by 9 so that every pass holds pixels
    s.width = 9; s.height = 9; s.colorType = PNG_COLOR_TYPE_RGB_ALPHA; s.interlaced = true;
    std::vector<LICE_pixel> want;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        // Every value stays below 256 (r at most 160, a at least 239), so the 16-bit samples equal
        // the 8-bit channels expected.
        const std::uint16_t r = std::uint16_t(x * 20), g = std::uint16_t(y * 20), b = std::uint16_t(x + y),
                            a = std::uint16_t(255 - x - y);
        s.samples.insert(s.samples.end(), {r, g, b, a});
        want.push_back(LICE_RGBA(r, g, b, a));
      }
    cases.push_back({"Rgba8Interlaced", s, want});
  }
  return cases;
}

class PngDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecode, ExpandsToEightBitRgbaWithStraightAlpha) {
  const DecodeCase& c = GetParam();
  TempDir dir;
  const std::string path = (dir / "image.png").string();
  ASSERT_TRUE(WriteTestPng(path, c.spec));

  auto bmp = LICE_LoadPNG(path.c_str());
  ASSERT_NE(bmp, nullptr);
  // Size is asserted first so the loop never reads expected past its end when the shape differs.
  ASSERT_EQ(bmp->getWidth(), c.spec.width);
  ASSERT_EQ(bmp->getHeight(), c.spec.height);
  for (int y = 0; y < c.spec.height; ++y)
    for (int x = 0; x < c.spec.width; ++x)
      EXPECT_EQ(bmp->getPixel(x, y), c.expected[std::size_t(y) * c.spec.width + x])
          << "pixel " << x << "," << y;
}

// The lambda turns each case's name into the test's suffix, e.g.
// ColourTypes/PngDecode.ExpandsToEightBitRgbaWithStraightAlpha/Rgba8.
INSTANTIATE_TEST_SUITE_P(ColourTypes, PngDecode, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A valid 4 by 4 RGBA file to damage.
std::vector<std::uint8_t> ValidPngBytes(const TempDir& dir) {
  PngSpec s;
  s.width = 4; s.height = 4; s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int i = 0; i < 16; ++i) s.samples.insert(s.samples.end(), {std::uint16_t(i * 16), 7, 8, 255});
  const std::string path = (dir / "valid.png").string();
  // An empty result makes the caller's size assertion fail before any damage is attempted.
  if (!WriteTestPng(path, s)) return {};
  const std::string bytes = ReadWholeFile(path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

struct BadFileCase {
  const char* name;
  // Makes the file's bytes from a valid PNG's; an empty optional-like flag
  // writes no file at all.
  std::vector<std::uint8_t> (*make)(std::vector<std::uint8_t> valid);
  // False only for Missing: the path is then never written and the loader finds no file.
  bool writeFile;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }


// Byte offsets in the valid file: signature 0..7, IHDR length 8..11, type 12..15, width 16..19,
// height 20..23, depth, colour, compression, filter and interlace at 24..28, IHDR CRC at 29..32.
// CorruptHeaderCrc changes byte 16 without fixing the CRC. The data cases cut or change bytes near
// the end, ahead of the closing IEND chunk.
const BadFileCase kBadFiles[] = {
    {"Missing", [](std::vector<std::uint8_t> v) { return v; }, false},
    {"Empty", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }, true},
    {"NotAPng", [](std::vector<std::uint8_t>) {
       // sizeof includes the terminating zero; the first byte already differs from the PNG
       // signature's 0x89.
       const char text[] = "GIF89a this is no PNG file at all";
       return std::vector<std::uint8_t>(text, text + sizeof text);
     }, true},
    {"SignatureOnly", [](std::vector<std::uint8_t> v) { v.resize(8); return v; }, true},
    {"TruncatedInHeader", [](std::vector<std::uint8_t> v) { v.resize(20); return v; }, true},
    {"TruncatedInData", [](std::vector<std::uint8_t> v) { v.resize(v.size() - 20); return v; }, true},
    {"CorruptHeaderCrc", [](std::vector<std::uint8_t> v) { v[16] ^= 0x01; return v; }, true},  // width byte
    {"CorruptImageData", [](std::vector<std::uint8_t> v) { v[v.size() - 20] ^= 0xff; return v; }, true},
    {"HugeDimensions", [](std::vector<std::uint8_t> v) {
       // IHDR width 0x00100000 with a matching CRC.
       v[16] = 0x00; v[17] = 0x10; v[18] = 0x00; v[19] = 0x00;
       // crc32(0, nullptr, 0) gives zlib's starting value. The 17 bytes from offset 12 are the
       // type IHDR and its 13 data bytes, so the header passes its check and only the width of
       // 0x00100000 (1048576) is at fault.
       const unsigned long crc = crc32(crc32(0, nullptr, 0), v.data() + 12, 17);
       // The CRC is stored big-endian right after the data, which ends at offset 28.
       v[29] = std::uint8_t(crc >> 24); v[30] = std::uint8_t(crc >> 16);
       v[31] = std::uint8_t(crc >> 8); v[32] = std::uint8_t(crc);
       return v;
     }, true},
};

class PngBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(PngBadFile, GivesNoBitmap) {
  TempDir dir;
  const auto valid = ValidPngBytes(dir);
  // Over 40 bytes guarantees that every offset the cases touch exists: up to 32, and size - 20.
  ASSERT_GT(valid.size(), 40u);
  const std::string path = (dir / "bad.png").string();
  // For Missing nothing is written, so the path names no file.
  if (GetParam().writeFile) WriteBytes(path, GetParam().make(valid));
  EXPECT_EQ(LICE_LoadPNG(path.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, PngBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A PNG file put together chunk by chunk: the signature, IHDR, one IDAT
// holding `idat` and IEND.
std::vector<std::uint8_t> HandMadePng(std::uint32_t w, std::uint32_t h, int depth, int colorType, bool interlaced,
                                      const std::vector<std::uint8_t>& idat) {
  // The 8-byte PNG signature; each chunk after it is length, type, data, CRC.
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // PNG integers are big-endian: 16384 goes out as 00 00 40 00.
  auto put32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    put32(std::uint32_t(data.size()));
    // The CRC covers the type and data but not the length, so it starts after the length is
    // written.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
  };
  std::vector<std::uint8_t> ihdr;
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(std::uint8_t(v >> shift));
  // Bit depth, colour type, compression 0, filter 0 and interlace method (1 for Adam7) complete
  // the 13-byte IHDR data.
  ihdr.insert(ihdr.end(), {std::uint8_t(depth), std::uint8_t(colorType), 0, 0, std::uint8_t(interlaced ? 1 : 0)});
  chunk("IHDR", ihdr);
  chunk("IDAT", idat);
  chunk("IEND", {});
  return out;
}

// zlib's compression of n zero bytes.
std::vector<std::uint8_t> CompressedZeros(std::size_t n) {
  const std::vector<std::uint8_t> zeros(n, 0);
  // compressBound is the largest output zlib may need; the buffer is cut to the real size after
  // compress2.
  std::vector<std::uint8_t> out(compressBound(uLong(n)));
  uLongf size = uLongf(out.size());
  // An empty result marks failure, which the test asserts against.
  if (compress2(out.data(), &size, zeros.data(), uLong(n), 9) != Z_OK) return {};
  out.resize(size);
  return out;
}

struct DeclaredCase {
  const char* name;
  std::uint32_t width, height;
  int depth, colorType;
  bool interlaced;
  std::size_t rowBytes;  // one filtered row of the declared image, sent as the image data
};
void PrintTo(const DeclaredCase& c, std::ostream* os) { *os << c.name; }

class PngDeclaredSize : public ::testing::TestWithParam<DeclaredCase> {};

// Every such file declares a bitmap of 16384 by 16384 pixels, 1 GiB, but its
// data could not fill a hundredth of it (the Rgba8 file is 142 bytes).
TEST_P(PngDeclaredSize, SmallFileDeclaringAHugeImageIsRefusedWithoutAllocatingIt) {
  const DeclaredCase& c = GetParam();
  TempDir dir;
  const std::string path = (dir / "huge.png").string();
  // Only one row of zeros is sent, far less than the declared image needs, so the loader must
  // refuse before allocating the whole bitmap.
  const auto idat = CompressedZeros(c.rowBytes);
  ASSERT_FALSE(idat.empty());
  const auto bytes = HandMadePng(c.width, c.height, c.depth, c.colorType, c.interlaced, idat);
  ASSERT_LT(bytes.size(), 200u);
  WriteBytes(path, bytes);

  // Reset just before the load so the bound below measures only what LICE_LoadPNG allocates.
  counting_allocation::gLargest = 0;
  EXPECT_EQ(LICE_LoadPNG(path.c_str()), nullptr);
  // No single allocation may reach 1 MiB (1 << 20), against the 1 GiB (16384 * 16384 * 4) the
  // header asks for.
  EXPECT_LT(counting_allocation::gLargest.load(), std::size_t(1) << 20);
}

// rowBytes is a filter byte plus one row: 1 + 16384 * 4 = 65537 for Rgba8. The interlaced case
// uses the first Adam7 pass, 16384 / 8 = 2048 pixels wide. Gray1 packs eight pixels a byte, and
// Rgb16 takes 6 bytes a pixel.
INSTANTIATE_TEST_SUITE_P(
    Files, PngDeclaredSize,
    ::testing::Values(DeclaredCase{"Rgba8", 16384, 16384, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, 1 + 16384 * 4},
                      DeclaredCase{"Rgba8Interlaced", 16384, 16384, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, 1 + 2048 * 4},
                      DeclaredCase{"Gray1", 16384, 16384, 1, PNG_COLOR_TYPE_GRAY, false, 1 + 16384 / 8},
                      DeclaredCase{"Rgb16", 16384, 16384, 16, PNG_COLOR_TYPE_RGB, false, 1 + 16384 * 6}),
    [](const auto& info) { return std::string(info.param.name); });

// An image of zeros, by its dimensions and format only: the test fills in the
// samples, so the rows hold no pixel data while the tests register.
struct ZeroImageCase {
  const char* name;
  int width, height;
  int depth, colorType;
  bool interlaced;
  LICE_pixel pixel;  // what every pixel becomes
};
void PrintTo(const ZeroImageCase& c, std::ostream* os) { *os << c.name; }

// The image of the case, every sample zero.
PngSpec ZeroImage(const ZeroImageCase& c) {
  PngSpec s;
  s.width = c.width;
  s.height = c.height;
  s.bitDepth = c.depth;
  s.colorType = c.colorType;
  s.interlaced = c.interlaced;
  // RGBA has four samples a pixel, RGB three, and any other type one; the cases pair this with
  // gray and palette only.
  const int channels = c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : c.colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  // size_t products keep the count out of int range: 1024 * 1024 * 4 is about 4.2 million samples.
  s.samples.assign(std::size_t(c.width) * std::size_t(c.height) * std::size_t(channels), 0);
  // One entry is enough: every zero index picks (12, 34, 56), opaque since no tRNS is set.
  if (c.colorType == PNG_COLOR_TYPE_PALETTE) s.palette = {12, 34, 56};
  return s;
}

class PngAtTheCompressionLimit : public ::testing::TestWithParam<ZeroImageCase> {};

// Images of zeros compress close to deflate's limit of 1032 to 1 (the
// 4 MiB ones to between 1010 and 1015 to 1): a bound tighter than about
// 1015 to 1 refuses them.
TEST_P(PngAtTheCompressionLimit, StillLoads) {
  const ZeroImageCase& c = GetParam();
  TempDir dir;
  const std::string path = (dir / "zeros.png").string();
  ASSERT_TRUE(WriteTestPng(path, ZeroImage(c)));
  auto bmp = LICE_LoadPNG(path.c_str());
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->getWidth(), c.width);
  EXPECT_EQ(bmp->getHeight(), c.height);
  // The last pixel is checked so a decode that stopped early still fails.
  EXPECT_EQ(bmp->getPixel(c.width - 1, c.height - 1), c.pixel);
}

// Raw sizes: Rgba8 is 4 MiB, Rgb16 at 6 bytes a pixel is 3 MiB, and Gray1 and Palette1 at one bit
// are 512 KiB. Only RGBA carries alpha; the others decode opaque.
INSTANTIATE_TEST_SUITE_P(
    Images, PngAtTheCompressionLimit,
    ::testing::Values(
        ZeroImageCase{"Rgba8", 1024, 1024, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, LICE_RGBA(0, 0, 0, 0)},
        ZeroImageCase{"Rgba8Interlaced", 1024, 1024, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, LICE_RGBA(0, 0, 0, 0)},
        ZeroImageCase{"Rgb16", 512, 1024, 16, PNG_COLOR_TYPE_RGB, false, LICE_RGBA(0, 0, 0, 255)},
        ZeroImageCase{"Gray1", 4096, 1024, 1, PNG_COLOR_TYPE_GRAY, false, LICE_RGBA(0, 0, 0, 255)},
        ZeroImageCase{"Palette1", 4096, 1024, 1, PNG_COLOR_TYPE_PALETTE, false, LICE_RGBA(12, 34, 56, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngDecode, NullOrEmptyPathGivesNoBitmap) {
  EXPECT_EQ(LICE_LoadPNG(nullptr), nullptr);
  EXPECT_EQ(LICE_LoadPNG(""), nullptr);
}

TEST(PngWrite, WrittenBitmapReadsBackUnchanged) {
  TempDir dir;
  LICE_IBitmap bmp;
  ASSERT_TRUE(bmp.resize(3, 2));
  // Alphas 0, 4, 7 and 128 under nonzero colours check that the round trip keeps straight alpha
  // and does not premultiply.
  const LICE_pixel px[6] = {LICE_RGBA(1, 2, 3, 4), LICE_RGBA(255, 0, 0, 255), LICE_RGBA(0, 0, 0, 0),
                            LICE_RGBA(9, 99, 199, 128), LICE_RGBA(7, 7, 7, 7), LICE_RGBA(255, 255, 255, 255)};
  // i % 3 and i / 3 walk the 3 by 2 bitmap row by row.
  for (int i = 0; i < 6; ++i) bmp.setPixel(i % 3, i / 3, px[i]);
  const std::string path = (dir / "out.png").string();
  ASSERT_TRUE(LICE_WritePNG(path.c_str(), bmp));
  auto back = LICE_LoadPNG(path.c_str());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->getWidth(), 3);
  ASSERT_EQ(back->getHeight(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back->getPixel(i % 3, i / 3), px[i]) << i;
}

TEST(PngWrite, StreamTakesTheImageAndStaysOpen) {
  TempDir dir;
  LICE_IBitmap bmp;
  ASSERT_TRUE(bmp.resize(2, 3));
  for (int i = 0; i < 6; ++i) bmp.setPixel(i % 2, i / 2, LICE_RGBA(10 * i, 255 - i, 3 * i, 200 + i));
  const std::string path = (dir / "stream.png").string();
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  EXPECT_TRUE(LICE_WritePNGToStream(fp, bmp));
  // The extra byte is written only if LICE_WritePNGToStream left the stream open.
  EXPECT_EQ(std::fputc('x', fp), 'x');  // still open: a byte after the image
  EXPECT_EQ(std::fclose(fp), 0);
  std::string bytes = ReadWholeFile(path);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), 'x');
  // The trailing byte is dropped before decoding so the loader reads exactly the writer's output.
  bytes.pop_back();
  std::ofstream(path, std::ios::binary) << bytes;
  auto back = LICE_LoadPNG(path.c_str());
  ASSERT_NE(back, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back->getPixel(i % 2, i / 2), bmp.getPixel(i % 2, i / 2)) << i;
}

TEST(PngWrite, StreamThatCannotTakeTheImageFails) {
  TempDir dir;
  std::string why;
  const std::filesystem::path full = SafeDevice(dir, kFullDevice, &why);
  // With no usable device path the test is skipped, reporting the reason SafeDevice gave.
  if (full.empty()) GTEST_SKIP() << why;
  LICE_IBitmap bmp;
  ASSERT_TRUE(bmp.resize(4, 4));
  std::FILE* fp = std::fopen(full.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  // Writes to this stream fail, and the writer must report that as false.
  EXPECT_FALSE(LICE_WritePNGToStream(fp, bmp));
  std::fclose(fp);
  EXPECT_FALSE(LICE_WritePNGToStream(nullptr, bmp));
}

TEST(PngWrite, UnwritablePathFailsAndEmptyBitmapIsRefused) {
  TempDir dir;
  LICE_IBitmap bmp;
  // A default LICE_IBitmap has no pixels and is refused.
  EXPECT_FALSE(LICE_WritePNG((dir / "empty.png").string().c_str(), bmp));
  ASSERT_TRUE(bmp.resize(1, 1));
  // The subfolder no/such does not exist in the scratch folder, so the file cannot be opened.
  EXPECT_FALSE(LICE_WritePNG((dir / "no/such/folder.png").string().c_str(), bmp));
}

}  // namespace
