#pragma once
// PNG files to and from 32-bit bitmaps, through libpng.

#include <cstdio>
#include <memory>

#include "platform/lice/LICE_IBitmap.h"

// Decodes the PNG file at `filename` into a new bitmap with 8 bits per channel
// and straight alpha. Palette, gray and gray+alpha images and tRNS
// transparency are expanded to red, green, blue and alpha; 16-bit channels are
// reduced to their high byte; interlaced files are read whole. A missing file,
// a file that is not a PNG, a damaged or truncated file, an image larger than
// LICE_IBitmap::kMaxDimension either way and a lack of memory all give null.
// So does a file too small to hold the image it declares (its packed pixels
// more than 1032 times, zlib's utmost ratio, the file's size), before any
// memory is taken for the bitmap, and a source that is not a regular file,
// whose size cannot bound it.
std::unique_ptr<LICE_IBitmap> LICE_LoadPNG(const char* filename) noexcept;

// Writes the bitmap as an 8-bit RGBA PNG file. Returns false (and leaves no
// partial file) when the bitmap is empty or the file cannot be written.
bool LICE_WritePNG(const char* filename, const LICE_IBitmap& bmp) noexcept;

// Writes the bitmap as an 8-bit RGBA PNG to an open stream and flushes it; the
// stream stays open. Returns false when the bitmap is empty or a write fails.
bool LICE_WritePNGToStream(std::FILE* fp, const LICE_IBitmap& bmp) noexcept;

// Number of files LICE_LoadPNG has opened in this process so far.
long LICE_PNGFilesOpened() noexcept;
