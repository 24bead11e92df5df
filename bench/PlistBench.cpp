// Property lists of 16 MiB, the largest file the reader takes, read through
// PlistFromBytes: for each bound of the shape check the list that comes
// closest to it in the way that costs the parser most, side by side with plain
// lists of the same size; then the lists the check refuses that the parser
// would take seconds to minutes over, to show how soon they are refused.
//
//   bench_plist --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// gives the medians. Every list named "accepted" must be read; every one
// named "refused" must be refused (the run stops with an error otherwise).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/plist/PlistFile.h"
#include "platform/plist/PlistLimits.h"
#include "tests/support/PlistShapes.h"

namespace {

using namespace plistshapes;

std::string Repeat(const std::string& s, std::size_t n)
{
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// An array of `values`, then a plain string that makes the file 16 MiB.
std::string FilledArray(const std::string& values)
{
  const std::size_t used = XmlListOf("<array>" + values + "<string></string></array>").size();
  return XmlListOf("<array>" + values + "<string>" + std::string(kMaxPlistFileBytes - used, 'a') +
                   "</string></array>");
}

// `count` strings, each `reference` `per` times.
std::string ReferenceStrings(const std::string& reference, std::size_t per, std::size_t count)
{
  return Repeat("<string>" + Repeat(reference, per) + "</string>", count);
}

// As many dictionaries of `keys` as the bound on key bytes takes.
std::string DictionariesAtTheBound(const std::vector<std::string>& keys)
{
  std::size_t bytes = 0;
  for (const std::string& key : keys) bytes += key.size() + 11;
  return Repeat(DictionaryElement(keys), kMaxPlistKeyBytes / (keys.size() * bytes));
}

// `distinct` keys of two digits, then the last of them again until there are `count`.
std::vector<std::string> RepeatedKeys(std::size_t distinct, std::size_t count)
{
  std::vector<std::string> keys = NumberedKeys(distinct, 2);
  keys.resize(count, keys.back());
  return keys;
}

// `count` keys of `prefix` bytes of 'p' and four digits.
std::vector<std::string> PrefixedKeys(std::size_t count, std::size_t prefix)
{
  std::vector<std::string> keys = NumberedKeys(count, 4);
  for (std::string& key : keys) key.insert(0, prefix, 'p');
  return keys;
}

// The length of the one string of a 16 MiB list.
const std::size_t kLongestString = kMaxPlistFileBytes - ReferencesXml("", 0, 0).size();

struct Case {
  const char* name;
  bool accepted;
  std::function<std::string()> bytes;
};

const Case kCases[] = {
    // Plain lists of 16 MiB.
    {"accepted/plain: one string", true, [] { return ReferencesXml("", 0, kLongestString); }},
    {"accepted/plain: 65533 strings of 32 bytes", true,
     [] { return FilledArray(Repeat("<string>" + std::string(32, 'a') + "</string>", 65533)); }},
    // Character references, 16 MiB of string text each way: one reference
    // that moves the whole file, or as many of the shortest references as
    // 65533 strings can hold (n of b bytes in each: 65533 * n * n * b bytes).
    {"accepted/named reference in a string of 16 MiB", true, [] { return ReferencesXml("&amp;", 1, kLongestString); }},
    {"accepted/numeric reference in a string of 16 MiB", true,
     [] { return ReferencesXml("&#65;", 1, kLongestString); }},
    {"accepted/named references: 65533 strings of 8 &lt;", true,
     [] { return FilledArray(ReferenceStrings("&lt;", 8, 65533)); }},
    {"accepted/decimal references: 65533 strings of 8 &#9;", true,
     [] { return FilledArray(ReferenceStrings("&#9;", 8, 65533)); }},
    {"accepted/hexadecimal references: 65533 strings of 7 &#x9;", true,
     [] { return FilledArray(ReferenceStrings("&#x9;", 7, 65533)); }},
    {"accepted/references: one string of 8 KiB of them", true,
     [] { return FilledArray(ReferenceStrings("&lt;", 2048, 1)); }},
    // Dictionary keys, at 16 MiB of key bytes.
    {"accepted/colliding keys: one dictionary of 735", true,
     [] { return FilledArray(DictionaryElement(CollidingKeys(735, 10))); }},
    {"accepted/colliding keys: 40 dictionaries of 128", true,
     [] { return FilledArray(DictionariesAtTheBound(CollidingKeys(128, 7))); }},
    {"accepted/keys of 2 bytes: 129 dictionaries of 100", true,
     [] { return FilledArray(DictionariesAtTheBound(NumberedKeys(100, 2))); }},
    {"accepted/repeated keys: 129 dictionaries of 50 and 50 repeats", true,
     [] { return FilledArray(DictionariesAtTheBound(RepeatedKeys(50, 100))); }},
    {"accepted/keys sharing 1000 bytes: one dictionary of 128", true,
     [] { return FilledArray(DictionaryElement(PrefixedKeys(128, 1000))); }},
    // What the parser would take seconds to minutes over.
    {"refused/amp: string of 1 MB", false, [] { return ReferencesXml("&amp;", 200000, 1000000); }},
    {"refused/amp: string of 4 MB", false, [] { return ReferencesXml("&amp;", 800000, 4000000); }},
    {"refused/amp: string of 16 MiB", false,
     [] { return ReferencesXml("&amp;", kLongestString / 5, kLongestString); }},
    {"refused/decimal: string of 1 MB", false, [] { return ReferencesXml("&#65;", 200000, 1000000); }},
    {"refused/lt: key of 1 MB", false, [] { return ReferencesXml("&lt;", 250000, 1000000, true); }},
    {"refused/colliding keys: one dictionary of 32767", false,
     [] { return DictionaryXml(CollidingKeys(32767, 15)); }},
    {"refused/repeated keys: one dictionary of 16383 and 16383 repeats", false,
     [] {
       std::vector<std::string> keys = NumberedKeys(16383, 5);
       keys.resize(32766, keys.back());
       return DictionaryXml(keys);
     }},
};

void ReadList(benchmark::State& state, const Case& c)
{
  const std::string bytes = c.bytes();
  for (auto _ : state) {
    std::string problem;
    plist_t list = PlistFromBytes(bytes, &problem);
    if ((list != nullptr) != c.accepted) {
      state.SkipWithError(list ? "read, but should be refused" : ("refused: " + problem).c_str());
      plist_free(list);
      break;
    }
    state.PauseTiming();
    plist_free(list);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

const bool kRegistered = [] {
  for (const Case& c : kCases) benchmark::RegisterBenchmark(c.name, ReadList, c)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
