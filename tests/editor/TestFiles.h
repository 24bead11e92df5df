#pragma once
// Scratch folders and hand-made PNG files for the editor tests.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

// One PNG image as libpng writes it: samples per pixel as the colour type
// wants them (palette index; gray; gray, alpha; R, G, B; R, G, B, A), row by
// row, each sample below 2^bitDepth.
struct PngSpec {
  int width = 1;
  int height = 1;
  int colorType = 0;          // PNG_COLOR_TYPE_*
  int bitDepth = 8;           // 1, 2, 4, 8 or 16
  bool interlaced = false;    // Adam7
  std::vector<std::uint16_t> samples;
  std::vector<std::uint8_t> palette;  // R, G, B per entry (palette images)
  std::vector<std::uint8_t> trnsAlpha;   // tRNS alpha per palette entry
  std::vector<std::uint16_t> trnsColor;  // tRNS key: gray, or R, G, B
};

// Writes the image with libpng; returns false if libpng refused it.
bool WriteTestPng(const std::string& path, const PngSpec& spec);

// Writes bytes to a file as they are.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
