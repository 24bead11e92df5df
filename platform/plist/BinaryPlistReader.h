#pragma once
// Binary property lists ("bplist00") read into a PlistBuilder, which counts
// every bound as the tree grows. The structure is walked here, by a loop with
// one entry per open array or dictionary, following every reference from the
// top object and building a value each time it is referred to, as the
// property-list library's own reader does; each value that holds no other is
// made by the library from its bytes (PlistLeaf.h), so that it is the value
// the library would make.
//
// The file: "bplist00", the objects, a table of where each object starts, and
// a trailer of 32 bytes: six unused, the sizes of an offset and of an object
// reference, the number of objects, the top object, where the table starts.
// An object begins with a marker byte, its kind in the high four bits: 0x0
// false (8) or true (9); 0x1 an integer of 2^n bytes; 0x2 a real of 2^n bytes;
// 0x3 a date; 0x4 data of n bytes; 0x5 an ASCII string of n bytes; 0x6 a
// UTF-16 string of n units; 0x8 a UID of n + 1 bytes; 0xA an array and 0xC a
// set of n references; 0xD a dictionary of n key references and n value
// references. A count of 15 is written as 0xF and an integer object after the
// marker.
//
// A list is refused as malformed where the library refuses it: an offset,
// reference or object that lies outside the objects, a count that runs past
// them, a dictionary key that is not a string, a kind the library does not
// read.

#include <string_view>

#include "platform/plist/PlistBuilder.h"

// Reads the list `bytes` holds into `builder`; false when it is refused, with
// the builder's Problem() and Detail() saying why.
bool ReadBinaryPlist(std::string_view bytes, PlistBuilder& builder);
