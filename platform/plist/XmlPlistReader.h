#pragma once
// XML property lists read with expat, an XML parser that checks that a
// document is well-formed and keeps no recursion of its own, into a
// PlistBuilder, which counts every bound as the tree grows.
//
// The elements are those of Apple's property-list DTD: <plist> around the top
// value (which may also stand alone), <array>, <dict> with <key> before each
// value, <string>, <integer>, <real>, <date>, <data>, <true/> and <false/>;
// their text is read as the property-list library reads it (XmlPlistText.h).
// Anything else is refused as malformed, with the line it is on: markup that
// is not well-formed, an unknown element, an element inside a value's text,
// text other than white space between values, more than one top value, a
// document type with an internal subset (where entities are declared), and a
// reference to an entity that is not XML's own. The text's encoding is the one
// it declares (UTF-8 when none), and a UTF-8 byte-order mark may begin it.

#include <string_view>

#include "platform/plist/PlistBuilder.h"

// Reads the list `text` holds into `builder`; false when it is refused, with
// the builder's Problem() and Detail() saying why.
bool ReadXmlPlist(std::string_view text, PlistBuilder& builder);
