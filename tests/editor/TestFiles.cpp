/*
 * Turns a PngSpec into a PNG file through libpng, and writes raw byte buffers to files.
 * WriteTestPng checks the sample count, lays the samples out in row buffers, gathers the palette
 * triples, opens the file and libpng's write and info structures, and hands them to WriteRows.
 * WriteRows writes the header, palette, tRNS, image and end. WriteTestPng then frees the libpng
 * structures and closes the file whatever the outcome. Any libpng error that jumps back into
 * WriteRows becomes a false result.
 */
#include "tests/editor/TestFiles.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <png.h>

namespace {

struct PngWriter {
  FILE* fp = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

// Holds no object with a destructor: libpng errors leave through longjmp.
bool WriteRows(PngWriter& w, const PngSpec& spec, png_bytep* rows, png_color* plte, int nPlte) {
  // libpng reports errors by longjmp to this point, so a failed write returns false here and
  // WriteTestPng still frees the structures and closes the file.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.fp);
  png_set_IHDR(w.png, w.info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (nPlte > 0) png_set_PLTE(w.png, w.info, plte, nPlte);
  if (!spec.trnsAlpha.empty())
    png_set_tRNS(w.png, w.info, spec.trnsAlpha.data(), int(spec.trnsAlpha.size()), nullptr);
  if (!spec.trnsColor.empty()) {
    png_color_16 key{};
    if (spec.trnsColor.size() == 1) {
      key.gray = spec.trnsColor[0];
    } else {
      key.red = spec.trnsColor[0];
      key.green = spec.trnsColor[1];
      key.blue = spec.trnsColor[2];
    }
    png_set_tRNS(w.png, w.info, nullptr, 0, &key);
  }
  png_write_info(w.png, w.info);
  // Rows hold one byte per sample even at 1, 2 or 4 bits, and packing makes libpng squeeze them,
  // e.g. eight 1-bit samples into one byte.
  if (spec.bitDepth < 8) png_set_packing(w.png);
  // Without this, png_write_image would not split full rows into the seven Adam7 passes.
  if (spec.interlaced) png_set_interlace_handling(w.png);
  png_write_image(w.png, rows);
  png_write_end(w.png, nullptr);
  return true;
}

int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

}  // namespace

bool WriteTestPng(const std::string& path, const PngSpec& spec) {
  const int ch = Channels(spec.colorType);
  const int bytesPerSample = spec.bitDepth == 16 ? 2 : 1;
  const std::size_t rowBytes = std::size_t(spec.width) * ch * bytesPerSample;
  // The sample count must match width * height * channels, e.g. 6 for a 2 by 1 RGB image, or
  // nothing is written.
  if (spec.samples.size() != std::size_t(spec.width) * spec.height * ch) return false;
  // One byte per sample below 8 bits (png_set_packing packs them); 16-bit
  // samples are written most significant byte first.
  std::vector<png_byte> data(rowBytes * spec.height);
  std::vector<png_bytep> rows(spec.height);
  for (int y = 0; y < spec.height; ++y) {
    rows[y] = data.data() + rowBytes * y;
    for (int i = 0; i < spec.width * ch; ++i) {
      const std::uint16_t v = spec.samples[std::size_t(y) * spec.width * ch + i];
      if (bytesPerSample == 2) {
        // A 16-bit sample such as 0x12ff goes out as 0x12 then 0xff.
        rows[y][2 * i] = png_byte(v >> 8);
        rows[y][2 * i + 1] = png_byte(v & 0xff);
      } else {
        rows[y][i] = png_byte(v);
      }
    }
  }
  std::vector<png_color> plte;
  // Palette bytes are taken in threes; one or two bytes left over make no entry.
  for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3)
    plte.push_back(png_color{spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  PngWriter w;
  w.fp = std::fopen(path.c_str(), "wb");
  if (!w.fp) return false;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  w.info = png_create_info_struct(w.png);
  const bool ok = WriteRows(w, spec, rows.data(), plte.data(), int(plte.size()));
  png_destroy_write_struct(&w.png, &w.info);
  std::fclose(w.fp);
  return ok;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
