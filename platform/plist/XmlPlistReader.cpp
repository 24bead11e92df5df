#include "platform/plist/XmlPlistReader.h"

#include <expat.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/plist/XmlPlistText.h"

namespace {

enum class Element { kNone, kPlist, kArray, kDict, kKey, kString, kInteger, kReal, kDate, kData, kTrue, kFalse };

Element ElementNamed(const char* name)
{
  // One comparison for each name but those beginning with 'd'.
  const auto is = [name](const char* n, Element e) { return std::strcmp(name, n) == 0 ? e : Element::kNone; };
  switch (name[0]) {
    case 'p': return is("plist", Element::kPlist);
    case 'a': return is("array", Element::kArray);
    case 'k': return is("key", Element::kKey);
    case 's': return is("string", Element::kString);
    case 'i': return is("integer", Element::kInteger);
    case 'r': return is("real", Element::kReal);
    case 't': return is("true", Element::kTrue);
    case 'f': return is("false", Element::kFalse);
    case 'd':
      if (Element e = is("dict", Element::kDict); e != Element::kNone) return e;
      if (Element e = is("data", Element::kData); e != Element::kNone) return e;
      return is("date", Element::kDate);
    default: return Element::kNone;
  }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class XmlReader {
 public:
  XmlReader(std::string_view text, PlistBuilder& builder)
      : text_(text), builder_(builder), parser_(XML_ParserCreate(nullptr))
  {
  }
  ~XmlReader()
  {
    if (parser_) XML_ParserFree(parser_);
  }
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  bool Read()
  {
    if (!parser_) return builder_.Fail(PlistProblem::kMalformed, "no memory for the XML parser");
    if (text_.size() > INT_MAX) return builder_.Fail(PlistProblem::kFileTooLarge);
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser_, OnText);
    XML_SetCdataSectionHandler(parser_, OnCdataStart, OnCdataEnd);
    XML_SetCommentHandler(parser_, OnComment);
    XML_SetProcessingInstructionHandler(parser_, OnInstruction);
    XML_SetStartDoctypeDeclHandler(parser_, OnDoctype);
    XML_SetEntityDeclHandler(parser_, OnEntityDeclaration);
    XML_SetSkippedEntityHandler(parser_, OnSkippedEntity);
    // The whole text in one call: expat 2.5 parses a token that spans two
    // calls again from its start at each, which is quadratic in a long token.
    const XML_Status status = XML_Parse(parser_, text_.data(), static_cast<int>(text_.size()), XML_TRUE);
    if (builder_.Problem() != PlistProblem::kNone) return false;
    if (status != XML_STATUS_OK)
      return Malformed(XML_GetCurrentLineNumber(parser_), XML_ErrorString(XML_GetErrorCode(parser_)));
    if (!builder_.Complete()) return Malformed(XML_GetCurrentLineNumber(parser_), "it holds no value");
    return true;
  }

 private:
  static XmlReader& Of(void* data) { return *static_cast<XmlReader*>(data); }

  bool Malformed(XML_Size line, const std::string& what)
  {
    return builder_.Fail(PlistProblem::kMalformed, "line " + std::to_string(line) + ": " + what);
  }

  // Refuses the list at the current line and stops the parser.
  void Stop(const std::string& what)
  {
    if (builder_.Problem() == PlistProblem::kNone) Malformed(XML_GetCurrentLineNumber(parser_), what);
    XML_StopParser(parser_, XML_FALSE);
  }

  // Stops the parser when the builder has refused the list.
  void StopIfRefused()
  {
    if (builder_.Problem() != PlistProblem::kNone) XML_StopParser(parser_, XML_FALSE);
  }

  // Where the current event starts in the text, and its length there.
  std::size_t EventStart() const { return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_)); }
  std::size_t EventLength() const { return static_cast<std::size_t>(XML_GetCurrentByteCount(parser_)); }

  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) { Of(data).Start(name); }
  static void XMLCALL OnEnd(void* data, const XML_Char*) { Of(data).End(); }
  static void XMLCALL OnText(void* data, const XML_Char* s, int len) { Of(data).Text(s, static_cast<std::size_t>(len)); }
  static void XMLCALL OnCdataStart(void* data) { Of(data).Markup(true); }
  static void XMLCALL OnCdataEnd(void* data) { Of(data).inCdata_ = false; }
  static void XMLCALL OnComment(void* data, const XML_Char*) { Of(data).Markup(false); }
  static void XMLCALL OnInstruction(void* data, const XML_Char*, const XML_Char*) { Of(data).Markup(false); }
  static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int internalSubset)
  {
    if (internalSubset) Of(data).Stop("a document type with an internal subset is not read");
  }
  static void XMLCALL OnEntityDeclaration(void* data, const XML_Char* name, int, const XML_Char*, int,
                                          const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
  {
    Of(data).Stop(std::string("the entity '") + name + "' is declared; entities are not read");
  }
  static void XMLCALL OnSkippedEntity(void* data, const XML_Char* name, int)
  {
    Of(data).Stop(std::string("a reference to the entity '") + name + "', which XML does not define");
  }

  void Start(const char* name)
  {
    if (leaf_ != Element::kNone) return Stop(std::string("an element <") + name + "> inside a value's text");
    const Element element = ElementNamed(name);
    switch (element) {
      case Element::kNone: return Stop(std::string("an unknown element <") + name + ">");
      case Element::kPlist:
        // <plist> stands around the top value only.
        if (plistSeen_ || depth_ > 0) return Stop("a <plist> element inside another");
        plistSeen_ = true;
        if (!builder_.Element()) return StopIfRefused();
        break;
      case Element::kArray:
      case Element::kDict:
        if (!Placeable(false)) return;
        if (!builder_.Value() || !builder_.Place(element == Element::kDict ? plist_new_dict() : plist_new_array()))
          return StopIfRefused();
        ++depth_;
        break;
      default:
        isKey_ = element == Element::kKey && builder_.WantsKey();
        if (!Placeable(isKey_)) return;
        leaf_ = element;
        textStart_ = EventStart() + EventLength();
        value_.clear();
        references_ = 0;
        sawMarkup_ = false;
        break;
    }
  }

  // Whether a value (or a dictionary's key) may stand where the parser is;
  // stops it otherwise.
  bool Placeable(bool key)
  {
    if (depth_ == 0 && builder_.Complete()) {
      Stop("more than one value stands at the top");
      return false;
    }
    if (!key && builder_.WantsKey()) {
      Stop("a value in a dictionary has no key");
      return false;
    }
    return true;
  }

  void End()
  {
    if (leaf_ == Element::kNone) {
      // A container (expat has checked that it matches its start), or <plist>.
      if (depth_ > 0) {
        builder_.Close();
        --depth_;
      } else if (!builder_.Complete()) {
        Stop("it holds no value");
      }
      return;
    }
    const Element element = leaf_;
    leaf_ = Element::kNone;
    // An empty-element tag (<date/>) ends with an event of no bytes.
    const bool emptyTag = EventLength() == 0;
    const std::size_t written = emptyTag ? 0 : EventStart() - textStart_;
    if (!builder_.References(written, references_)) return StopIfRefused();
    const bool text = element == Element::kKey || element == Element::kString || element == Element::kData;
    if (!builder_.Value(text ? value_.size() : 0)) return StopIfRefused();
    if (isKey_) {
      if (!builder_.Key(written)) return StopIfRefused();
      builder_.HoldKey(value_);
      return;
    }
    plist_t value = nullptr;
    switch (element) {
      case Element::kKey:
      case Element::kString: value = plist_new_string(value_.c_str()); break;
      case Element::kInteger: value = IntegerFromText(value_); break;
      case Element::kReal: value = RealFromText(value_); break;
      case Element::kDate: value = DateFromText(value_, emptyTag); break;
      case Element::kData: value = DataFromText(value_); break;
      case Element::kTrue: value = plist_new_bool(1); break;
      case Element::kFalse: value = plist_new_bool(0); break;
      default: break;
    }
    if (!value) return Stop("a value the property-list library cannot make");
    if (!builder_.Place(value)) StopIfRefused();
  }

  void Text(const char* s, std::size_t len)
  {
    // A reference is handed over as text of its own, decoded (at most four
    // bytes); the text as written begins with its '&'.
    const bool reference = len <= 4 && !inCdata_ && text_[EventStart()] == '&';
    if (leaf_ == Element::kNone) {
      bool blank = !reference;
      for (std::size_t i = 0; blank && i < len; ++i) blank = IsSpace(s[i]);
      if (!blank) Stop("text outside a value");
      return;
    }
    if (reference) ++references_;
    if (leaf_ == Element::kTrue || leaf_ == Element::kFalse) return;
    if (!sawMarkup_ && value_.empty() && leaf_ != Element::kKey && leaf_ != Element::kString) {
      // White space that begins a number's, date's or data's text is not part of it.
      while (len > 0 && IsSpace(*s)) {
        ++s;
        --len;
      }
    }
    value_.append(s, len);
  }

  void Markup(bool cdata)
  {
    if (leaf_ == Element::kNone) {
      if (cdata) Stop("text outside a value");
      return;
    }
    sawMarkup_ = true;
    inCdata_ = cdata;
  }

  std::string_view text_;
  PlistBuilder& builder_;
  XML_Parser parser_;
  bool plistSeen_ = false;
  int depth_ = 0;                 // arrays and dictionaries open
  Element leaf_ = Element::kNone; // the value whose text is being read
  bool isKey_ = false;            // it is its dictionary's next key
  std::size_t textStart_ = 0;     // where its text starts
  std::string value_;             // its text so far
  std::size_t references_ = 0;    // references in it
  bool sawMarkup_ = false;        // a comment, instruction or CDATA section stood in it
  bool inCdata_ = false;
};

}  // namespace

bool ReadXmlPlist(std::string_view text, PlistBuilder& builder) { return XmlReader(text, builder).Read(); }
