#include "tests/support/ShapeCheckedReader.h"

#include <cstdint>
#include <cstring>

#include <plist/plist.h>

namespace {

// ---- Dictionary keys, in either form ----

// The keys of one dictionary so far and their bytes, each key counted as XML
// writes it: its text and <key></key>.
struct DictionaryKeys {
  std::size_t keys = 0;
  std::size_t bytes = 0;
};

// The list's key bytes: every dictionary's bytes of keys times its keys, summed.
class KeyBytes {
 public:
  // Adds a key with `length` bytes of text to dictionary d; false when the
  // list's key bytes would then pass kMaxPlistKeyBytes. A dictionary of k keys
  // of w bytes counts k * w; one more key of v bytes adds w + v + k * v.
  bool Add(DictionaryKeys& d, std::uint64_t length)
  {
    constexpr std::size_t kTags = 11;  // <key></key>
    const std::size_t left = kMaxPlistKeyBytes - used_;
    if (left < kTags || length > left - kTags) return false;
    const std::size_t v = static_cast<std::size_t>(length) + kTags;
    if (d.bytes > left - v || d.keys > (left - v - d.bytes) / v) return false;
    used_ += d.bytes + v + d.keys * v;
    d.bytes += v;
    ++d.keys;
    return true;
  }

 private:
  std::size_t used_ = 0;
};

// ---- XML ----
//
// Every element is counted: a start tag opens a level, an end tag closes one,
// an empty-element tag opens none. Comments, processing instructions, CDATA
// sections and declarations are stepped over. Where a reader could take a
// construct to end at two different places (a quoted '>' inside a tag or a
// declaration, an internal DTD subset), the list is refused as malformed, so
// that nothing the parser reads as elements can be hidden from this count.
// XML text holds no NUL byte; text that does is not a list the parser reads
// (UTF-16, for one, where every end tag would be counted as a start tag).
//
// The text between two tags, markup stepped over inside it included, is what
// a string or key is made of: each '&' in it outside that markup counts its
// length towards kMaxPlistReferenceBytes, and the text after a <key> start tag
// whose element lies in a <dict> is that dictionary's next key. Each open
// level keeps its dictionary's keys and their bytes so far, which is all the
// memory the count of key bytes needs.

class XmlScan {
 public:
  XmlScan(const char* bytes, std::size_t size) : p_(bytes), n_(size) {}

  PlistShape Run()
  {
    if (std::memchr(p_, '\0', n_)) return PlistShape::kMalformed;
    int depth = 0;
    std::size_t values = 0;
    std::size_t text = 0;        // where the text since the last tag starts
    std::size_t references = 0;  // the '&'s in it
    int keyOf = -1;              // the level of the dictionary the text is a key of, if it is one
    std::size_t i = 0;
    for (;;) {
      // The parser decodes no text that no tag ends: it finds it unfinished.
      const void* lt = i < n_ ? std::memchr(p_ + i, '<', n_ - i) : nullptr;
      if (!lt) return PlistShape::kWithinLimits;
      const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(lt) - p_);
      // The '&'s up to the '<'. The text they sit in is at least as long as
      // the text up to the last of them, so a long run of them is refused
      // before its end.
      for (const char* a = p_ + i; (a = static_cast<const char*>(std::memchr(a, '&', p_ + stop - a))); ++a)
        if (!ReferencesFit(static_cast<std::size_t>(a - p_) + 1 - text, ++references))
          return PlistShape::kTooManyReferences;
      i = stop;
      std::size_t next = 0;
      if (At(i, "<!--")) next = After(i + 4, "-->");
      else if (At(i, "<![CDATA[")) next = After(i + 9, "]]>");
      else if (At(i, "<?")) next = After(i + 2, "?>");
      else if (At(i, "<!")) next = EndOfMarkup(i, false);
      else {
        const std::size_t end = EndOfMarkup(i, true);  // the '>' of the tag, plus one
        if (end == 0) return PlistShape::kMalformed;
        if (!CountReferences(i - text, references)) return PlistShape::kTooManyReferences;
        if (keyOf >= 0 && !keyBytes_.Add(open_[keyOf].keys, i - text)) return PlistShape::kTooManyKeys;
        text = end;
        references = 0;
        keyOf = -1;
        if (p_[i + 1] == '/') {
          if (depth > 0) --depth;
        } else {
          // An element lies one level below those open around it; the <plist>
          // element around the top value is one level more.
          if (depth + 1 > kMaxPlistDepth + 1) return PlistShape::kTooDeep;
          if (++values > kMaxPlistValues) return PlistShape::kTooManyValues;
          const bool empty = p_[end - 2] == '/';
          if (depth > 0 && open_[depth - 1].dict && Named(i, end, "key")) {
            if (empty) {
              if (!keyBytes_.Add(open_[depth - 1].keys, 0)) return PlistShape::kTooManyKeys;
            } else {
              keyOf = depth - 1;
            }
          }
          if (!empty) open_[depth++] = {Named(i, end, "dict"), {}};
        }
        next = end;
      }
      if (next == 0) return PlistShape::kMalformed;
      i = next;
    }
  }

 private:
  bool At(std::size_t i, const char* text) const
  {
    const std::size_t len = std::strlen(text);
    return n_ - i >= len && std::memcmp(p_ + i, text, len) == 0;
  }

  // The position just after the first `close` at or after from; 0 when none.
  std::size_t After(std::size_t from, const char* close) const
  {
    const std::size_t len = std::strlen(close);
    for (std::size_t i = from; i + len <= n_; ++i)
      if (std::memcmp(p_ + i, close, len) == 0) return i + len;
    return 0;
  }

  // The position just after the '>' that ends the tag or declaration starting
  // at `start`; 0 when there is none, or when a reader that honours quotes
  // would end it elsewhere than one that does not, or when it holds a '<'
  // (or, for a declaration, a '[' opening an internal subset).
  std::size_t EndOfMarkup(std::size_t start, bool tag) const
  {
    char quote = 0;
    for (std::size_t i = start + 1; i < n_; ++i) {
      const char c = p_[i];
      if (c == '<' || (!tag && c == '[')) return 0;
      if (c == '>') return quote ? 0 : i + 1;
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      }
    }
    return 0;
  }

  // Whether the tag starting at `start` and ending before `end` is named `name`:
  // the name is followed by white space, '/' or the '>'.
  bool Named(std::size_t start, std::size_t end, const char* name) const
  {
    const std::size_t len = std::strlen(name);
    if (end - start < len + 2 || std::memcmp(p_ + start + 1, name, len) != 0) return false;
    const char after = p_[start + 1 + len];
    return after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '/' || after == '>';
  }

  // Whether `references` in text of `length` bytes keep the list's text with
  // references within kMaxPlistReferenceBytes.
  bool ReferencesFit(std::size_t length, std::size_t references) const
  {
    return references == 0 || length <= (kMaxPlistReferenceBytes - referenceBytes_) / references;
  }

  // Counts `references` in text of `length` bytes; false when they do not fit.
  bool CountReferences(std::size_t length, std::size_t references)
  {
    if (!ReferencesFit(length, references)) return false;
    referenceBytes_ += references * length;
    return true;
  }

  // An open element: whether it is a dictionary, and its keys so far.
  struct Level {
    bool dict;
    DictionaryKeys keys;
  };

  const char* p_;
  std::size_t n_;
  Level open_[kMaxPlistDepth + 1] = {};
  std::size_t referenceBytes_ = 0;
  KeyBytes keyBytes_;
};

// ---- Binary ----
//
// The trailer (last 32 bytes) gives the sizes of offsets and object references,
// the number of objects, the top object and where the offset table starts.
// Arrays and sets (markers 0xAn and 0xCn) hold n object references, dictionaries
// (0xDn) n key references followed by n value references; data (0x4n) holds n
// bytes, a string n ASCII bytes (0x5n) or n UTF-16 units (0x6n). A count of 15
// or more is written as 0xF followed by an integer object. The walk below
// follows every reference from the top object, depth first, counting each
// object and its bytes as often as it is referred to. It keeps one entry per
// open container, so its memory is bounded by the depth limit.

class BinaryScan {
 public:
  BinaryScan(const unsigned char* bytes, std::size_t size) : p_(bytes), n_(size) {}

  PlistShape Run()
  {
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (n_ < kHeader + kTrailer) return PlistShape::kMalformed;
    const unsigned char* t = p_ + n_ - kTrailer;
    offsetSize_ = t[6];
    refSize_ = t[7];
    const std::uint64_t objects = BigEndian(t + 8, 8);
    const std::uint64_t top = BigEndian(t + 16, 8);
    const std::uint64_t table = BigEndian(t + 24, 8);
    objectsEnd_ = n_ - kTrailer;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return PlistShape::kMalformed;
    if (objects == 0 || top >= objects || table < kHeader || table > objectsEnd_) return PlistShape::kMalformed;
    if (objects > (objectsEnd_ - table) / offsetSize_) return PlistShape::kMalformed;
    objects_ = objects;
    table_ = table;

    // The containers being walked, outermost first: where the next reference
    // lies, how many are left, how many of those are a dictionary's keys, and
    // the keys so far. An object at level L is held in open[L - 2].
    struct Open {
      std::uint64_t next;
      std::uint64_t left;
      std::uint64_t keysLeft;
      DictionaryKeys keys;
    };
    Open open[kMaxPlistDepth];
    int depth = 0;  // containers open
    int keyOf = -1;  // the container the object is a key of, if it is one
    std::size_t values = 0, bytes = 0;
    KeyBytes keyBytes;
    std::uint64_t object = top;
    for (;;) {
      if (++values > kMaxPlistValues) return PlistShape::kTooManyValues;
      std::uint64_t offset = 0;
      if (!ObjectOffset(object, &offset)) return PlistShape::kMalformed;
      const unsigned kind = p_[offset] >> 4;
      std::uint64_t text = 0;  // bytes of string, once parsed
      if (kind == 0x4 || kind == 0x5 || kind == 0x6) {
        std::uint64_t count = 0, start = 0;
        if (!Count(offset, &count, &start)) return PlistShape::kMalformed;
        const std::uint64_t stored = kind == 0x6 ? 2 : 1;  // bytes per unit in the file
        if (count > (objectsEnd_ - start) / stored) return PlistShape::kMalformed;
        const std::uint64_t parsed = kind == 0x6 ? 3 : 1;  // bytes per unit once parsed, at most
        if (count * parsed > kMaxPlistBytes - bytes) return PlistShape::kTooLarge;
        bytes += static_cast<std::size_t>(count * parsed);
        if (kind != 0x4) text = count * parsed;
      }
      if (keyOf >= 0 && !keyBytes.Add(open[keyOf].keys, text)) return PlistShape::kTooManyKeys;
      if (kind == 0xA || kind == 0xC || kind == 0xD) {
        std::uint64_t count = 0, refs = 0;
        if (!Count(offset, &count, &refs)) return PlistShape::kMalformed;
        const std::uint64_t perEntry = kind == 0xD ? 2 : 1;  // a key and a value, or a value
        if (count > (objectsEnd_ - refs) / refSize_ / perEntry) return PlistShape::kMalformed;
        if (count > 0) {
          // What it holds lies at level depth + 2.
          if (depth + 2 > kMaxPlistDepth) return PlistShape::kTooDeep;
          open[depth++] = {refs, count * perEntry, kind == 0xD ? count : 0, {}};
        }
      }
      while (depth > 0 && open[depth - 1].left == 0) --depth;
      if (depth == 0) return PlistShape::kWithinLimits;
      Open& holder = open[depth - 1];
      object = BigEndian(p_ + holder.next, refSize_);
      if (object >= objects_) return PlistShape::kMalformed;
      holder.next += refSize_;
      --holder.left;
      keyOf = holder.keysLeft > 0 ? depth - 1 : -1;
      if (holder.keysLeft > 0) --holder.keysLeft;
    }
  }

 private:
  static std::uint64_t BigEndian(const unsigned char* b, unsigned size)
  {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i) v = (v << 8) | b[i];
    return v;
  }

  // Where object `index` starts; false when that lies outside the objects.
  bool ObjectOffset(std::uint64_t index, std::uint64_t* offset) const
  {
    const std::uint64_t at = BigEndian(p_ + table_ + index * offsetSize_, offsetSize_);
    if (at < 8 || at >= objectsEnd_) return false;
    *offset = at;
    return true;
  }

  // The count of the object at `offset` (entries, bytes or units) and where
  // what it counts starts.
  bool Count(std::uint64_t offset, std::uint64_t* count, std::uint64_t* start) const
  {
    const unsigned low = p_[offset] & 0xF;
    if (low != 0xF) {
      *count = low;
      *start = offset + 1;
      return true;
    }
    // 0xF: the count follows as an integer object of 1, 2, 4 or 8 bytes.
    if (offset + 2 > objectsEnd_) return false;
    const unsigned intMarker = p_[offset + 1];
    if ((intMarker >> 4) != 0x1 || (intMarker & 0xF) > 3) return false;
    const unsigned size = 1u << (intMarker & 0xF);
    if (size > objectsEnd_ - (offset + 2)) return false;
    *count = BigEndian(p_ + offset + 2, size);
    *start = offset + 2 + size;
    return true;
  }

  const unsigned char* p_;
  std::size_t n_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  std::uint64_t objects_ = 0;
  std::uint64_t table_ = 0;
  std::uint64_t objectsEnd_ = 0;
};

}  // namespace

PlistShape CheckPlistShape(const char* bytes, std::size_t size)
{
  if (!bytes) return PlistShape::kMalformed;
  if (size <= UINT32_MAX && plist_is_binary(bytes, static_cast<uint32_t>(size)))
    return BinaryScan(reinterpret_cast<const unsigned char*>(bytes), size).Run();
  return XmlScan(bytes, size).Run();
}

plist_t ReadThroughShapeCheck(std::string_view bytes, PlistShape* shape)
{
  PlistShape found = bytes.empty() || bytes.size() > kMaxPlistFileBytes ? PlistShape::kMalformed
                                                                          : CheckPlistShape(bytes.data(), bytes.size());
  if (shape) *shape = found;
  if (found != PlistShape::kWithinLimits) return nullptr;
  plist_t node = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
  return node;
}
