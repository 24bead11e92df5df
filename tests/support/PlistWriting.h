/*
 * Writes property-list trees back out as XML in a chosen layout, or as binary through the
 * library's own writer, and builds random trees to write, so readers can be compared over layouts
 * the library alone would never produce. ToXml writes the header lines and then Value, which
 * recurses through arrays and dictionaries and hands every line to Element for indentation and an
 * optional comment. Leaves are formatted by type: strings and keys pass through Escaped, data
 * through Base64. RandomLists draws every choice from one seeded engine, so a seed always yields
 * the same sequence of lists; each list it returns is owned by the caller.
 */
#pragma once
// Property lists written as other writers lay them out, and random lists to
// write: for comparing readers over more than the one layout the library
// writes. The XML writer recurses once per level; it is given lists of a few
// levels only.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <plist/plist.h>

#include "platform/plist/PlistLeaf.h"
#include "tests/support/PlistDump.h"

namespace plistwriting {

// The defaults give a tab-indented, LF-ended layout with declaration, doctype, empty-element tags
// and 68-character Base64 lines; a test sets only the fields it varies and names the row with
// `what`.
struct Layout {
  const char* what;
  const char* lineEnd = "\n";
  const char* indent = "\t";
  bool declaration = true;     // <?xml ...?>
  bool doctype = true;         // <!DOCTYPE plist ...>
  bool comments = false;       // a comment before every element of a value
  bool sortKeys = false;       // keys in byte order, as CoreFoundation writes them
  std::size_t dataLine = 68;   // Base64 characters per line of <data>; 0: one line
  bool numericReferences = false;  // &#38; &#60; &#62; for & < >, and every character above 0x7F as &#N;
  bool cdata = false;          // a string holding '<' or '&' in a CDATA section
  bool emptyTags = true;       // <string/>, <data/>, <array/>, <dict/> for empty ones
};

// Each three input bytes become four characters, with '=' for missing ones: "Ma" (n = 2) gives T,
// W, E, then '=', that is "TWE=". The text is then cut into pieces of `line` characters, each
// preceded by `lineStart`; empty input writes nothing, not even `lineStart`.
inline void Base64(std::string* out, const char* p, std::uint64_t n, std::size_t line, const std::string& lineStart)
{
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::uint64_t i = 0; i < n; i += 3) {
    const unsigned b0 = static_cast<unsigned char>(p[i]);
    const unsigned b1 = i + 1 < n ? static_cast<unsigned char>(p[i + 1]) : 0;
    const unsigned b2 = i + 2 < n ? static_cast<unsigned char>(p[i + 2]) : 0;
    text += kAlphabet[b0 >> 2];
    text += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    text += i + 1 < n ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    text += i + 2 < n ? kAlphabet[b2 & 63] : '=';
  }
  // With `line` 0 the step is the whole text, so the loop runs once and writes a single piece.
  for (std::size_t at = 0; at < text.size(); at += line ? line : text.size()) {
    *out += lineStart;
    *out += text.substr(at, line ? line : text.size());
  }
}

// A string's text: '&', '<' and '>' escaped, a CR as &#13; (XML would read a
// raw one as LF), as `layout` says.
inline std::string Escaped(const std::string& s, const Layout& layout)
{
  // CDATA is used only when the string needs escaping, holds no "]]>" (which would end the section
  // early) and no CR (which XML would read as LF inside the section).
  if (layout.cdata && s.find_first_of("<&") != std::string::npos && s.find("]]>") == std::string::npos &&
      s.find('\r') == std::string::npos)
    return "<![CDATA[" + s + "]]>";
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '&') out += layout.numericReferences ? "&#38;" : "&amp;";
    else if (c == '<') out += layout.numericReferences ? "&#60;" : "&lt;";
    else if (c == '>') out += layout.numericReferences ? "&#62;" : "&gt;";
    else if (c == '\r') out += "&#13;";
    else if (c >= 0x80 && layout.numericReferences) {
      // The code point of the UTF-8 sequence starting here.
      const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      // The lead byte keeps 5, 4 or 3 bits for 1, 2 or 3 continuation bytes: for C3 A9, cp = 0x03,
      // then (3 << 6) | 0x29 = 233, written as &#233;. A sequence cut short by the end of the
      // string stops where the string ends.
      unsigned cp = c & (0x3F >> extra);
      for (int k = 0; k < extra && i + 1 < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F);
      out += "&#" + std::to_string(cp) + ";";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline void Value(std::string* out, plist_t node, const Layout& layout, int depth);

// One line at `depth`, padded with `depth` copies of the indent; with comments on, a comment line
// holding the depth comes first.
inline void Element(std::string* out, const Layout& layout, int depth, const std::string& text)
{
  std::string pad;
  for (int i = 0; i < depth; ++i) pad += layout.indent;
  if (layout.comments) *out += pad + "<!-- " + std::to_string(depth) + " -->" + layout.lineEnd;
  *out += pad + text + layout.lineEnd;
}

inline void Value(std::string* out, plist_t node, const Layout& layout, int depth)
{
  // The padding here is used only for the lines of <data>, which Element does not indent itself.
  std::string pad;
  for (int i = 0; i < depth; ++i) pad += layout.indent;
  char buf[64];
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Element(out, layout, depth, b ? "<true/>" : "<false/>");
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      // A value above 2^63 - 1 is written unsigned only where it was read so.
      if (plistdump::IsUnsigned(node)) std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
      else std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
      return Element(out, layout, depth, std::string("<integer>") + buf + "</integer>");
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      // Seventeen significant digits are enough to read the same double back.
      std::snprintf(buf, sizeof buf, "%.17g", d);
      return Element(out, layout, depth, std::string("<real>") + buf + "</real>");
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // The microseconds are read but not written, so the text carries whole seconds; gmtime_r
      // gives UTC, matching the Z suffix.
      const time_t t = static_cast<time_t>(sec) + 978307200;
      struct tm fields{};
      gmtime_r(&t, &fields);
      std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &fields);
      return Element(out, layout, depth, std::string("<date>") + buf + "</date>");
    }
    case PLIST_STRING: {
      uint64_t len = 0;
      const char* p = plist_get_string_ptr(node, &len);
      const std::string s(p, len);
      if (s.empty() && layout.emptyTags) return Element(out, layout, depth, "<string/>");
      return Element(out, layout, depth, "<string>" + Escaped(s, layout) + "</string>");
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      if (len == 0 && layout.emptyTags) return Element(out, layout, depth, "<data/>");
      std::string text = "<data>";
      // With a line length, every Base64 line starts on its own line at the element's padding and
      // </data> gets a line of its own; with 0, the text sits between the tags on one line.
      Base64(&text, p, len, layout.dataLine, layout.dataLine ? layout.lineEnd + pad : std::string());
      text += layout.dataLine ? layout.lineEnd + pad + "</data>" : "</data>";
      return Element(out, layout, depth, text);
    }
    case PLIST_ARRAY: {
      const uint32_t n = plist_array_get_size(node);
      if (n == 0 && layout.emptyTags) return Element(out, layout, depth, "<array/>");
      Element(out, layout, depth, "<array>");
      for (uint32_t i = 0; i < n; ++i) Value(out, plist_array_get_item(node, i), layout, depth + 1);
      return Element(out, layout, depth, "</array>");
    }
    case PLIST_DICT: {
      std::vector<std::pair<std::string, plist_t>> items = plistdump::DictItems(node);
      // Comparing std::string compares bytes as unsigned char, which gives byte order; the sort is
      // stable, so equal keys keep their stored order.
      if (layout.sortKeys)
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      if (items.empty() && layout.emptyTags) return Element(out, layout, depth, "<dict/>");
      Element(out, layout, depth, "<dict>");
      for (const auto& [key, value] : items) {
        // Keys are escaped like string values, CDATA included.
        Element(out, layout, depth + 1, "<key>" + Escaped(key, layout) + "</key>");
        Value(out, value, layout, depth + 1);
      }
      return Element(out, layout, depth, "</dict>");
    }
    // Any other type, such as a UID, writes nothing, which leaves a gap in the list.
    default: return;
  }
}

// The list as XML in `layout`.
inline std::string ToXml(plist_t list, const Layout& layout)
{
  std::string out;
  if (layout.declaration) out += std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + layout.lineEnd;
  if (layout.doctype)
    out += std::string("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">") +
           layout.lineEnd;
  out += std::string("<plist version=\"1.0\">") + layout.lineEnd;
  Value(&out, list, layout, 0);
  return out + "</plist>" + layout.lineEnd;
}

// The list in binary form, as the library writes it.
inline std::string ToBinary(plist_t list)
{
  char* bytes = nullptr;
  uint32_t len = 0;
  plist_to_bin(list, &bytes, &len);
  // A null buffer is read as the empty text.
  std::string out(bytes ? bytes : "", len);
  plist_to_bin_free(bytes);
  return out;
}

// A random list of at most `depth` levels: every kind of value, strings of
// ASCII, markup characters and multi-byte UTF-8, numbers at their edges.
class RandomLists {
 public:
  explicit RandomLists(std::uint32_t seed) : rng_(seed) {}

  // `depth` counts the top value as one level: depth 1 gives a single leaf.
  plist_t List(int depth = 4) { return Next(depth); }

 private:
  // A value in [0, n), or 0 when n is 0.
  std::uint64_t Below(std::uint64_t n) { return n ? rng_() % n : 0; }

  std::string Text()
  {
    // The pieces mix plain text with markup characters, CR, UTF-8 of two, three and four bytes,
    // and "]]>", so that escaping and the CDATA rule are both exercised.
    static const char* const kPieces[] = {"a", "Z", " ", "0", "<", ">", "&", "\"", "'", "\t", "\n", "\r",
                                          "\xC3\xA9", "\xE2\x99\xAB", "\xF0\x9F\x8E\xB8", "]]>", ";", "#"};
    std::string s;
    // From 0 to 11 pieces, so the empty string occurs.
    const std::uint64_t n = Below(12);
    for (std::uint64_t i = 0; i < n; ++i) s += kPieces[Below(sizeof kPieces / sizeof *kPieces)];
    return s;
  }

  plist_t Next(int depth)
  {
    // At the last level only cases 0 to 7 (leaves) can be drawn; above it, arrays and dictionaries
    // join. Strings take three cases, which makes them the most frequent leaf.
    switch (Below(depth > 1 ? 10 : 8)) {
      case 0: return plist_new_bool(Below(2));
      case 1: {
        static const std::uint64_t kEdges[] = {0, 1, 255, 256, 65535, 65536, 0x7FFFFFFF, 0xFFFFFFFF,
                                               0x7FFFFFFFFFFFFFFF, 0x8000000000000000, ~std::uint64_t{0}};
        const std::uint64_t v = Below(2) ? kEdges[Below(sizeof kEdges / sizeof *kEdges)] : rng_();
        // Half of the values above 2^63 - 1 go through NewUnsignedInteger, the rest through
        // plist_new_uint, so both constructions occur.
        return v > 0x7FFFFFFFFFFFFFFF && Below(2) ? NewUnsignedInteger(v) : plist_new_uint(v);
      }
      case 2: {
        static const double kEdges[] = {0.0, -0.0, 1.5, -2.25, 1e300, 1e-300, 0.1, 3.4028234663852886e38};
        // Otherwise an integer in [-500000, 499999] scaled by 2 to a power in [-40, 39].
        return plist_new_real(Below(2) ? kEdges[Below(sizeof kEdges / sizeof *kEdges)]
                                       : std::ldexp(static_cast<double>(rng_() % 1000000) - 500000.0,
                                                    static_cast<int>(Below(80)) - 40));
      }
      // Whole seconds in [-1000000000, 999999999], no microseconds, matching what Value writes.
      case 3: return plist_new_date(static_cast<int32_t>(Below(2000000000)) - 1000000000, 0);
      case 4: {
        std::string bytes;
        // From 0 to 39 random bytes.
        for (std::uint64_t i = Below(40); i > 0; --i) bytes += static_cast<char>(rng_());
        return plist_new_data(bytes.data(), bytes.size());
      }
      case 5:
      case 6:
      case 7: return plist_new_string(Text().c_str());
      case 8: {
        plist_t array = plist_new_array();
        // Each child is built one level lower, so nesting never exceeds `depth`.
        for (std::uint64_t i = Below(5); i > 0; --i) plist_array_append_item(array, Next(depth - 1));
        return array;
      }
      default: {
        plist_t dict = plist_new_dict();
        // Keys come from Text, so two entries can draw the same key and the second then sets the
        // first one's value: the dictionary may hold fewer entries than were drawn.
        for (std::uint64_t i = Below(5); i > 0; --i) plist_dict_set_item(dict, Text().c_str(), Next(depth - 1));
        return dict;
      }
    }
  }

  // Every draw uses this one engine in a fixed order, so changing the order or number of draws
  // changes every list a given seed produces.
  std::mt19937_64 rng_;
};

}  // namespace plistwriting
