#pragma once
// A 32-bit bitmap in memory. Each pixel is one LICE_pixel holding four bytes,
// blue, green, red and alpha, with straight (not premultiplied) alpha.

#include <cstdint>
#include <memory>

using LICE_pixel = std::uint32_t;  // 0xAARRGGBB

constexpr LICE_pixel LICE_RGBA(unsigned r, unsigned g, unsigned b, unsigned a) {
  return (LICE_pixel(a & 0xff) << 24) | (LICE_pixel(r & 0xff) << 16) | (LICE_pixel(g & 0xff) << 8) |
         LICE_pixel(b & 0xff);
}
constexpr unsigned LICE_GETB(LICE_pixel p) { return p & 0xff; }
constexpr unsigned LICE_GETG(LICE_pixel p) { return (p >> 8) & 0xff; }
constexpr unsigned LICE_GETR(LICE_pixel p) { return (p >> 16) & 0xff; }
constexpr unsigned LICE_GETA(LICE_pixel p) { return (p >> 24) & 0xff; }

class LICE_IBitmap {
public:
  // Largest width or height a bitmap may take.
  static constexpr int kMaxDimension = 16384;

  LICE_IBitmap() noexcept = default;
  LICE_IBitmap(const LICE_IBitmap&) = delete;
  LICE_IBitmap& operator=(const LICE_IBitmap&) = delete;

  // Makes the bitmap w by h pixels, every pixel 0. A size of 0 in either
  // direction empties it. Returns false, leaving the bitmap as it was, for a
  // negative or oversized request or when no memory is had.
  bool resize(int w, int h) noexcept;

  int getWidth() const noexcept { return m_width; }
  int getHeight() const noexcept { return m_height; }
  int getRowSpan() const noexcept { return m_width; }  // pixels from one row to the next
  LICE_pixel* getBits() noexcept { return m_bits.get(); }
  const LICE_pixel* getBits() const noexcept { return m_bits.get(); }

  // The pixel at (x, y), y counted from the top; 0 outside the bitmap.
  LICE_pixel getPixel(int x, int y) const noexcept;
  void setPixel(int x, int y, LICE_pixel p) noexcept;

private:
  std::unique_ptr<LICE_pixel[]> m_bits;  // m_height rows of m_width pixels, top row first
  int m_width = 0;                       // pixels per row
  int m_height = 0;                      // rows
};
