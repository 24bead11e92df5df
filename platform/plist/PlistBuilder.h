#pragma once
// A property list built in the library's tree one value at a time, in the
// order the list is written, by the readers of both forms (XmlPlistReader,
// BinaryPlistReader). Every bound of PlistLimits.h is counted here as the tree
// grows: a reader asks Value() before it makes a value, and what is built is
// therefore always what was counted. Nothing here recurses, and the memory it
// keeps beyond the tree is one entry per open level.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <plist/plist.h>

#include "platform/plist/PlistLimits.h"

class PlistBuilder {
 public:
  PlistBuilder() = default;
  ~PlistBuilder();
  PlistBuilder(const PlistBuilder&) = delete;
  PlistBuilder& operator=(const PlistBuilder&) = delete;

  // Counts a value at the current place, before it is made: `bytes` of string
  // or data (0 for anything else). False once a bound is passed.
  bool Value(std::uint64_t bytes = 0);

  // Counts an element that is no value (XML's <plist> element); false past
  // the bound on values.
  bool Element();

  // Counts `references` character references in XML text of `length` bytes;
  // false past the bound.
  bool References(std::uint64_t length, std::uint64_t references);

  // True when the current place is a dictionary waiting for a key.
  bool WantsKey() const;

  // Counts the dictionary's next key, after Value() and before it is made:
  // `weight` is what it counts against the bound on key bytes (its text as
  // written, without the tags). Call only when WantsKey().
  bool Key(std::uint64_t weight);

  // Holds the key counted for the value that follows (a copy of it).
  void HoldKey(std::string_view key);

  // Places a value made after Value() (the builder owns it from here): the
  // top value, the next item of an array, or the value of the key held. An
  // array or dictionary is opened: what follows goes into it until Close().
  // False, with the value freed, where a dictionary has no key for it.
  bool Place(plist_t value);

  // Closes the innermost open array or dictionary. A key held without a value
  // is dropped.
  void Close();

  // True once the top value is placed and every level closed.
  bool Complete() const { return root_ && open_ == 0; }

  // The list, owned by the caller from here; null when none was built.
  plist_t Take();

  // Refuses the list: the tree is dropped, and Problem() and Detail() say why.
  // Returns false, for readers that return it.
  bool Fail(PlistProblem problem, std::string detail = {});
  PlistProblem Problem() const { return problem_; }
  const std::string& Detail() const { return detail_; }

 private:
  struct Level {
    plist_t node = nullptr;
    bool dict = false;
    std::string key;          // the key waiting for its value
    bool hasKey = false;
    std::uint64_t keys = 0;   // keys of the dictionary so far
    std::uint64_t keyBytes = 0;
  };

  bool CountKey(Level& level, std::uint64_t weight);

  plist_t root_ = nullptr;
  std::array<Level, kMaxPlistDepth> levels_{};
  int open_ = 0;
  std::uint64_t values_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t referenceBytes_ = 0;
  std::uint64_t keyBytes_ = 0;
  PlistProblem problem_ = PlistProblem::kNone;
  std::string detail_;
};
