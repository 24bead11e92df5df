/*
 * Manages the pixel store of a bitmap. resize replaces the buffer with zeroed pixels or empties
 * it, and the pixel accessors check coordinates against the current width and height.
 */
#include "platform/lice/LICE_IBitmap.h"

#include <cstddef>
#include <new>

bool LICE_IBitmap::resize(int w, int h) noexcept {
  if (w < 0 || h < 0 || w > kMaxDimension || h > kMaxDimension) return false;
  if (w == 0 || h == 0) {
    m_bits.reset();
    m_width = m_height = 0;
    return true;
  }
  const std::size_t n = std::size_t(w) * std::size_t(h);
  // The () value-initializes every pixel to 0, and nothrow turns a failed allocation into null so
  // that the old buffer stays.
  LICE_pixel* bits = new (std::nothrow) LICE_pixel[n]();
  if (!bits) return false;
  m_bits.reset(bits);
  m_width = w;
  m_height = h;
  return true;
}

LICE_pixel LICE_IBitmap::getPixel(int x, int y) const noexcept {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return m_bits[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
}

void LICE_IBitmap::setPixel(int x, int y, LICE_pixel p) noexcept {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  m_bits[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] = p;
}
