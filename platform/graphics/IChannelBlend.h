#pragma once
// How a control's bitmap is put on the editor's surface. Bitmaps are always
// drawn at full weight.

struct IChannelBlend {
  enum EBlendMethod {
    kBlendNone = 0,  // through the bitmap's own alpha (LICE_BlendPixel)
    kBlendClobber,   // plain copy: every pixel, alpha included, replaces the surface's
  };
  EBlendMethod mMethod = kBlendNone;  // the method

  constexpr IChannelBlend() = default;
  constexpr explicit IChannelBlend(EBlendMethod method) : mMethod(method) {}
};
