// The property-list reader against the one it replaced (a shape check, then
// the library's own parser): every list the previous reader read gives the
// same tree, or differs where the reader departs from the library on purpose
// (PlistDifferential.h). The lists: those this program writes and reads, in
// the layouts of other writers; random lists in both forms; and a corpus
// found by fuzzing the two readers against each other. Each departure is
// pinned by a case of its own, with both trees.

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/state/ClassInfo.h"
#include "tests/support/NameFromWhat.h"
#include "tests/support/PlistDifferential.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/PlistWriting.h"
#include "tests/support/ReadWholeFile.h"

namespace {

using plistdiff::Compare;
using plistdiff::Comparison;
using plistdiff::Unexplained;
using plistwriting::Layout;

const Layout kLayouts[] = {
    {"the library's"},
    {"line ends of CR LF", "\r\n"},
    {"indented by spaces without declaration or document type", "\n", "    ", false, false},
    {"comments between values", "\n", "\t", true, true, true},
    {"keys in byte order, data in lines of 76", "\n", "\t", true, true, false, true, 76},
    {"one line, data unbroken", "", "", true, true, false, false, 0},
    {"numeric references, empty elements written out", "\n", "\t", true, true, false, false, 68, true, false,
     false},
    {"CDATA sections", "\n", "\t", true, true, false, false, 68, false, true},
};

const ClassInfoIdentity kIdentity{65536, 0x61756678, 0x626d726c, 0x46616c74};

// The states this program saves, named as a user might name them.
std::vector<plist_t> States()
{
  std::vector<plist_t> states;
  std::string data;
  for (int i = 0; i < 80; ++i) data += static_cast<char>(i * 37);
  for (const char* name : {"-", "Crunch", "Bass & Drums <live>", "\xC3\x9C" "berdrive \xE2\x99\xAB", "", "a\tb  "})
    states.push_back(MakeClassInfo(kIdentity, name, reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  return states;
}

std::string Xml(const std::string& value) { return plistshapes::XmlListOf(value); }

void ExpectSameTree(const std::string& what, const std::string& bytes)
{
  const Comparison c = Compare(bytes);
  ASSERT_NE(c.before, "(null)") << what << ": the previous reader refused it";
  EXPECT_EQ(c.now, c.before) << what << ": " << c.detail;
}

TEST(PlistDifferential, StatesGiveTheSameTreeInEveryLayoutAndTheBinaryForm)
{
  for (plist_t state : States()) {
    ExpectSameTree("as written", ClassInfoToXml(state));
    ExpectSameTree("binary", plistwriting::ToBinary(state));
    for (const Layout& layout : kLayouts) ExpectSameTree(layout.what, plistwriting::ToXml(state, layout));
    plist_free(state);
  }
}

TEST(PlistDifferential, InfoPlistGivesTheSameTreeInEveryLayoutAndTheBinaryForm)
{
  const std::string xml = plistshapes::InfoPlistXml();
  ExpectSameTree("as written", xml);
  plist_t list = PlistFromBytes(xml);
  ASSERT_NE(list, nullptr);
  ExpectSameTree("binary", plistwriting::ToBinary(list));
  for (const Layout& layout : kLayouts) ExpectSameTree(layout.what, plistwriting::ToXml(list, layout));
  plist_free(list);
}

TEST(PlistDifferential, RandomListsGiveTheSameTreeInEveryLayoutAndTheBinaryForm)
{
  plistwriting::RandomLists lists(20261215);
  for (int i = 0; i < 400; ++i) {
    plist_t list = lists.List();
    SCOPED_TRACE("list " + std::to_string(i) + ": " + plistdump::Dump(list));
    ExpectSameTree("binary", plistwriting::ToBinary(list));
    for (const Layout& layout : kLayouts) {
      // Line ends inside strings are read as LF by XML: a CR LF layout keeps them out.
      if (std::string(layout.lineEnd) == "\r\n") continue;
      ExpectSameTree(layout.what, plistwriting::ToXml(list, layout));
    }
    plist_free(list);
  }
}

// Values written as empty elements, or with no text or only white space,
// numbers with white space around a comment, and strings that the library
// ends at a NUL, read as the library reads them.
TEST(PlistDifferential, EmptyValuesReadAsTheLibraryReadsThem)
{
  using plistshapes::BinaryPlist;
  using plistshapes::StringObject;
  const std::string lists[] = {
      Xml("<array><date/><date></date><date> </date><integer/><integer></integer><integer> </integer>"
          "<real/><real></real><data/><data></data><data> </data><string/><string></string><string> </string>"
          "<key/><key></key><true></true><false> </false><array></array><dict></dict></array>"),
      Xml("<dict><key></key><string/><key>a</key><dict/></dict>"),
      // White space that begins a number is skipped only before any comment in it.
      Xml("<array><integer><!-- c --> -5</integer><integer> <!-- c -->-5</integer><integer>\t+7</integer></array>"),
      BinaryPlist({plistshapes::ArrayObject({1, 2}), StringObject(std::string("a\0b", 3)),
                   {plistshapes::ContainerHead(0xD, 1), {1, 3}}, plistshapes::TrueObject()}),
  };
  for (const std::string& list : lists) ExpectSameTree(list, list);
}

// The text of <integer>, <real>, <date> and <data>, read as the library reads
// it: random texts of the characters each is written in (and some that it is
// not), each in a list of its own, against the library's parser.
TEST(PlistDifferential, ValueTextReadsAsTheLibraryReadsIt)
{
  struct Kind {
    const char* element;
    const char* characters;
    std::size_t longest;
  };
  const Kind kinds[] = {
      {"integer", "0123456789xX-+ abcdefABCDEF\t", 14},
      {"real", "0123456789.eE-+xXpPnaifNAIF ", 14},
      {"date", "0123456789-T:Z x", 34},
      {"data", "AZaz09+/= \n!", 14},
  };
  std::mt19937 rng(20261215);
  for (const Kind& kind : kinds) {
    const std::string alphabet = kind.characters;
    for (int i = 0; i < 20000; ++i) {
      std::string text;
      if (std::string(kind.element) == "date" && rng() % 2) {
        // A date with a few characters changed, cut short at random.
        text = "2024-01-02T03:04:05Z";
        for (int k = 0; k < 3; ++k) text[rng() % text.size()] = alphabet[rng() % alphabet.size()];
        text.resize(rng() % 25);
      } else {
        for (std::size_t k = rng() % kind.longest; k > 0; --k) text += alphabet[rng() % alphabet.size()];
      }
      const std::string list = Xml(std::string("<") + kind.element + ">" + text + "</" + kind.element + ">");
      const Comparison c = Compare(list);
      ASSERT_EQ(c.now, c.before) << kind.element << " '" << text << "'";
    }
  }
}

// Inputs found by fuzzing the two readers against each other (tests/fuzz), most
// of them neither list nor well-formed: none may give a difference that is not
// made on purpose.
TEST(PlistDifferential, FuzzCorpusShowsNoDifferenceBeyondThoseMadeOnPurpose)
{
  const std::filesystem::path corpus = BRINDLEMOOR_PLIST_CORPUS;
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string bytes = ReadWholeFile(entry.path());
    const Comparison c = Compare(bytes);
    EXPECT_EQ(Unexplained(bytes, c), "") << entry.path().filename() << "\nbefore: " << c.before
                                         << "\nnow:    " << c.now << "\n" << c.detail;
  }
}

// Where the reader departs from the library on purpose: the bytes, and the
// trees the previous reader and this one make of them.
struct Departure {
  const char* what;
  std::function<std::string()> bytes;
  const char* before;
  const char* now;
};
void PrintTo(const Departure& d, std::ostream* os) { *os << d.what; }

const Departure kDepartures[] = {
    {"line ends in a string", [] { return Xml("<string>a\r\nb\rc</string>"); }, "\"a\\x0d\\x0ab\\x0dc\"",
     "\"a\\x0ab\\x0ac\""},
    {"a reference in an integer", [] { return Xml("<integer>&#49;2</integer>"); }, "int(0)", "int(12)"},
    {"a reference in data", [] { return Xml("<data>A&#65;EC</data>"); }, "data(03ae44)", "data(000102)"},
    {"a comment in data", [] { return Xml("<data>AA<!-- -->EC</data>"); }, "data()", "data(000102)"},
    {"a comment in a date",
     [] { return Xml("<date><!-- -->2024-01-02T03:04:05Z</date>"); }, "date(-3187382400/c1e7bf7310000000)",
     "date(725857445/41c5a1da52800000)"},
    {"an instruction in a string", [] { return Xml("<string>a<?x?>b</string>"); }, "(null)", "\"ab\""},
    {"a byte-order mark", [] { return "\xEF\xBB\xBF" + Xml("<true/>"); }, "(null)", "true"},
    {"an empty key element", [] { return Xml("<dict><key/><true/></dict>"); }, "(null)", "{\"\":true}"},
    {"an encoding declared", [] { return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE9</string></plist>"; },
     "\"\\xe9\"", "\"\\xc3\\xa9\""},
    {"bytes that are not UTF-8", [] { return Xml("<string>\xE9</string>"); }, "\"\\xe9\"", "(null)"},
    {"junk after the list", [] { return Xml("<true/>") + "junk"; }, "true", "(null)"},
    {"no end tag for <plist>", [] { return plistshapes::kXmlHead + "<true/>"; }, "true", "(null)"},
    {"an entity XML does not define", [] { return Xml("<string>&ampxyz;</string>"); }, "\"&\"", "(null)"},
    {"a reference to a surrogate", [] { return Xml("<string>&#xD800;</string>"); }, "\"\\xed\\xa0\\x80\"",
     "(null)"},
    {"a reference to a control character", [] { return Xml("<string>&#1;</string>"); }, "\"\\x01\"", "(null)"},
    {"two top values", [] { return Xml("<string>a</string><string>b</string>"); }, "\"a\"", "(null)"},
    {"a value after an empty top array", [] { return Xml("<array/><true/>"); }, "[true]", "(null)"},
    {"<plist> inside a value", [] { return Xml("<array><plist><true/></plist></array>"); }, "[true]", "(null)"},
    {"an internal subset", [] { return "<!DOCTYPE plist [ <!ENTITY a \"b\"> ]>" + Xml("<string>x</string>"); },
     "(null)", "(null)"},
    {"quoted text in an instruction", [] { return Xml("<?x \" ?>\"?><true/>"); }, "true", "(null)"},
    {"a binary dictionary that repeats a key",
     [] {
       using namespace plistshapes;
       return BinaryPlist({{ContainerHead(0xD, 2), {1, 1, 2, 3}}, StringObject("a"), TrueObject(),
                           {std::string(1, '\x08'), {}}});
     },
     "{\"a\":true,\"a\":false}", "{\"a\":false}"},
    {"a binary key holding U+0000",
     [] {
       using namespace plistshapes;
       return BinaryPlist({{ContainerHead(0xD, 1), {1, 2}}, StringObject(std::string("a\0b", 3), true),
                           TrueObject()});
     },
     plistdiff::kNotWalked, "{\"a\":true}"},
};

class PlistDeparture : public ::testing::TestWithParam<Departure> {};

TEST_P(PlistDeparture, IsMadeOnPurpose)
{
  const std::string bytes = GetParam().bytes();
  const Comparison c = Compare(bytes);
  EXPECT_EQ(c.before, GetParam().before);
  EXPECT_EQ(c.now, GetParam().now) << c.detail;
  EXPECT_EQ(Unexplained(bytes, c), "");
}

INSTANTIATE_TEST_SUITE_P(Lists, PlistDeparture, ::testing::ValuesIn(kDepartures), NameFromWhat());

}  // namespace
