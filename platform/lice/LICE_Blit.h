#pragma once
// Copying a rectangle of one bitmap onto another.

#include "platform/lice/LICE_IBitmap.h"

enum class LICE_BlitMode {
  Copy,       // every source pixel, alpha included, replaces the destination pixel
  AlphaOver,  // the source drawn through its own alpha at full weight (LICE_BlendPixel)
};

// One source pixel s over the destination pixel d, with a the alpha of s:
//   a == 0:   d unchanged
//   a == 255: s replaces all four bytes
//   else:     each colour byte  s + ((d - s) * (255 - a)) / 256   (int, truncating toward zero)
//             alpha byte        min(255, alpha(d) + a)
constexpr LICE_pixel LICE_BlendPixel(LICE_pixel d, LICE_pixel s) {
  const int a = int(LICE_GETA(s));
  if (a == 0) return d;
  if (a == 255) return s;
  const int inv = 255 - a;
  const int r = int(LICE_GETR(s)) + ((int(LICE_GETR(d)) - int(LICE_GETR(s))) * inv) / 256;
  const int g = int(LICE_GETG(s)) + ((int(LICE_GETG(d)) - int(LICE_GETG(s))) * inv) / 256;
  const int b = int(LICE_GETB(s)) + ((int(LICE_GETB(d)) - int(LICE_GETB(s))) * inv) / 256;
  const int da = int(LICE_GETA(d)) + a;
  return LICE_RGBA(unsigned(r), unsigned(g), unsigned(b), unsigned(da < 255 ? da : 255));
}

// Copies the w by h pixels of src at (srcx, srcy) to dest at (dstx, dsty),
// clipped to both bitmaps; a part outside either is left out.
void LICE_Blit(LICE_IBitmap* dest, const LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int w,
               int h, LICE_BlitMode mode) noexcept;
