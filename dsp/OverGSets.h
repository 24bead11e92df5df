#pragma once

#include <array>
#include <cstdint>

// Coefficient sets of the seventh-order oversampling low-pass, one row per
// oversampling factor 2..64. A row holds a1..a7 (denominator after its leading
// 1) followed by b0..b3 (first half of the symmetric eight-tap numerator).
inline constexpr std::uint32_t kOverGMinFactor = 2;
inline constexpr std::uint32_t kOverGMaxFactor = 64;
inline constexpr std::uint32_t kOverGDefaultFactor = 16;
inline constexpr std::size_t kOverGRowSize = 11;
inline constexpr std::size_t kOverGRowCount = kOverGMaxFactor - kOverGMinFactor + 1;

using OverGRow = std::array<double, kOverGRowSize>;

extern const std::array<OverGRow, kOverGRowCount> kOverGSets;

// The row used for factor N: its own row for 2..64, the row of 16 otherwise.
inline const OverGRow& OverGRowFor(std::uint32_t N)
{
  const std::uint32_t index = N - kOverGMinFactor;  // wraps for 0 and 1
  return kOverGSets[index < kOverGRowCount ? index : kOverGDefaultFactor - kOverGMinFactor];
}
