#pragma once
// Property lists of chosen shapes, as the bytes of a file (XML and binary), and
// a way to free a deeply nested list built in memory (plist_free recurses once
// per level).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <plist/plist.h>

namespace plistshapes {

inline const std::string kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// `levels` arrays, each holding the next, the innermost empty; without its end
// tags when `closed` is false.
inline std::string NestedArraysXml(std::size_t levels, bool closed = true)
{
  std::string text = kXmlHead;
  text.reserve(text.size() + levels * 15 + 16);
  for (std::size_t i = 0; i + 1 < levels; ++i) text += "<array>";
  text += closed ? "<array/>" : "<array>";
  if (closed) {
    for (std::size_t i = 0; i + 1 < levels; ++i) text += "</array>";
    text += "</plist>\n";
  }
  return text;
}

// A binary property list written object by object: `head` is the object's
// marker and count bytes (or all of its bytes, for a value that refers to
// nothing), `refs` the objects it refers to.
struct BinaryObject {
  std::string head;
  std::vector<std::uint64_t> refs;
};

// Marker and count of an object of kind `kind` (0xA array, 0xD dictionary, 0x4
// data, 0x5 or 0x6 string) with `count` entries, bytes or units.
inline std::string ContainerHead(unsigned kind, std::uint64_t count)
{
  std::string head;
  if (count < 15) {
    head += static_cast<char>((kind << 4) | count);
  } else {
    head += static_cast<char>((kind << 4) | 0xF);
    head += static_cast<char>(0x13);  // an 8-byte integer follows
    for (int b = 7; b >= 0; --b) head += static_cast<char>((count >> (8 * b)) & 0xFF);
  }
  return head;
}

inline BinaryObject ArrayObject(std::vector<std::uint64_t> refs)
{
  return {ContainerHead(0xA, refs.size()), std::move(refs)};
}
inline BinaryObject TrueObject() { return {std::string(1, '\x09'), {}}; }

inline void PutBigEndian(std::string* out, std::uint64_t v, unsigned size)
{
  for (int b = static_cast<int>(size) - 1; b >= 0; --b) out->push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
}

// The file: header, objects, offset table, trailer (4-byte offsets and references).
inline std::string BinaryPlist(const std::vector<BinaryObject>& objects, std::uint64_t top = 0)
{
  constexpr unsigned kSize = 4;
  std::string out = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (const BinaryObject& o : objects) {
    offsets.push_back(out.size());
    out += o.head;
    for (std::uint64_t r : o.refs) PutBigEndian(&out, r, kSize);
  }
  const std::uint64_t table = out.size();
  for (std::uint64_t off : offsets) PutBigEndian(&out, off, kSize);
  out.append(6, '\0');
  out.push_back(static_cast<char>(kSize));  // offset size
  out.push_back(static_cast<char>(kSize));  // reference size
  PutBigEndian(&out, objects.size(), 8);
  PutBigEndian(&out, top, 8);
  PutBigEndian(&out, table, 8);
  return out;
}

// Data (0x4), an ASCII string (0x5) or a UTF-16 string (0x6) of `count` bytes or
// units, each unit `unit`.
inline BinaryObject PayloadObject(unsigned kind, std::uint64_t count, const std::string& unit)
{
  std::string head = ContainerHead(kind, count);
  head.reserve(head.size() + count * unit.size());
  for (std::uint64_t i = 0; i < count; ++i) head += unit;
  return {std::move(head), {}};
}

// An array of `references` references to one object of `count` bytes or units:
// the parser builds a copy of the object for every reference.
inline std::string SharedPayloadBinary(unsigned kind, std::uint64_t count, std::uint64_t references)
{
  const std::string unit = kind == 0x6 ? std::string("\0a", 2) : std::string("a");
  return BinaryPlist({ArrayObject(std::vector<std::uint64_t>(references, 1)), PayloadObject(kind, count, unit)});
}

// `levels` arrays, each holding the next, the innermost empty, in binary form;
// written directly, for a million levels.
inline std::string NestedArraysBinary(std::size_t levels)
{
  std::string out = "bplist00";
  out.reserve(8 + levels * 9 + 32);
  for (std::size_t i = 0; i + 1 < levels; ++i) {
    out.push_back(static_cast<char>(0xA1));
    PutBigEndian(&out, i + 1, 4);
  }
  out.push_back(static_cast<char>(0xA0));
  const std::uint64_t table = out.size();
  std::uint64_t offset = 8;
  for (std::size_t i = 0; i < levels; ++i, offset += 5) PutBigEndian(&out, offset, 4);
  out.append(6, '\0');
  out.push_back(4);
  out.push_back(4);
  PutBigEndian(&out, levels, 8);
  PutBigEndian(&out, 0, 8);
  PutBigEndian(&out, table, 8);
  return out;
}

// A list whose top value is `value`; with copies > 1, an array of that many.
inline std::string XmlListOf(const std::string& value, std::size_t copies = 1)
{
  std::string text = kXmlHead;
  text.reserve(text.size() + value.size() * copies + 32);
  if (copies > 1) text += "<array>";
  for (std::size_t i = 0; i < copies; ++i) text += value;
  if (copies > 1) text += "</array>";
  return text + "</plist>\n";
}

// A list whose top value is a string of `length` bytes of text that begins with
// `count` copies of `reference` ("&amp;", "&#65;", ...) and goes on with 'a';
// with copies > 1, an array of that many such strings. With `key`, the text is
// instead the one key of a dictionary, whose value is <true/>.
inline std::string ReferencesXml(const std::string& reference, std::size_t count, std::size_t length,
                                 bool key = false, std::size_t copies = 1)
{
  std::string text;
  text.reserve(length);
  for (std::size_t i = 0; i < count; ++i) text += reference;
  text.resize(length, 'a');
  if (key) return XmlListOf("<dict><key>" + text + "</key><true/></dict>", copies);
  return XmlListOf("<string>" + text + "</string>", copies);
}

// `count` different keys of `digits` decimal digits: "000", "001", ...
inline std::vector<std::string> NumberedKeys(std::size_t count, int digits)
{
  std::vector<std::string> keys;
  char key[32];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "%0*zu", digits, i);
    keys.push_back(key);
  }
  return keys;
}

// `count` different keys of 2 * blocks bytes (count at most 2^blocks) that the
// library's dictionary hash (h = h * 33 + c, from 5381) puts in one bucket:
// each is made of two-byte blocks "Az" or "BY", which both add 2267.
inline std::vector<std::string> CollidingKeys(std::size_t count, int blocks)
{
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) {
    std::string key;
    for (int b = 0; b < blocks; ++b) key += (i >> b) & 1 ? "BY" : "Az";
    keys.push_back(key);
  }
  return keys;
}

// The <dict> element of `keys`, each holding <true/>.
inline std::string DictionaryElement(const std::vector<std::string>& keys)
{
  std::string dict = "<dict>";
  for (const std::string& key : keys) dict += "<key>" + key + "</key><true/>";
  return dict + "</dict>";
}

// A list whose top value is a dictionary of `keys`, each holding <true/>; with
// copies > 1, an array of that many such dictionaries.
inline std::string DictionaryXml(const std::vector<std::string>& keys, std::size_t copies = 1)
{
  return XmlListOf(DictionaryElement(keys), copies);
}

// A string object: ASCII (0x5), or with `utf16` each character a UTF-16 unit (0x6).
inline BinaryObject StringObject(const std::string& text, bool utf16 = false)
{
  std::string head = ContainerHead(utf16 ? 0x6 : 0x5, text.size());
  for (char c : text) {
    if (utf16) head += '\0';
    head += c;
  }
  return {std::move(head), {}};
}

// A binary dictionary of `keys`, each holding true; with references > 1, an
// array of that many references to it.
inline std::string DictionaryBinary(const std::vector<std::string>& keys, std::uint64_t references = 1,
                                    bool utf16 = false)
{
  // 0 the dictionary, 1 true, then the keys, then the array.
  BinaryObject dict{ContainerHead(0xD, keys.size()), {}};
  for (std::size_t i = 0; i < keys.size(); ++i) dict.refs.push_back(2 + i);
  dict.refs.insert(dict.refs.end(), keys.size(), 1);
  std::vector<BinaryObject> objects{dict, TrueObject()};
  for (const std::string& key : keys) objects.push_back(StringObject(key, utf16));
  if (references <= 1) return BinaryPlist(objects);
  objects.push_back(ArrayObject(std::vector<std::uint64_t>(references, 0)));
  return BinaryPlist(objects, objects.size() - 1);
}

// An Info.plist as a macOS effect bundle carries one: 25 keys at the top, one
// component description, a copyright with character references.
inline std::string InfoPlistXml()
{
  return kXmlHead + R"(<dict>
	<key>BuildMachineOSBuild</key>
	<string>23E224</string>
	<key>CFBundleDevelopmentRegion</key>
	<string>English</string>
	<key>CFBundleExecutable</key>
	<string>Example</string>
	<key>CFBundleGetInfoString</key>
	<string>Example 1.0.0, Copyright &#169; 2024 Example Audio &amp; Sons</string>
	<key>CFBundleIdentifier</key>
	<string>com.example.audiounit.example</string>
	<key>CFBundleInfoDictionaryVersion</key>
	<string>6.0</string>
	<key>CFBundleName</key>
	<string>Example</string>
	<key>CFBundlePackageType</key>
	<string>BNDL</string>
	<key>CFBundleShortVersionString</key>
	<string>1.0.0</string>
	<key>CFBundleSignature</key>
	<string>????</string>
	<key>CFBundleSupportedPlatforms</key>
	<array>
		<string>MacOSX</string>
	</array>
	<key>CFBundleVersion</key>
	<string>1.0.0</string>
	<key>CSResourcesFileMapped</key>
	<true/>
	<key>DTCompiler</key>
	<string>com.apple.compilers.llvm.clang.1_0</string>
	<key>DTPlatformBuild</key>
	<string></string>
	<key>DTPlatformName</key>
	<string>macosx</string>
	<key>DTPlatformVersion</key>
	<string>14.4</string>
	<key>DTSDKBuild</key>
	<string>23E208</string>
	<key>DTSDKName</key>
	<string>macosx14.4</string>
	<key>DTXcode</key>
	<string>1530</string>
	<key>DTXcodeBuild</key>
	<string>15E204a</string>
	<key>LSMinimumSystemVersion</key>
	<string>10.13</string>
	<key>NSHighResolutionCapable</key>
	<true/>
	<key>NSHumanReadableCopyright</key>
	<string>Copyright &#xA9; 2024 Example Audio &amp; Sons. &quot;Example&quot; is a trademark.</string>
	<key>AudioComponents</key>
	<array>
		<dict>
			<key>description</key>
			<string>Example &lt;stereo&gt;</string>
			<key>factoryFunction</key>
			<string>ExampleAUFactory</string>
			<key>manufacturer</key>
			<string>Exmp</string>
			<key>name</key>
			<string>Example Audio: Example</string>
			<key>sandboxSafe</key>
			<true/>
			<key>subtype</key>
			<string>Exm1</string>
			<key>tags</key>
			<array>
				<string>Effects</string>
				<string>Distortion</string>
			</array>
			<key>type</key>
			<string>aufx</string>
			<key>version</key>
			<integer>65536</integer>
		</dict>
	</array>
</dict>
</plist>
)";
}

// Lists built to make a reader that skips markup by its own rules read another
// document than the XML parser: nesting and references behind "<?>", which an
// XML parser refuses and a lax one ends at once; and nested arrays whose end
// tags stand in quoted text of processing instructions, where only XML ends
// the instruction at its first "?>".
inline std::string NestingBehindAnEmptyInstruction()
{
  std::string text = "<?>";
  text.reserve(3 + 7 * 1000000 + 20);
  for (int i = 0; i < 1000000; ++i) text += "<array>";
  return text + "<string>?></string>";
}
inline std::string ReferencesBehindAnEmptyInstruction()
{
  std::string text = "<?>" + kXmlHead + "<string>";
  text.reserve(text.size() + 5 * 800000 + 20);
  for (int i = 0; i < 800000; ++i) text += "&amp;";
  return text + "</string></plist>";
}
inline std::string NestingInQuotedInstructions()
{
  std::string text;
  for (int i = 0; i < 64500; ++i) text += "<array><?x \" ?></array>\" ?>";
  return text;
}

// `levels` arrays built in memory, each holding the next; returns the
// outermost (owned by the caller: FreeWithoutRecursion).
inline plist_t NestedArrays(std::size_t levels)
{
  plist_t top = plist_new_array();
  plist_t inner = top;
  for (std::size_t i = 1; i < levels; ++i) {
    plist_t next = plist_new_array();
    plist_array_append_item(inner, next);
    inner = next;
  }
  return top;
}

// Frees a list of any depth: goes down to a value that holds nothing, frees it
// and removes it from its parent, and goes on from the parent.
inline void FreeWithoutRecursion(plist_t root)
{
  if (!root) return;
  plist_t node = root;
  for (;;) {
    for (;;) {
      plist_t child = nullptr;
      if (plist_get_node_type(node) == PLIST_ARRAY && plist_array_get_size(node) > 0) {
        child = plist_array_get_item(node, plist_array_get_size(node) - 1);
      } else if (plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) > 0) {
        plist_dict_iter it = nullptr;
        char* key = nullptr;
        plist_dict_new_iter(node, &it);
        plist_dict_next_item(node, it, &key, &child);
        free(key);
        free(it);
      }
      if (!child) break;
      node = child;
    }
    if (node == root) {
      plist_free(node);
      return;
    }
    plist_t parent = plist_get_parent(node);
    if (plist_get_node_type(parent) == PLIST_ARRAY) {
      plist_array_item_remove(node);
    } else {
      char* key = nullptr;
      plist_get_key_val(plist_dict_item_get_key(node), &key);
      plist_dict_remove_item(parent, key);
      free(key);
    }
    node = parent;
  }
}

}  // namespace plistshapes
