#pragma once
// Values the library's setters cannot make as its readers make them. Its
// setters take a date as whole seconds and microseconds of 32 bits each, an
// integer as one of 64 bits marked signed, and a string up to its first NUL;
// its binary reader keeps a date's seconds as the double written, an integer
// written in 16 bytes as unsigned, and a UTF-16 string whole. So a value of
// the binary form is made by that reader from a list of the one object,
// which holds no reference and cannot nest.

#include <cstddef>
#include <cstdint>

#include <plist/plist.h>

// The value of the one binary object at [object, object + size): its marker
// byte and what follows it. Null when the library does not read it as a value
// (a null object, a UID above 2^32 - 1, an integer of 32 bytes, ...).
plist_t LeafFromBinaryObject(const unsigned char* object, std::size_t size);

// A date `seconds` after 2001-01-01 00:00:00 UTC, kept as that double.
plist_t NewDate(double seconds);

// An integer read from XML text above 2^63 - 1, kept as unsigned.
plist_t NewUnsignedInteger(std::uint64_t value);
