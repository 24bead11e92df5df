#pragma once
// Doubles compared and shown to the last bit.

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

// True when a and b hold the same bits: a NaN equals its own bits, and 0.0
// differs from -0.0.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The value with 17 significant digits and its bits in hexadecimal, for a
// failure message.
inline std::string Bits(double v)
{
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  std::ostringstream os;
  os.precision(17);
  os << v << " (0x" << std::hex << u << ")";
  return os.str();
}

// The named values that differ between two records, each shown as
// "name: a vs b" with Bits, separated by "; ", in the order compared.
class BitsDiff {
public:
  void Compare(const std::string& name, double a, double b)
  {
    if (!SameBits(a, b)) Add(name + ": " + Bits(a) + " vs " + Bits(b));
  }
  void Compare(const std::string& name, std::uint32_t a, std::uint32_t b)
  {
    if (a != b) Add(name + ": " + std::to_string(a) + " vs " + std::to_string(b));
  }
  bool Same() const { return text_.empty(); }
  const std::string& Text() const { return text_; }

private:
  void Add(const std::string& item) { text_ += (text_.empty() ? "" : "; ") + item; }
  std::string text_;
};
