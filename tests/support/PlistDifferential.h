#pragma once
// The property-list reader beside the one it replaced (the shape check, then
// the library's parser), on the same bytes: both trees, and whether the
// difference between them, if any, is one the reader makes on purpose. Those
// are where the library 2.2 departs from XML, or reads what XML does not allow:
//
// - Line ends in text: XML reads CR LF and a lone CR as LF; the library keeps them.
// - References (&amp;, &#49;) in the text of <integer>, <real>, <date> and
//   <data>: XML decodes them; the library reads the text as written.
// - Comments, CDATA sections and processing instructions inside a value: XML
//   reads around them; the library reads only the text before the first in
//   <data> and <date>, and refuses an instruction.
// - A UTF-8 byte-order mark, <key/> in a dictionary, an encoding the text
//   declares: XML reads them; the library refuses the first two and keeps the
//   bytes of the third as they are.
// - Markup that is not well-formed (a missing end tag, an undeclared entity, a
//   reference to a character XML does not allow, bytes that are not UTF-8),
//   anything but white space and markup after the top value (the library
//   stops reading where the top value ends), <plist> inside a value, a
//   document type with an internal subset: refused, where the library read
//   something. A list refused as malformed is therefore never a difference
//   here; that well-formed lists are read as before is shown by lists that
//   are well-formed, in many layouts.
// - A binary dictionary that repeats a key: one entry, the later value in the
//   first key's place, as XML reads it; the library keeps both entries. A
//   binary key holding U+0000: cut there, as the library's own dictionaries
//   cut it when a key is set. (The library's tree of such a key cannot be
//   walked: its dictionary iterator asserts that a key holds no NUL. Lists
//   with a UTF-16 string holding U+0000 are therefore not walked before.)

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <plist/plist.h>

#include "platform/plist/PlistFile.h"
#include "tests/support/PlistDump.h"
#include "tests/support/ShapeCheckedReader.h"

namespace plistdiff {

struct Comparison {
  std::string before;          // the previous reader's tree, "(null)" when it refused
  std::string now;             // this reader's tree, "(null)" when it refused
  PlistProblem problem = PlistProblem::kNone;  // why this reader refused
  std::string detail;          // what it said
  bool repeatedKey = false;    // a dictionary before repeats a key, or one holds U+0000 (not walked)
};

// Whether a dictionary in the list repeats a key, found without recursion.
inline bool RepeatsAKey(plist_t root)
{
  std::vector<plist_t> todo;
  if (root) todo.push_back(root);
  while (!todo.empty()) {
    plist_t node = todo.back();
    todo.pop_back();
    if (plist_get_node_type(node) == PLIST_ARRAY) {
      for (uint32_t i = 0; i < plist_array_get_size(node); ++i) todo.push_back(plist_array_get_item(node, i));
    } else if (plist_get_node_type(node) == PLIST_DICT) {
      std::set<std::string> keys;
      for (const auto& [key, value] : plistdump::DictItems(node)) {
        if (!keys.insert(key).second) return true;
        todo.push_back(value);
      }
    }
  }
  return false;
}

inline bool IsBinary(const std::string& bytes) { return bytes.compare(0, 8, "bplist00") == 0; }

// Whether an object of the binary list is a UTF-16 string holding U+0000: each
// object the offset table lists is looked at once, no reference followed.
inline bool HoldsUtf16Nul(const std::string& bytes)
{
  if (!IsBinary(bytes) || bytes.size() < 40) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  auto be = [&](std::size_t at, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = size > 8 ? size - 8 : 0; i < size; ++i) v = (v << 8) | p[at + i];
    return v;
  };
  const std::size_t offsetSize = p[n - 26];
  const std::uint64_t objects = be(n - 24, 8), table = be(n - 8, 8);
  if (offsetSize == 0 || table >= n - 32 || objects > (n - 32 - table) / offsetSize) return false;
  for (std::uint64_t i = 0; i < objects; ++i) {
    const std::uint64_t at = be(table + i * offsetSize, offsetSize);
    if (at >= table || (p[at] >> 4) != 0x6) continue;
    std::uint64_t count = p[at] & 0xF, start = at + 1;
    if (count == 0xF) {
      if (at + 2 > table || (p[at + 1] >> 4) != 0x1) continue;
      const std::uint64_t size = std::uint64_t{1} << (p[at + 1] & 0xF);
      if (size > table - at - 2) continue;
      count = be(at + 2, size);
      start = at + 2 + size;
    }
    for (std::uint64_t u = 0; u < count && start + 2 * u + 1 < table; ++u)
      if (p[start + 2 * u] == 0 && p[start + 2 * u + 1] == 0) return true;
  }
  return false;
}

// The tree before of a list with a UTF-16 string holding U+0000.
inline const char* const kNotWalked = "(not walked: a UTF-16 string holds U+0000)";

inline Comparison Compare(const std::string& bytes)
{
  Comparison c;
  plist_t before = ReadThroughShapeCheck(bytes);
  if (before && HoldsUtf16Nul(bytes)) {
    plist_free(before);
    before = nullptr;
    c.before = kNotWalked;
    c.repeatedKey = true;
  }
  if (c.before.empty()) c.before = plistdump::Dump(before);
  c.repeatedKey = c.repeatedKey || RepeatsAKey(before);
  plist_free(before);
  plist_t now = PlistFromBytes(bytes, &c.detail, &c.problem);
  c.now = plistdump::Dump(now);
  plist_free(now);
  return c;
}

inline bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// Whether the XML text holds something on which the two readers part on purpose.
inline bool XmlMayDiffer(const std::string& bytes)
{
  if (Contains(bytes, "\r") || Contains(bytes, "&") || Contains(bytes, "<![CDATA[") || Contains(bytes, "<key/>") ||
      Contains(bytes, "encoding"))
    return true;
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  // An instruction or comment anywhere but before the top element.
  const std::size_t top = bytes.find("<plist");
  const std::size_t from = top == std::string::npos ? 0 : top;
  return bytes.find("<?", from) != std::string::npos || bytes.find("<!--", from) != std::string::npos;
}

// Why the difference is not one made on purpose; empty when there is none or
// it is one of those.
inline std::string Unexplained(const std::string& bytes, const Comparison& c)
{
  if (c.before == c.now || c.before == "(null)") return {};  // the same, or read where it was refused
  if (c.now == "(null)") {
    if (c.problem != PlistProblem::kMalformed) return "refused: " + PlistProblemText(c.problem);
    return IsBinary(bytes) ? "the binary list is refused: " + c.detail : std::string();
  }
  if (IsBinary(bytes)) return c.repeatedKey ? std::string() : "the trees differ";
  return XmlMayDiffer(bytes) ? std::string() : "the trees differ";
}

}  // namespace plistdiff
