#pragma once
// A property list as one line of text, walked without recursion, so that two
// trees can be compared whole and a difference shown: every value with its
// type and exact content (a real or a date by its bits, a string or key byte
// by byte up to its stored length), dictionaries in the order they hold their
// keys. "(null)" for no list.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <plist/plist.h>

namespace plistdump {

inline void Bytes(std::string* out, const char* p, std::uint64_t n)
{
  char buf[8];
  for (std::uint64_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 32 || c > 126 || c == '"' || c == '\\') {
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      *out += buf;
    } else {
      *out += static_cast<char>(c);
    }
  }
}

// Whether the library keeps the integer as unsigned (read from 16 bytes, or
// from XML above 2^63 - 1): its binary writer then puts it out in 16 bytes.
inline bool IsUnsigned(plist_t integer)
{
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(integer, &bin, &len);
  const bool wide = bin && len > 8 && static_cast<unsigned char>(bin[8]) == 0x14;
  plist_to_bin_free(bin);
  return wide;
}

inline void Leaf(std::string* out, plist_t n)
{
  char buf[96];
  switch (plist_get_node_type(n)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(n, &b);
      *out += b ? "true" : "false";
      return;
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(n, &v);
      std::snprintf(buf, sizeof buf, "%s(%llu)", IsUnsigned(n) ? "uint" : "int", static_cast<unsigned long long>(v));
      break;
    }
    case PLIST_REAL:
    case PLIST_DATE: {
      double d = 0;
      if (plist_get_node_type(n) == PLIST_REAL) {
        plist_get_real_val(n, &d);
      } else {
        // The seconds as the library keeps them: its binary writer puts out the double.
        char* bin = nullptr;
        uint32_t len = 0;
        plist_to_bin(n, &bin, &len);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8 && bin && len >= 9 + 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(bin[9 + i]);
        std::memcpy(&d, &bits, sizeof d);
        plist_to_bin_free(bin);
      }
      std::uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      std::snprintf(buf, sizeof buf, "%s(%.17g/%016llx)", plist_get_node_type(n) == PLIST_REAL ? "real" : "date", d,
                    static_cast<unsigned long long>(bits));
      break;
    }
    case PLIST_UID: {
      uint64_t v = 0;
      plist_get_uid_val(n, &v);
      std::snprintf(buf, sizeof buf, "uid(%llu)", static_cast<unsigned long long>(v));
      break;
    }
    case PLIST_STRING: {
      uint64_t len = 0;
      const char* p = plist_get_string_ptr(n, &len);
      *out += '"';
      Bytes(out, p, len);
      *out += '"';
      return;
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(n, &len);
      *out += "data(";
      for (uint64_t i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(p[i]));
        *out += buf;
      }
      *out += ")";
      return;
    }
    default: *out += "?"; return;
  }
  *out += buf;
}

// The entries of a dictionary, in the order it holds them.
inline std::vector<std::pair<std::string, plist_t>> DictItems(plist_t dict)
{
  std::vector<std::pair<std::string, plist_t>> items;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(dict, &it);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(dict, it, &key, &value);
    if (!value) break;
    items.emplace_back(key, value);
    std::free(key);
  }
  std::free(it);
  return items;
}

inline std::string Dump(plist_t root)
{
  if (!root) return "(null)";
  struct Open {
    plist_t node;
    uint32_t next;
    plist_dict_iter it;
  };
  std::vector<Open> open;
  std::string out;
  auto visit = [&](plist_t n) {
    const plist_type t = plist_get_node_type(n);
    if (t == PLIST_ARRAY) {
      out += "[";
      open.push_back({n, 0, nullptr});
    } else if (t == PLIST_DICT) {
      out += "{";
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(n, &it);
      open.push_back({n, 0, it});
    } else {
      Leaf(&out, n);
    }
  };
  visit(root);
  while (!open.empty()) {
    Open& o = open.back();
    plist_t child = nullptr;
    if (!o.it) {
      if (o.next < plist_array_get_size(o.node)) {
        if (o.next++ > 0) out += ",";
        child = plist_array_get_item(o.node, o.next - 1);
      }
    } else {
      char* key = nullptr;
      plist_dict_next_item(o.node, o.it, &key, &child);
      if (child) {
        if (o.next++ > 0) out += ",";
        // The key's stored bytes, which may run past a NUL.
        uint64_t len = 0;
        const char* p = plist_get_string_ptr(plist_dict_item_get_key(child), &len);
        out += "\"";
        Bytes(&out, p ? p : key, p ? len : std::strlen(key));
        out += "\":";
      }
      std::free(key);
    }
    if (child) {
      visit(child);
      continue;
    }
    out += o.it ? "}" : "]";
    std::free(o.it);
    open.pop_back();
  }
  return out;
}

}  // namespace plistdump
