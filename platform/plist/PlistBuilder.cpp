/*
 * Counts and assembles a property-list tree as a reader feeds it values in written order. Value()
 * counts each value against the depth, value and byte bounds, and Key() and HoldKey() count and
 * hold a dictionary key. Place() then hands the value over: it becomes the root or goes into the
 * innermost open level, and an array or dictionary opens a new level until Close() pops it. Fail()
 * keeps the first problem and frees the tree, after which the counting and placing calls refuse.
 */
#include "platform/plist/PlistBuilder.h"

#include <utility>

PlistBuilder::~PlistBuilder() { plist_free(root_); }

bool PlistBuilder::Value(std::uint64_t bytes)
{
  if (problem_ != PlistProblem::kNone) return false;
  // A value lies one level below the arrays and dictionaries open around it.
  if (open_ + 1 > kMaxPlistDepth) return Fail(PlistProblem::kTooDeep);
  if (!Element()) return false;
  // The test subtracts from the bound rather than adding, so the sum cannot overflow; bytes_ stays
  // at or below kMaxPlistBytes.
  if (bytes > kMaxPlistBytes - bytes_) return Fail(PlistProblem::kTooLarge);
  bytes_ += bytes;
  return true;
}

bool PlistBuilder::Element()
{
  if (problem_ != PlistProblem::kNone) return false;
  if (++values_ > kMaxPlistValues) return Fail(PlistProblem::kTooManyValues);
  return true;
}

bool PlistBuilder::References(std::uint64_t length, std::uint64_t references)
{
  if (problem_ != PlistProblem::kNone) return false;
  if (references == 0) return true;
  // Dividing instead of multiplying keeps length * references from overflowing. For example, with
  // a bound of 100, 40 used and 3 references, any length up to 20 is allowed.
  if (length > (kMaxPlistReferenceBytes - referenceBytes_) / references)
    return Fail(PlistProblem::kTooManyReferences);
  referenceBytes_ += length * references;
  return true;
}

bool PlistBuilder::WantsKey() const { return open_ > 0 && levels_[open_ - 1].dict && !levels_[open_ - 1].hasKey; }

// A dictionary of k keys of w bytes in all counts k * w; one more key of v
// bytes makes it (k + 1) * (w + v), that is w + v + k * v more.
bool PlistBuilder::CountKey(Level& level, std::uint64_t weight)
{
  constexpr std::uint64_t kTags = 11;  // <key></key>
  const std::uint64_t left = kMaxPlistKeyBytes - keyBytes_;
  if (left < kTags || weight > left - kTags) return Fail(PlistProblem::kTooManyKeys);
  const std::uint64_t v = weight + kTags;
  // Both tests keep the addition below within what is left, with no intermediate product
  // overflowing.
  if (level.keyBytes > left - v || level.keys > (left - v - level.keyBytes) / v)
    return Fail(PlistProblem::kTooManyKeys);
  // For example, 2 keys totalling 30 bytes plus a key of weight 4 (v is 15 with the tags) take the
  // dictionary from 2 * 30 = 60 to 3 * 45 = 135, adding 75.
  keyBytes_ += level.keyBytes + v + level.keys * v;
  level.keyBytes += v;
  ++level.keys;
  return true;
}

bool PlistBuilder::Key(std::uint64_t weight)
{
  if (problem_ != PlistProblem::kNone) return false;
  // The WantsKey() precondition guarantees an open dictionary at levels_[open_ - 1].
  return CountKey(levels_[open_ - 1], weight);
}

void PlistBuilder::HoldKey(std::string_view key)
{
  if (problem_ != PlistProblem::kNone) return;
  Level& level = levels_[open_ - 1];
  level.key.assign(key);
  level.hasKey = true;
}

bool PlistBuilder::Place(plist_t value)
{
  if (problem_ != PlistProblem::kNone) {
    plist_free(value);
    return false;
  }
  if (open_ == 0) {
    if (root_) {
      plist_free(value);
      return Fail(PlistProblem::kMalformed, "more than one value stands at the top");
    }
    root_ = value;
  } else if (Level& level = levels_[open_ - 1]; !level.dict) {
    // The array or dictionary takes ownership of the value, so it is not freed here.
    plist_array_append_item(level.node, value);
  } else if (level.hasKey) {
    plist_dict_set_item(level.node, level.key.c_str(), value);
    level.hasKey = false;
  } else {
    plist_free(value);
    return Fail(PlistProblem::kMalformed, "a value in a dictionary has no key");
  }
  const plist_type type = plist_get_node_type(value);
  if (type == PLIST_ARRAY || type == PLIST_DICT) {
    // Value() has made sure there is a level for what it holds.
    if (open_ == kMaxPlistDepth) return Fail(PlistProblem::kTooDeep);
    // The level only points at the node, which the tree above owns. It starts with no held key and
    // zero key counts.
    levels_[open_++] = Level{value, type == PLIST_DICT, {}, false, 0, 0};
  }
  return true;
}

void PlistBuilder::Close()
{
  // Resetting the slot drops a held key and the key counts, so the next dictionary opened at this
  // depth starts from zero.
  if (open_ > 0) levels_[--open_] = Level{};
}

plist_t PlistBuilder::Take()
{
  if (problem_ != PlistProblem::kNone) return nullptr;
  plist_t root = root_;
  // Clearing root_ passes ownership to the caller, so the destructor frees nothing afterwards.
  root_ = nullptr;
  open_ = 0;
  return root;
}

bool PlistBuilder::Fail(PlistProblem problem, std::string detail)
{
  // Only the first problem is kept. Later calls still drop the tree but leave Problem() and
  // Detail() as they were.
  if (problem_ == PlistProblem::kNone) {
    problem_ = problem;
    detail_ = std::move(detail);
  }
  plist_free(root_);
  root_ = nullptr;
  open_ = 0;
  return false;
}
