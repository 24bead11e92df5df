#include "platform/plist/XmlPlistText.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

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

plist_t DataFromText(const std::string& text)
{
  std::vector<char> bytes;
  bytes.reserve(text.size() / 4 * 3);
  int group[4];
  int n = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') v = -1;
    else continue;
    group[n++] = v;
    if (n < 4) continue;
    n = 0;
    // Each byte is made of two neighbouring characters, and only where neither is '='.
    if (group[0] >= 0 && group[1] >= 0) bytes.push_back(static_cast<char>(((group[0] << 2) | (group[1] >> 4)) & 0xFF));
    if (group[1] >= 0 && group[2] >= 0) bytes.push_back(static_cast<char>(((group[1] << 4) | (group[2] >> 2)) & 0xFF));
    if (group[2] >= 0 && group[3] >= 0) bytes.push_back(static_cast<char>(((group[2] << 6) | group[3]) & 0xFF));
  }
  return plist_new_data(bytes.data(), bytes.size());
}
