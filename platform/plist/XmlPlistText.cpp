#include "platform/plist/XmlPlistText.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform/plist/PlistLeaf.h"

plist_t IntegerFromText(const std::string& text)
{
  const char* digits = text.c_str();
  const bool negative = *digits == '-';
  if (*digits == '-' || *digits == '+') ++digits;
  const std::uint64_t value = std::strtoull(digits, nullptr, 0);
  if (negative) return plist_new_uint(0 - value);
  if (value > static_cast<std::uint64_t>(INT64_MAX)) return NewUnsignedInteger(value);
  return plist_new_uint(value);
}

plist_t RealFromText(const std::string& text) { return plist_new_real(std::strtod(text.c_str(), nullptr)); }

plist_t DateFromText(const std::string& text, bool emptyTag)
{
  constexpr std::int64_t kSince1970 = 978307200;  // 2001-01-01 in Unix time
  if (emptyTag) return NewDate(0.0);
  std::int64_t unixTime = 0;
  if (text.size() >= 11 && text.size() < 32) {
    struct tm fields{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &fields);
    unixTime = timegm(&fields);
  }
  return NewDate(static_cast<double>(unixTime - kSince1970));
}

plist_t DataFromText(std::string& text)
{
  // The value of each character: 0 to 63 in the alphabet, -1 for '=', -2 (skipped) for any other.
  constexpr int kSkip = -2;
  static const auto kValue = [] {
    std::array<signed char, 256> value{};
    value.fill(-2);
    for (int i = 0; i < 26; ++i) {
      value['A' + i] = static_cast<signed char>(i);
      value['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<signed char>(52 + i);
    value['+'] = 62;
    value['/'] = 63;
    value['='] = -1;
    return value;
  }();
  // Four characters give at most three bytes: the bytes are written over the
  // characters already read.
  std::size_t bytes = 0;
  int group[4];
  int n = 0;
  for (const char c : text) {
    const int v = kValue[static_cast<unsigned char>(c)];
    if (v == kSkip) continue;
    group[n++] = v;
    if (n < 4) continue;
    n = 0;
    // Each byte is made of two neighbouring characters, and only where neither is '='.
    if (group[0] >= 0 && group[1] >= 0) text[bytes++] = static_cast<char>(((group[0] << 2) | (group[1] >> 4)) & 0xFF);
    if (group[1] >= 0 && group[2] >= 0) text[bytes++] = static_cast<char>(((group[1] << 4) | (group[2] >> 2)) & 0xFF);
    if (group[2] >= 0 && group[3] >= 0) text[bytes++] = static_cast<char>(((group[2] << 6) | group[3]) & 0xFF);
  }
  return plist_new_data(text.data(), bytes);
}
