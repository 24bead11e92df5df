// The property-list reader: nesting depth, number of values, strings and data,
// character references and dictionary keys of XML and binary lists, counted as
// the tree is built; malformed lists refused with where they go wrong; and
// what the state readers say about a list that is refused.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/plist/PlistFile.h"
#include "platform/state/ClassInfo.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/TempDir.h"

namespace {

using namespace plistshapes;

// Identity written into every state built here by MakeClassInfo, and the same identity that
// ReadClassInfo is later asked to match, so a state read back passes the identity check.
const ClassInfoIdentity kIdentity{65536, 0x61756678, 0x626d726c, 0x46616c74};

// The list in binary form, through the library's writer.
std::string ToBinary(plist_t list)
{
  // plist_to_bin allocates the buffer and reports its length; the bytes are copied out before the
  // buffer is released with the library's matching free.
  char* bytes = nullptr;
  uint32_t len = 0;
  plist_to_bin(list, &bytes, &len);
  // Built from pointer and length rather than as a C string, because a binary list holds zero
  // bytes that would otherwise cut the text short.
  std::string text(bytes, len);
  plist_to_bin_free(bytes);
  return text;
}

// A state as the component writes it, named `name`: XML, or binary through the
// library's writer.
std::string ClassInfoText(bool binary, const char* name = "-")
{
  // Sixteen bytes of data, matching the size of 16 that ReadClassInfoFile's tests and
  // ReadClassInfo expect when the state is read back.
  const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  plist_t dict = MakeClassInfo(kIdentity, name, data, sizeof data);
  // The same dictionary serves both forms, so the XML and binary cases differ only in encoding.
  const std::string text = binary ? ToBinary(dict) : ClassInfoToXml(dict);
  plist_free(dict);
  return text;
}

// The XML list in binary form.
std::string XmlToBinary(const std::string& xml)
{
  plist_t list = nullptr;
  // When the XML does not parse, `list` stays null and the helper yields an empty string, which
  // the reader refuses as empty rather than as the intended binary list.
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &list);
  const std::string text = list ? ToBinary(list) : std::string();
  plist_free(list);
  return text;
}

// The length of a string that fills the 16 MiB a file may have, in a list of
// one string.
const std::size_t kLongestString = kMaxPlistFileBytes - ReferencesXml("", 0, 0).size();

// `count` values in one array: with the array and the <plist> element, count + 2.
std::string FlatXml(std::size_t count)
{
  // Worked count: FlatXml(65534) holds 65534 <true/> values plus the array and the <plist>
  // element, 65536 in all, which is accepted; FlatXml(65535) makes 65537 and is refused.
  std::string text = kXmlHead + "<array>";
  for (std::size_t i = 0; i < count; ++i) text += "<true/>";
  return text + "</array></plist>\n";
}

// An array of `outer` references to one array of `inner` references to one value:
// 1 + outer + outer * inner values.
std::string SharedBinary(std::uint64_t outer, std::uint64_t inner)
{
  // Object 0 refers `outer` times to object 1, which refers `inner` times to object 2. Each
  // reference counts as a value even though the objects are shared. With 255 and 255 that is 1 +
  // 255 + 65025 = 65281, within 65536; with 256 and 256 it is 1 + 256 + 65536 = 65793.
  return BinaryPlist({ArrayObject(std::vector<std::uint64_t>(outer, 1)),
                      ArrayObject(std::vector<std::uint64_t>(inner, 2)), TrueObject()});
}

// The text as UTF-16, little-endian with a byte-order mark.
std::string Utf16(const std::string& text)
{
  // The two bytes FF FE are the little-endian byte-order mark.
  std::string out = "\xFF\xFE";
  // Each byte becomes one 16-bit unit with a zero high byte, which matches UTF-16 for the ASCII
  // text these tests pass in.
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n)
{
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// What the reader makes of the bytes: kNone when it reads them.
PlistProblem Read(const std::string& bytes)
{
  // Starts at kNone, the value a list the reader accepts is expected to report.
  PlistProblem problem = PlistProblem::kNone;
  // No message is asked for, only the kind. The tree is freed at once because only the verdict
  // matters.
  plist_free(PlistFromBytes(bytes, nullptr, &problem));
  return problem;
}

// One parameter of PlistShapeTest: `what` names and prints the case, and `shape` is the kind
// expected from Read.
struct ShapeCase {
  const char* what;
  // A function rather than a string, so the bytes of a case, some many megabytes long, are built
  // only when that case's test runs, not when the table is initialized.
  std::function<std::string()> bytes;
  PlistProblem shape;
};
// gtest prints a parameter through PrintTo, so a failing case shows its `what` instead of the raw
// bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.what; }

// The limits these cases probe are 16 levels of nesting, 65536 values, 16 MiB of strings and data
// as expanded, and separate budgets for character references and dictionary keys. Tags inside
// comments and CDATA open no levels, but end tags hidden there close none either. Binary markers
// follow the binary plist format: 0x4 data, 0x5 ASCII string, 0x6 UTF-16 string, 0xA array and 0xD
// dictionary.
const ShapeCase kShapeCases[] = {
    // XML
    {"xml class info", [] { return ClassInfoText(false); }, PlistProblem::kNone},
    {"xml 16 levels", [] { return NestedArraysXml(16); }, PlistProblem::kNone},
    {"xml 17 levels", [] { return NestedArraysXml(17); }, PlistProblem::kTooDeep},
    {"xml 17th level an empty element",
     [] { return NestedArraysXml(16).replace(kXmlHead.size() + 15 * 7, 8, "<array><true/></array>"); },
     PlistProblem::kTooDeep},
    {"xml a million levels", [] { return NestedArraysXml(1000000); }, PlistProblem::kTooDeep},
    {"xml a million levels never closed", [] { return NestedArraysXml(1000000, false); }, PlistProblem::kTooDeep},
    {"xml 65536 values", [] { return FlatXml(65534); }, PlistProblem::kNone},
    {"xml 65537 values", [] { return FlatXml(65535); }, PlistProblem::kTooManyValues},
    {"xml tags in a comment",
     [] { return kXmlHead + "<!-- " + Repeat("<array>", 40) + " --><array/></plist>"; }, PlistProblem::kNone},
    {"xml tags in cdata",
     [] { return kXmlHead + "<string><![CDATA[" + Repeat("<array>", 40) + "]]></string></plist>"; },
     PlistProblem::kNone},
    {"xml end tags in comments do not hide levels",
     [] { return kXmlHead + Repeat("<array><!-- </array> -->", 40); }, PlistProblem::kTooDeep},
    {"xml end tags in cdata do not hide levels",
     [] { return kXmlHead + Repeat("<array><string><![CDATA[</string></array>]]></string>", 40); },
     PlistProblem::kTooDeep},
    {"xml quoted bracket in a tag",
     [] { return "<plist version=\"><!--\">" + Repeat("<array>", 40) + "-->"; }, PlistProblem::kMalformed},
    {"xml quoted bracket in a declaration",
     [] { return "<!DOCTYPE plist \"><!--\">" + Repeat("<array>", 40) + "-->"; }, PlistProblem::kMalformed},
    {"xml internal subset", [] { return "<!DOCTYPE plist [ <!ENTITY a \"b\"> ]>" + kXmlHead; },
     PlistProblem::kMalformed},
    {"xml comment never closed", [] { return kXmlHead + "<!-- " + Repeat("<array>", 40); }, PlistProblem::kMalformed},
    {"xml tag never closed", [] { return kXmlHead + "<array"; }, PlistProblem::kMalformed},
    {"xml in utf-16", [] { return Utf16(ClassInfoText(false)); }, PlistProblem::kMalformed},
    {"text", [] { return std::string("this is not a property list\n"); }, PlistProblem::kMalformed},
    {"xml state named with references", [] { return ClassInfoText(false, "Bass & Drums <live>"); },
     PlistProblem::kNone},
    {"xml info plist", [] { return InfoPlistXml(); }, PlistProblem::kNone},
    // XML character references: a string's bytes count once per reference in it.
    {"xml ampersands in cdata are no references",
     [] { return XmlListOf("<string><![CDATA[" + std::string(1 << 20, '&') + "]]></string>"); },
     PlistProblem::kNone},
    {"xml ampersands in a comment are no references",
     [] { return XmlListOf("<string><!--" + std::string(1 << 20, '&') + "--></string>"); },
     PlistProblem::kNone},
    {"xml a megabyte of amp", [] { return ReferencesXml("&amp;", 200000, 1000000); },
     PlistProblem::kTooManyReferences},
    // Dictionary keys: a dictionary's keys, 11 bytes of tags each, count once per key in it.
    {"xml 32767 colliding keys", [] { return DictionaryXml(CollidingKeys(32767, 15)); }, PlistProblem::kTooManyKeys},
    {"xml keys of an inner dictionary count for it alone",
     [] {
       // 1023 keys outside, the first holding 45 keys: 16744464 + 32400 bytes;
       // 18249984 if the inner keys counted for the outer dictionary.
       const std::string outer = DictionaryElement(NumberedKeys(1022, 5));
       // substr(6) drops the "<dict>" that opens `outer`, so its 1022 numbered keys continue the
       // dictionary opened here. The inner dictionary becomes the value of key xxxxx, and 1023
       // keys × 16 bytes × 1023 = 16744464.
       return XmlListOf("<dict><key>xxxxx</key>" + DictionaryElement(NumberedKeys(45, 5)) + outer.substr(6));
     },
     PlistProblem::kNone},
    {"xml 1025 keys with white space in their tags",
     [] { return XmlListOf("<dict >" + Repeat("<key\t>00000</key><true/>", 1025) + "</dict>"); },
     PlistProblem::kTooManyKeys},
    {"xml 1025 keys with line ends in their tags",
     [] { return XmlListOf("<dict\r>" + Repeat("<key\n>00000</key><true/>", 1025) + "</dict>"); },
     PlistProblem::kTooManyKeys},
    {"xml key elements in an array are strings",
     [] { return XmlListOf("<array>" + Repeat("<key>00000</key>", 2000) + "</array>"); }, PlistProblem::kNone},
    // Binary
    {"binary class info", [] { return ClassInfoText(true); }, PlistProblem::kNone},
    {"binary state named with references", [] { return ClassInfoText(true, "Bass & Drums <live>"); },
     PlistProblem::kNone},
    {"binary info plist", [] { return XmlToBinary(InfoPlistXml()); }, PlistProblem::kNone},
    {"binary strings in an array are no keys",
     [] { return BinaryPlist({ArrayObject(std::vector<std::uint64_t>(2000, 1)), StringObject("00000")}); },
     PlistProblem::kNone},
    {"binary 16 levels", [] { return NestedArraysBinary(16); }, PlistProblem::kNone},
    {"binary 17 levels", [] { return NestedArraysBinary(17); }, PlistProblem::kTooDeep},
    {"binary a million levels", [] { return NestedArraysBinary(1000000); }, PlistProblem::kTooDeep},
    {"binary array holding itself", [] { return BinaryPlist({ArrayObject({0})}); }, PlistProblem::kTooDeep},
    {"binary 65281 values shared", [] { return SharedBinary(255, 255); }, PlistProblem::kNone},
    {"binary 65793 values shared", [] { return SharedBinary(256, 256); }, PlistProblem::kTooManyValues},
    {"binary billions of values shared",
     [] {
       // Nine arrays, each holding 14 references to the next, with the last pointing at one true:
       // 14^9 = 20661046784 paths to that value. The count must stop at 65536 rather than walk the
       // whole tree.
       std::vector<BinaryObject> objects;
       for (std::uint64_t i = 0; i < 9; ++i) objects.push_back(ArrayObject(std::vector<std::uint64_t>(14, i + 1)));
       objects.push_back(TrueObject());
       return BinaryPlist(objects);
     },
     PlistProblem::kTooManyValues},
    {"binary 16 MiB of data shared", [] { return SharedPayloadBinary(0x4, 4096, 4096); }, PlistProblem::kNone},
    {"binary 16 MiB and 4 KiB of data shared", [] { return SharedPayloadBinary(0x4, 4096, 4097); },
     PlistProblem::kTooLarge},
    {"binary 512 MiB of data shared", [] { return SharedPayloadBinary(0x4, 8192, 65535); }, PlistProblem::kTooLarge},
    {"binary 16 MiB and 4 KiB of ascii shared", [] { return SharedPayloadBinary(0x5, 4096, 4097); },
     PlistProblem::kTooLarge},
    {"binary utf-16 string shared to just under 16 MiB", [] { return SharedPayloadBinary(0x6, 2048, 2730); },
     PlistProblem::kNone},
    {"binary utf-16 string shared to just over 16 MiB", [] { return SharedPayloadBinary(0x6, 2048, 2731); },
     PlistProblem::kTooLarge},
    {"binary data longer than the file", [] { return BinaryPlist({{ContainerHead(0x4, 1000), {}}}); },
     PlistProblem::kMalformed},
    {"binary utf-16 string longer than the file",
     [] { return BinaryPlist({{ContainerHead(0x6, 20) + std::string(30, 'a'), {}}}); }, PlistProblem::kMalformed},
    {"binary too short", [] { return std::string("bplist00") + std::string(20, '\0'); }, PlistProblem::kMalformed},
    {"binary top beyond the objects", [] { return BinaryPlist({TrueObject()}, 1); }, PlistProblem::kMalformed},
    {"binary reference beyond the objects", [] { return BinaryPlist({ArrayObject({1})}); }, PlistProblem::kMalformed},
    {"binary count beyond the file",
     [] { return BinaryPlist({{ContainerHead(0xA, 1000), {}}}); }, PlistProblem::kMalformed},
    {"binary count of 2^64 - 1",
     [] { return BinaryPlist({{ContainerHead(0xD, ~std::uint64_t{0}), {}}}); }, PlistProblem::kMalformed},
    {"binary offset into the trailer",
     [] {
       // A single object gives a single one-byte offset just before the 32-byte trailer.
       std::string b = BinaryPlist({TrueObject()});
       // Points the offset 10 bytes from the end, inside the trailer, where no object can begin.
       b[b.size() - 32 - 1] = static_cast<char>(b.size() - 10);  // the only offset
       return b;
     },
     PlistProblem::kMalformed},
};

// Each instance reads one ShapeCase.
class PlistShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PlistShapeTest, IsFoundAsTheTreeIsBuilt)
{
  // bytes() is called here, so each case's input is made and dropped within its own test.
  EXPECT_EQ(Read(GetParam().bytes()), GetParam().shape);
}

// NameFromWhat is passed as gtest's generator for the names of the instances.
INSTANTIATE_TEST_SUITE_P(Lists, PlistShapeTest, ::testing::ValuesIn(kShapeCases), NameFromWhat());

// Lists made by `list(n)`: within the limits for n = at, and `past` them for
// n = at + 1.
struct BoundCase {
  // Names and prints the case.
  const char* what;
  // Builds the list for a given n; it is called twice, for `at` and for `at + 1`.
  std::function<std::string(std::size_t)> list;
  std::size_t at;
  // The kind expected for `at + 1`; `at` itself must read with kNone.
  PlistProblem past;
};
// Lets gtest print a failing case by its `what`.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.what; }

// A string, or a key, of n bytes that begins with 1024 `reference`s: 16 MiB of
// text with references at n = 16384.
std::function<std::string(std::size_t)> References(const char* reference, bool key)
{
  // `reference` points to a string literal, so it stays valid when the returned function runs
  // later in the test. Worked number: 1024 references × 16384 bytes = 16777216, exactly 16 MiB,
  // while 16385 goes past it.
  return [reference, key](std::size_t n) { return ReferencesXml(reference, 1024, n, key); };
}

// Key bounds follow n keys × n × (key length + 11). For 5-byte keys, 1024 × 1024 × 16 = 16777216.
// Colliding 20-byte keys: 735 × 735 × 31 = 16746975, but 736 gives 16792576. Empty key elements
// still cost 11: 1234² × 11 = 16750316, 1235² × 11 = 16777475. Two keys of 2^22 − 11 bytes: 2 × 2
// × 2^22 = 2^24. Two dictionaries of 724: 2 × 724² × 16 = 16773632. UTF-16 keys of 3 units fit 3
// bytes a unit: 915² × 20 = 16744500, 916² × 20 = 16781120.
const BoundCase kBoundCases[] = {
    // XML character references: a string's bytes count once per reference in it.
    {"amp in a string", References("&amp;", false), 16384, PlistProblem::kTooManyReferences},
    {"lt in a string", References("&lt;", false), 16384, PlistProblem::kTooManyReferences},
    {"decimal in a string", References("&#65;", false), 16384, PlistProblem::kTooManyReferences},
    {"hexadecimal in a string", References("&#x41;", false), 16384, PlistProblem::kTooManyReferences},
    {"amp in a key", References("&amp;", true), 16384, PlistProblem::kTooManyReferences},
    {"quot in a key", References("&quot;", true), 16384, PlistProblem::kTooManyReferences},
    {"decimal in a key", References("&#8364;", true), 16384, PlistProblem::kTooManyReferences},
    {"hexadecimal in a key", References("&#x20AC;", true), 16384, PlistProblem::kTooManyReferences},
    {"references in a string filling the file", [](std::size_t n) { return ReferencesXml("&amp;", n, kLongestString); },
     1, PlistProblem::kTooManyReferences},
    {"references summed over two strings", [](std::size_t n) { return ReferencesXml("&lt;", 1024, n, false, 2); },
     8192, PlistProblem::kTooManyReferences},
    // Dictionary keys: a dictionary's keys, 11 bytes of tags each, count once per key in it.
    {"xml keys of 5 bytes", [](std::size_t n) { return DictionaryXml(NumberedKeys(n, 5)); }, 1024,
     PlistProblem::kTooManyKeys},
    {"xml colliding keys of 20 bytes", [](std::size_t n) { return DictionaryXml(CollidingKeys(n, 10)); }, 735,
     PlistProblem::kTooManyKeys},
    {"xml one key repeated", [](std::size_t n) { return DictionaryXml(std::vector<std::string>(n, "00000")); },
     1024, PlistProblem::kTooManyKeys},
    {"xml empty key elements",
     [](std::size_t n) { return XmlListOf("<dict>" + Repeat("<key/><true/>", static_cast<int>(n)) + "</dict>"); },
     1234, PlistProblem::kTooManyKeys},
    {"xml length of two keys",
     [](std::size_t n) { return DictionaryXml({std::string(n, 'a'), std::string(n, 'b')}); }, (1 << 22) - 11,
     PlistProblem::kTooManyKeys},
    {"xml keys summed over two dictionaries", [](std::size_t n) { return DictionaryXml(NumberedKeys(n, 5), 2); },
     724, PlistProblem::kTooManyKeys},
    {"binary keys of 5 bytes", [](std::size_t n) { return DictionaryBinary(NumberedKeys(n, 5)); }, 1024,
     PlistProblem::kTooManyKeys},
    {"binary one key repeated",
     [](std::size_t n) { return DictionaryBinary(std::vector<std::string>(n, "00000")); }, 1024,
     PlistProblem::kTooManyKeys},
    {"binary utf-16 keys of 3 units", [](std::size_t n) { return DictionaryBinary(NumberedKeys(n, 3), 1, true); },
     915, PlistProblem::kTooManyKeys},
    {"binary keys of a dictionary referred to twice",
     [](std::size_t n) { return DictionaryBinary(NumberedKeys(n, 5), 2); }, 724, PlistProblem::kTooManyKeys},
};

// Each instance reads one BoundCase.
class PlistBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(PlistBound, HoldsAtTheBoundAndNotPastIt)
{
  const BoundCase& c = GetParam();
  // Both lists are built before either is read, so the two checks below see lists that differ only
  // in n.
  const std::string at = c.list(c.at);
  const std::string past = c.list(c.at + 1);
  // At the bound the list must be read without any problem.
  EXPECT_EQ(Read(at), PlistProblem::kNone);
  // One step past, it must be refused with the case's own kind, not merely fail.
  EXPECT_EQ(Read(past), c.past);
}

// Instances are named from each case's `what`.
INSTANTIATE_TEST_SUITE_P(Lists, PlistBound, ::testing::ValuesIn(kBoundCases), NameFromWhat());

// What passes the check parses as before, in both forms, a name with
// character references in XML included.
TEST(ClassInfoFromText, ReadsBothFormsOfAState)
{
  const char* name = "Bass & Drums <live>";
  // Checks that the XML writer escapes &, < and > as references, so the XML pass below reads a
  // name through character references.
  EXPECT_NE(ClassInfoText(false, name).find("Bass &amp; Drums &lt;live&gt;"), std::string::npos);
  for (bool binary : {false, true}) {
    std::string problem;
    // ClassInfoFromXml is given the binary form as well and is expected to read it.
    plist_t dict = ClassInfoFromXml(ClassInfoText(binary, name), &problem);
    ASSERT_NE(dict, nullptr) << problem;
    ClassInfoContents contents;
    // Passes the identity and the data size of 16 that ClassInfoText wrote, so a mismatch in
    // either fails here rather than later.
    EXPECT_EQ(ReadClassInfo(dict, kIdentity, 16, &contents, nullptr), noErr);
    // The name must come back unescaped in both forms.
    EXPECT_EQ(contents.name, name);
    EXPECT_EQ(contents.data.size(), 16u);
    plist_free(dict);
  }
}

TEST(InfoPlistFromText, ReadsBothFormsWithTheirReferences)
{
  // The same Info.plist as XML and as binary made from that XML, so both forms must give identical
  // results.
  for (const std::string& text : {InfoPlistXml(), XmlToBinary(InfoPlistXml())}) {
    std::string problem;
    plist_t dict = PlistFromBytes(text, &problem);
    ASSERT_NE(dict, nullptr) << problem;
    // All 25 entries must survive.
    EXPECT_EQ(plist_dict_get_size(dict), 25u);
    const char* copyright = plist_get_string_ptr(plist_dict_get_item(dict, "NSHumanReadableCopyright"), nullptr);
    ASSERT_NE(copyright, nullptr);
    // The © character, the & and the quotes check that references and non-ASCII text read the same
    // in both forms.
    EXPECT_STREQ(copyright, "Copyright \u00A9 2024 Example Audio & Sons. \"Example\" is a trademark.");
    plist_free(dict);
  }
}

// One case of a message test: `problem` is the exact text the readers must give for `bytes`.
struct ProblemCase {
  const char* what;
  std::function<std::string()> bytes;
  const char* problem;
};
// Lets gtest print a failing case by its `what`.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.what; }

// Each refusal has its own message. Malformed lists begin "is not a property list", followed by a
// detail when one is known; the UTF-16 case has none.
const ProblemCase kProblemCases[] = {
    {"deep xml", [] { return NestedArraysXml(1000000); }, "nests values more than 16 levels deep"},
    {"deep binary", [] { return NestedArraysBinary(1000000); }, "nests values more than 16 levels deep"},
    {"shared binary", [] { return SharedBinary(256, 256); }, "holds more than 65536 values"},
    {"shared data", [] { return SharedPayloadBinary(0x4, 8192, 65535); },
     "expands to more than 16 MiB of strings and data"},
    {"references", [] { return ReferencesXml("&amp;", 1024, 16385); },
     "holds more than 16 MiB of strings with character references, counting a string once per reference"},
    {"colliding keys", [] { return DictionaryXml(CollidingKeys(32767, 15)); },
     "holds more than 16 MiB of dictionary keys, counting a dictionary's keys once per key"},
    {"binary keys", [] { return DictionaryBinary(NumberedKeys(1025, 5)); },
     "holds more than 16 MiB of dictionary keys, counting a dictionary's keys once per key"},
    {"utf-16 xml", [] { return Utf16(ClassInfoText(false)); }, "is not a property list"},
    {"malformed binary", [] { return BinaryPlist({ArrayObject({1})}); },
     "is not a property list: a reference leads to no object"},
    {"text", [] { return std::string("this is not a property list\n"); }, "is not a property list: line 1: syntax error"},
};

// Each test gets its own temporary directory, so the file written under Path() is not shared
// between cases.
class StateFileProblem : public ::testing::TestWithParam<ProblemCase> {
 protected:
  // The file is named with the .aupreset extension, inside this test's directory.
  std::string Path() const { return (mDir / "shape.aupreset").string(); }

 private:
  TempDir mDir;
};

TEST_P(StateFileProblem, IsSaidByTheReaders)
{
  // Built once so the in-memory reader and the file reader get the same bytes.
  const std::string bytes = GetParam().bytes();
  std::string problem;
  // The in-memory reader must refuse the bytes and give the exact message.
  EXPECT_EQ(ClassInfoFromXml(bytes, &problem), nullptr);
  EXPECT_EQ(problem, GetParam().problem);

  // The temporary stream is flushed and closed at the end of this statement, so the whole file
  // exists before ReadClassInfoFile opens it.
  std::ofstream(Path(), std::ios::binary) << bytes;
  // Cleared so the check below sees only the message from the file reader.
  problem.clear();
  // Reading the same bytes from a file must fail with the same message as reading them from
  // memory.
  EXPECT_EQ(ReadClassInfoFile(Path(), &problem), nullptr);
  EXPECT_EQ(problem, GetParam().problem);
}

// Instances are named from each case's `what`.
INSTANTIATE_TEST_SUITE_P(Lists, StateFileProblem, ::testing::ValuesIn(kProblemCases), NameFromWhat());

// A list refused as malformed says where and what: the line for XML.
const ProblemCase kMalformedCases[] = {
    {"mismatched tag", [] { return kXmlHead + "<array>\n<dict>\n</array>\n</plist>\n"; },
     "is not a property list: line 6: mismatched tag"},
    {"unknown element", [] { return kXmlHead + "<array>\n<uid>1</uid>\n</array>\n</plist>\n"; },
     "is not a property list: line 5: an unknown element <uid>"},
    {"element in a string", [] { return kXmlHead + "<string>a<b/></string>\n</plist>\n"; },
     "is not a property list: line 4: an element <b> inside a value's text"},
    {"text between values", [] { return kXmlHead + "<array>\n<true/>\nyes\n</array>\n</plist>\n"; },
     "is not a property list: line 6: text outside a value"},
    {"value without a key", [] { return kXmlHead + "<dict>\n<key>a</key><true/>\n<false/>\n</dict>\n</plist>\n"; },
     "is not a property list: line 6: a value in a dictionary has no key"},
    {"two top values", [] { return kXmlHead + "<true/>\n<false/>\n</plist>\n"; },
     "is not a property list: line 5: more than one value stands at the top"},
    {"plist inside a value", [] { return kXmlHead + "<array>\n<plist/>\n</array>\n</plist>\n"; },
     "is not a property list: line 5: a <plist> element inside another"},
    {"empty plist", [] { return kXmlHead + "</plist>\n"; }, "is not a property list: line 4: it holds no value"},
    {"internal subset", [] { return "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY a \"b\">\n]>\n<plist/>"; },
     "is not a property list: line 2: a document type with an internal subset is not read"},
    {"undefined entity", [] { return "<plist>\n<string>&nbsp;</string>\n</plist>\n"; },
     "is not a property list: line 2: undefined entity"},
    {"entity of an external document type",
     [] { return "<!DOCTYPE plist SYSTEM \"plist.dtd\">\n<plist>\n<string>&nbsp;</string>\n</plist>\n"; },
     "is not a property list: line 3: a reference to the entity 'nbsp', which XML does not define"},
    {"never closed", [] { return kXmlHead + "<array>\n<true/>\n"; }, "is not a property list: line 6: no element found"},
    {"empty", [] { return std::string(); }, "is not a property list: it is empty"},
    {"binary trailer", [] { return std::string("bplist00") + std::string(40, '\0'); },
     "is not a property list: its trailer is damaged"},
    {"binary key", [] { return BinaryPlist({{ContainerHead(0xD, 1), {1, 1}}, TrueObject()}); },
     "is not a property list: a dictionary key is not a string"},
    {"binary kind", [] { return BinaryPlist({{std::string(1, '\x70'), {}}}); },
     "is not a property list: an object of a kind that is not read (marker 0x70)"},
};

class MalformedList : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(MalformedList, SaysWhereAndWhat)
{
  std::string problem;
  PlistProblem kind = PlistProblem::kNone;
  // Three arguments ask for both the message and the kind of problem.
  EXPECT_EQ(PlistFromBytes(GetParam().bytes(), &problem, &kind), nullptr);
  // All of these must be refused as malformed, not as one of the limit kinds.
  EXPECT_EQ(kind, PlistProblem::kMalformed);
  // The exact text is compared, line number included.
  EXPECT_EQ(problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Lists, MalformedList, ::testing::ValuesIn(kMalformedCases), NameFromWhat());

// What XML allows and the lists of macOS hold: a byte-order mark, the
// document type line, an encoding declared, comments and instructions.
TEST(PlistFromBytes, ReadsWhatXmlAllowsAroundAList)
{
  // A UTF-8 byte-order mark; a standalone declaration with comments and a processing instruction
  // before and after; a bare <string> with no <plist> element; and a declared ISO-8859-1 encoding.
  const std::string lists[] = {
      "\xEF\xBB\xBF" + kXmlHead + "<string>x</string></plist>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- a preset -->\n<plist "
      "version=\"1.0\">\n<?app keep?>\n<string>x</string>\n<!-- end -->\n</plist>\n<!-- after -->\n",
      "<string>x</string>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>x</string></plist>",
  };
  for (const std::string& list : lists) {
    std::string problem;
    plist_t node = PlistFromBytes(list, &problem);
    // On failure the list and the reader's message are printed together.
    ASSERT_NE(node, nullptr) << list << ": " << problem;
    // Each of the four lists must yield the same string value "x".
    EXPECT_STREQ(plist_get_string_ptr(node, nullptr), "x");
    plist_free(node);
  }
}

TEST(StateFileSize, FileLargerThan16MiBIsRefusedForItsSize)
{
  TempDir dir;
  // The .aupreset name matches the kind of file ReadClassInfoFile reads.
  const std::string path = (dir / "large.aupreset").string();
  std::ofstream(path, std::ios::binary) << ClassInfoText(false);
  // std::filesystem::resize_file extends the file with zero bytes up to one byte past the limit,
  // so only the size can decide the refusal.
  std::filesystem::resize_file(path, kMaxPlistFileBytes + 1);
  std::string problem;
  // The file reader must refuse on size, with the size message rather than "is not a property
  // list".
  EXPECT_EQ(ReadClassInfoFile(path, &problem), nullptr);
  EXPECT_EQ(problem, "is larger than 16 MiB");

  problem.clear();
  // In memory the same limit holds: one byte over 16 MiB of spaces is refused for its size before
  // it is parsed.
  EXPECT_EQ(ClassInfoFromXml(std::string(kMaxPlistFileBytes + 1, ' '), &problem), nullptr);
  EXPECT_EQ(problem, "is larger than 16 MiB");
}

}  // namespace
