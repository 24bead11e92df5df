#include "platform/plist/BinaryPlistReader.h"

#include <array>
#include <cstring>
#include <cstdint>
#include <string>

#include "platform/plist/PlistLeaf.h"

namespace {

// The big-endian integer in `size` bytes at p, as the library reads one: of
// more than eight bytes, the last eight.
std::uint64_t BigEndian(const unsigned char* p, std::uint64_t size)
{
  // References and offsets are one, two or four bytes in most lists.
  switch (size) {
    case 1: return p[0];
    case 2: return std::uint64_t{p[0]} << 8 | p[1];
    case 4: return std::uint64_t{p[0]} << 24 | std::uint64_t{p[1]} << 16 | std::uint64_t{p[2]} << 8 | p[3];
    default: break;
  }
  std::uint64_t v = 0;
  for (std::uint64_t i = size > 8 ? size - 8 : 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

std::string Hex(unsigned byte)
{
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[(byte >> 4) & 0xF] + kDigits[byte & 0xF];
}

class BinaryReader {
 public:
  BinaryReader(std::string_view bytes, PlistBuilder& builder)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())), n_(bytes.size()), builder_(builder)
  {
  }

  bool Read()
  {
    constexpr std::uint64_t kHeader = 8, kTrailer = 32;
    if (n_ < kHeader + kTrailer) return Malformed("it is too short for a binary list");
    const unsigned char* t = p_ + n_ - kTrailer;
    offsetSize_ = t[6];
    refSize_ = t[7];
    objects_ = BigEndian(t + 8, 8);
    const std::uint64_t top = BigEndian(t + 16, 8);
    table_ = BigEndian(t + 24, 8);
    const std::uint64_t end = n_ - kTrailer;
    if (objects_ == 0 || offsetSize_ == 0 || refSize_ == 0) return Malformed("its trailer is damaged");
    if (top >= objects_) return Malformed("its top object is not among its objects");
    if (table_ < kHeader || table_ >= end || objects_ > (end - table_) / offsetSize_)
      return Malformed("its offset table lies outside the file");

    // The arrays and dictionaries open, outermost first.
    std::array<Container, kMaxPlistDepth> open{};
    int depth = 0;
    std::uint64_t index = top;
    bool key = false;
    for (;;) {
      Container opened{};
      if (!Visit(index, key, &opened)) return false;
      if (opened.entries > 0) open[depth++] = opened;  // Value() has made sure there is room
      // Close what is done; then the next reference to follow.
      while (depth > 0 && open[depth - 1].followed == open[depth - 1].References()) {
        builder_.Close();
        --depth;
      }
      if (depth == 0) return true;
      Container& c = open[depth - 1];
      // A dictionary's entry j has its key at reference j, its value at entries + j.
      key = c.dict && c.followed % 2 == 0;
      const std::uint64_t ref = !c.dict ? c.followed : key ? c.followed / 2 : c.entries + c.followed / 2;
      ++c.followed;
      index = BigEndian(p_ + c.refs + ref * refSize_, refSize_);
      if (index >= objects_) return Malformed("a reference leads to no object");
    }
  }

 private:
  // An array or dictionary being walked: where its references start, how
  // many entries it has, and how many references have been followed.
  struct Container {
    std::uint64_t refs = 0;
    std::uint64_t entries = 0;
    std::uint64_t followed = 0;
    bool dict = false;
    std::uint64_t References() const { return dict ? 2 * entries : entries; }
  };

  bool Malformed(const std::string& what) { return builder_.Fail(PlistProblem::kMalformed, what); }

  // The count of the object at `at` (entries, bytes or units) and where what
  // it counts starts: the marker's low four bits, or for 0xF the integer
  // object that follows the marker.
  bool Count(std::uint64_t at, std::uint64_t* count, std::uint64_t* start) const
  {
    if ((p_[at] & 0xF) != 0xF) {
      *count = p_[at] & 0xF;
      *start = at + 1;
      return true;
    }
    if (at + 2 > table_ || (p_[at + 1] >> 4) != 0x1) return false;
    const std::uint64_t size = std::uint64_t{1} << (p_[at + 1] & 0xF);
    if (size > table_ - (at + 2)) return false;
    *count = BigEndian(p_ + at + 2, size);
    *start = at + 2 + size;
    return true;
  }

  // Builds object `index` in its place, a dictionary's key when `key`. An
  // array or dictionary is opened, and what is to be walked in it left in
  // *opened.
  bool Visit(std::uint64_t index, bool key, Container* opened)
  {
    const std::uint64_t at = BigEndian(p_ + table_ + index * offsetSize_, offsetSize_);
    if (at < 8 || at >= table_) return Malformed("an object lies outside the objects");
    const unsigned marker = p_[at];
    const unsigned kind = marker >> 4;
    if (key && kind != 0x5 && kind != 0x6) return Malformed("a dictionary key is not a string");

    if (kind == 0xA || kind == 0xC || kind == 0xD) {
      Container c;
      c.dict = kind == 0xD;
      if (!Count(at, &c.entries, &c.refs)) return Malformed("a count runs past the objects");
      if (c.entries > (table_ - c.refs) / refSize_ / (c.dict ? 2 : 1))
        return Malformed("references run past the objects");
      if (!builder_.Value() || !builder_.Place(c.dict ? plist_new_dict() : plist_new_array())) return false;
      if (c.entries == 0) builder_.Close();
      *opened = c;
      return true;
    }

    // A value that holds no other: where what follows its marker (and count)
    // starts and where it ends, and the bytes it expands to.
    std::uint64_t start = at + 1, end = 0, bytes = 0;
    switch (kind) {
      case 0x0: end = at + 1; break;
      case 0x1:
      case 0x2:
      case 0x3: end = at + 1 + (std::uint64_t{1} << (marker & 0xF)); break;
      case 0x8: end = at + 1 + (marker & 0xF) + 1; break;
      case 0x4:
      case 0x5:
      case 0x6: {
        std::uint64_t count = 0;
        if (!Count(at, &count, &start)) return Malformed("a count runs past the objects");
        const std::uint64_t stored = kind == 0x6 ? 2 : 1;  // bytes per unit in the file
        if (count > (table_ - start) / stored) return Malformed("a string or data runs past the objects");
        end = start + count * stored;
        bytes = kind == 0x6 ? 3 * count : count;  // a UTF-16 unit is at most three bytes of UTF-8
        break;
      }
      default: return Malformed("an object of a kind that is not read (marker " + Hex(marker) + ")");
    }
    if (end > table_) return Malformed("an object runs past the objects");
    if (!builder_.Value(bytes)) return false;
    if (key) {
      // A key counts as XML would write it: a byte per ASCII character, three per UTF-16 unit.
      if (!builder_.Key(bytes)) return false;
      if (kind == 0x5) {
        builder_.HoldKey(Ascii(start, end));
        return true;
      }
      plist_t value = LeafFromBinaryObject(p_ + at, end - at);
      if (!value) return Malformed("a dictionary key that is no string");
      const char* text = plist_get_string_ptr(value, nullptr);
      builder_.HoldKey(text ? text : "");
      plist_free(value);
      return true;
    }
    plist_t value = Leaf(at, start, end);
    if (!value) return Malformed("an object that is no value (marker " + Hex(marker) + ")");
    return builder_.Place(value);
  }

  // The characters of an ASCII string at [start, end). A string or key ends
  // at its first NUL, as the library reads one: its setters copy C strings.
  std::string_view Ascii(std::uint64_t start, std::uint64_t end) const
  {
    return std::string_view(reinterpret_cast<const char*>(p_ + start), end - start);
  }

  // The value that holds no other, its marker at `at`, what follows it (and
  // its count) at [start, end). The common kinds are made here, as the
  // library makes them; the others (UTF-16 strings, integers of 16 bytes,
  // 4-byte reals, dates, UIDs) by the library from their bytes.
  plist_t Leaf(std::uint64_t at, std::uint64_t start, std::uint64_t end)
  {
    const unsigned marker = p_[at];
    const std::uint64_t size = end - start;
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) return plist_new_bool(marker == 0x09);
        break;
      case 0x1:
        if (size <= 8) return plist_new_uint(BigEndian(p_ + start, size));
        break;
      case 0x2:
        if (size == 8) {
          const std::uint64_t bits = BigEndian(p_ + start, 8);
          double d;
          std::memcpy(&d, &bits, sizeof d);
          return plist_new_real(d);
        }
        break;
      case 0x4: return plist_new_data(reinterpret_cast<const char*>(p_ + start), size);
      case 0x5:
        // The library takes a string that ends with a NUL.
        text_.assign(Ascii(start, end));
        return plist_new_string(text_.c_str());
      default: break;
    }
    return LeafFromBinaryObject(p_ + at, end - at);
  }

  const unsigned char* p_;
  std::uint64_t n_;
  PlistBuilder& builder_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  std::uint64_t objects_ = 0;
  std::uint64_t table_ = 0;
  std::string text_;  // the last ASCII string made, with its NUL
};

}  // namespace

bool ReadBinaryPlist(std::string_view bytes, PlistBuilder& builder) { return BinaryReader(bytes, builder).Read(); }
