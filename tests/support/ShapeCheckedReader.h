#pragma once
// The reader this project used before its lists were built by PlistBuilder,
// kept to compare against: a shape check of the bytes, then the
// property-list library's own parser (plist_from_memory) on what passed it.
// The check counts depth, values, character references and dictionary keys
// by re-reading the text the way the library 2.2 tokenises it, in loops with
// no recursion. Where the two tokenise differently (a "<?>", quoted text in a
// processing instruction) the check can be shown one document while the
// parser builds another, so it stands only beside the tests and benchmarks
// that measure the reader against it, never before a file a user gives.

#include <cstddef>
#include <string>
#include <string_view>

#include <plist/plist.h>

#include "platform/plist/PlistLimits.h"

enum class PlistShape {
  kWithinLimits,       // the parser may be given it (it may still find the list malformed)
  kTooDeep,            // nested deeper than kMaxPlistDepth levels
  kTooManyValues,      // more than kMaxPlistValues values
  kTooLarge,           // strings and data of more than kMaxPlistBytes once parsed
  kTooManyReferences,  // character references in more than kMaxPlistReferenceBytes
  kTooManyKeys,        // dictionary keys of more than kMaxPlistKeyBytes
  kMalformed,          // a binary list whose structure cannot be followed, or XML markup
                       // that is never closed, that readers could end in two places,
                       // or that holds a NUL byte (UTF-16 text, for one)
};

// The shape of the XML or binary property list in bytes[0, size). A binary list
// is one that begins with "bplist00", as the parser decides.
PlistShape CheckPlistShape(const char* bytes, std::size_t size);

// What the previous reader made of the bytes: the list, or null with what the
// check found (kWithinLimits when the library's parser refused it).
plist_t ReadThroughShapeCheck(std::string_view bytes, PlistShape* shape = nullptr);
