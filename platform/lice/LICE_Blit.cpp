/*
 * Copies or alpha-blends a rectangle of pixels from one bitmap onto another. The rectangle is
 * first clipped to both bitmaps, and then each row is located by its row span and either moved
 * whole or blended pixel by pixel.
 */
#include "platform/lice/LICE_Blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void LICE_Blit(LICE_IBitmap* dest, const LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int w,
               int h, LICE_BlitMode mode) noexcept {
  if (!dest || !src || w <= 0 || h <= 0) return;
  // Clip the source rectangle to the source, moving the destination along.
  if (srcx < 0) { dstx -= srcx; w += srcx; srcx = 0; }
  // A negative origin shrinks the size by the same amount. For example, srcx -3 with w 10 gives
  // srcx 0, w 7 and dstx moved 3 to the right.
  if (srcy < 0) { dsty -= srcy; h += srcy; srcy = 0; }
  // Clip against the destination, moving the source along.
  if (dstx < 0) { srcx -= dstx; w += dstx; dstx = 0; }
  if (dsty < 0) { srcy -= dsty; h += dsty; dsty = 0; }
  // Clips the far edges. For example, source width 100, srcx 95 and w 10 give w 5.
  w = std::min({w, src->getWidth() - srcx, dest->getWidth() - dstx});
  h = std::min({h, src->getHeight() - srcy, dest->getHeight() - dsty});
  if (w <= 0 || h <= 0) return;

  for (int y = 0; y < h; ++y) {
    const LICE_pixel* s = src->getBits() + std::size_t(srcy + y) * std::size_t(src->getRowSpan()) + srcx;
    LICE_pixel* d = dest->getBits() + std::size_t(dsty + y) * std::size_t(dest->getRowSpan()) + dstx;
    if (mode == LICE_BlitMode::Copy) {
      // memmove is used rather than memcpy so that a row copied within the same bitmap may overlap
      // itself.
      std::memmove(d, s, std::size_t(w) * sizeof(LICE_pixel));
    } else {
      for (int x = 0; x < w; ++x) d[x] = LICE_BlendPixel(d[x], s[x]);
    }
  }
}
