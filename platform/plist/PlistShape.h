#pragma once
// The shape of a property list, read from its bytes without building it. The
// property-list library recurses once per level of nesting (its binary parser,
// and plist_free on a list of either form), and builds each value a binary
// list refers to as often as it is referred to: a file nested a million levels
// deep overflows the stack, and a few hundred bytes of shared references
// expand to billions of values, or a few kilobytes to gigabytes of data.
// Its XML parser also spends more than linear time on two things: it moves
// the rest of a string's text once for every character reference it decodes
// (a megabyte of "&amp;" takes seconds, sixteen over a quarter of an hour),
// and it compares a new dictionary key with the keys before it (all of them up
// to 250 keys, then those in its bucket of a 4096-bucket hash table, which
// crafted keys fill alone; a repeated key also walks the dictionary's list to
// the earlier one, twice). Files are checked here, by loops with no recursion,
// in memory that does not grow with the file and in time linear in it, before
// the parser sees them.

#include <cstddef>
#include <string>

// The most levels of nesting a list may have: the top value is level 1 and
// each array or dictionary adds a level for what it holds (a saved state needs
// two). In XML the <plist> element around the top value is not counted.
constexpr int kMaxPlistDepth = 16;

// The most values a list may hold, keys included: in XML every element, in a
// binary list every object each time it is referred to.
constexpr std::size_t kMaxPlistValues = 65536;

// The most bytes of strings and data a binary list may expand to (16 MiB),
// counting a value once for every reference to it, a UTF-16 string at three
// bytes per unit. An XML list holds each value once, in at least as many bytes
// as it expands to, so the bound on its size bounds it.
constexpr std::size_t kMaxPlistBytes = std::size_t{1} << 24;

// The most bytes of strings and keys holding character references an XML list
// may have (16 MiB, as many as the largest file), counting a string once for
// every reference in it. A string is its text between the tags around it, as
// written; a reference is any '&' in it outside comments and CDATA sections
// ("&amp;", "&lt;", "&#65;", "&#x41;", and what the parser takes for one, such
// as "&ampxyz;"). Decoding a reference moves at most the string's text, so the
// parser moves at most this many bytes for all of them. A string of 8 KiB may
// be references alone; one that fills the largest file may hold one.
constexpr std::size_t kMaxPlistReferenceBytes = std::size_t{1} << 24;

// The most bytes of dictionary keys a list may have (16 MiB), counting the keys
// of a dictionary once for every key it holds, a repeated key each time. A key
// counts as XML writes it: its text between the tags, as written (in a binary
// list three bytes per UTF-16 unit), and the 11 bytes of <key></key>. For a
// new key the XML parser makes at most a comparison and a few steps along the
// dictionary for every key before it, and a comparison reads at most the new
// key. A dictionary of 700 keys of 20 bytes is within the bound. Binary
// dictionaries are built without comparisons but held to the same bound, so
// that a list is accepted or refused alike in either form.
constexpr std::size_t kMaxPlistKeyBytes = std::size_t{1} << 24;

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

// What is wrong with a list of that shape, worded to follow the name of the
// file ("nests values more than 16 levels deep"); empty for kWithinLimits.
std::string PlistShapeProblem(PlistShape shape);
