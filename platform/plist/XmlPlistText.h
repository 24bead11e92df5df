#pragma once
// The values of XML property-list elements made from their text, read as the
// property-list library (libplist 2.2) reads them, so that a list gives the
// same tree as it did when the library parsed it. The text is the element's
// character data as an XML parser hands it over, references decoded; for
// <integer>, <real>, <date> and <data> without the spaces, tabs and line ends
// that stand before anything else in it.

#include <string>

#include <plist/plist.h>

// <integer>: an optional sign, then what strtoull reads with base 0 (decimal,
// 0x hexadecimal, 0 octal), 0 for text it cannot read; negated for '-'. A
// value above 2^63 - 1 without '-' is kept as unsigned.
plist_t IntegerFromText(const std::string& text);

// <real>: what strtod reads, 0 for text it cannot read.
plist_t RealFromText(const std::string& text);

// <date>: "YYYY-MM-DDThh:mm:ssZ" as strptime reads it, fields it does not reach
// left zero; text shorter than 11 or longer than 31 bytes is 1970-01-01. An
// empty-element tag (<date/>) is 2001-01-01.
plist_t DateFromText(const std::string& text, bool emptyTag);

// <data>: Base64 in groups of four characters, white space and characters
// outside the alphabet skipped; a byte is made of two neighbouring characters
// of a group where neither is '=', and a last group of fewer than four
// characters is dropped. The bytes are decoded over the text.
plist_t DataFromText(std::string& text);
