#pragma once
// The bounds every property list is read within, XML or binary, and the
// problems a reader reports. The bounds are counted by PlistBuilder as the
// tree grows, so that a list can neither exhaust memory nor overflow the stack
// (the property-list library frees a tree recursively, once per level), and
// the library's tree takes time close to linear in the list's size to build.

#include <cstddef>
#include <string>

// The most bytes a property list may have (16 MiB). A saved state is a few
// hundred bytes and a bundle's Info.plist a few kilobytes; a larger file is
// refused without being read whole.
constexpr std::size_t kMaxPlistFileBytes = std::size_t{1} << 24;

// The most levels of nesting a list may have: the top value is level 1 and
// each array or dictionary adds a level for what it holds (a saved state needs
// two). In XML the <plist> element around the top value is not counted.
constexpr int kMaxPlistDepth = 16;

// The most values a list may hold, keys included: in XML every element, the
// <plist> element too; in a binary list every object each time it is referred
// to (a binary list can refer to one value many times).
constexpr std::size_t kMaxPlistValues = 65536;

// The most bytes of strings and data a list may expand to (16 MiB), counting a
// value once for every reference to it, a binary UTF-16 string at three bytes
// per unit. An XML list holds each value once, in at least as many bytes as it
// expands to, so the bound on its size bounds it too.
constexpr std::size_t kMaxPlistBytes = std::size_t{1} << 24;

// The most bytes of XML text holding character references a list may have
// (16 MiB), counting the text of a value once for every reference in it. The
// text is what stands between the value's tags, as written; a reference is an
// entity or character reference outside CDATA sections ("&amp;", "&lt;",
// "&#65;", "&#x41;"). A string of 8 KiB may be references alone; one that
// fills the largest file may hold one.
constexpr std::size_t kMaxPlistReferenceBytes = std::size_t{1} << 24;

// The most bytes of dictionary keys a list may have (16 MiB), counting the keys
// of a dictionary once for every key it holds, a repeated key each time. A key
// counts as XML writes it: its text between the tags, as written (in a binary
// list three bytes per UTF-16 unit), and the 11 bytes of <key></key>. For a new
// key the library's dictionary makes at most a comparison and a few steps for
// every key before it, and a comparison reads at most the new key. A
// dictionary of 700 keys of 20 bytes is within the bound.
constexpr std::size_t kMaxPlistKeyBytes = std::size_t{1} << 24;

// What is wrong with a list a reader refused.
enum class PlistProblem {
  kNone,
  kFileTooLarge,       // more than kMaxPlistFileBytes
  kTooDeep,            // nested deeper than kMaxPlistDepth levels
  kTooManyValues,      // more than kMaxPlistValues values
  kTooLarge,           // strings and data of more than kMaxPlistBytes
  kTooManyReferences,  // character references in more than kMaxPlistReferenceBytes
  kTooManyKeys,        // dictionary keys of more than kMaxPlistKeyBytes
  kMalformed,          // not a property list: not well-formed XML, a binary list whose
                       // structure cannot be followed, or what a list may not hold
};

// What is wrong, worded to follow the name of a file: "is larger than 16 MiB",
// "nests values more than 16 levels deep", ..., "is not a property list", with
// ": <detail>" after the last when a detail is given. Empty for kNone.
std::string PlistProblemText(PlistProblem problem, const std::string& detail = {});
