// Property lists of 16 MiB, the largest file the reader takes, read through
// PlistFromBytes ("now/") beside the previous reader, the shape check and the
// library's parser ("before/"): plain lists of that size in both forms, and for
// each bound the list that comes closest to it in the way that costs most;
// then lists that must be refused, to show how soon they are (the library's
// parser would take seconds to minutes over them, or overflow its stack, so
// the previous reader is not run on those).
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
#include "tests/support/PlistWriting.h"
#include "tests/support/ShapeCheckedReader.h"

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

// The XML list in binary form, as the library writes it.
std::string Binary(const std::string& xml)
{
  plist_t list = PlistFromBytes(xml);
  std::string out = plistwriting::ToBinary(list);
  plist_free(list);
  return out;
}

// A list of 16 MiB of `count` strings with nothing else: in binary form, the
// strings fill what the offsets and references leave.
std::string StringsBinary(std::size_t count)
{
  // The header, the array's marker, count and references, each string's
  // marker and count, the offset table and the trailer; then the strings.
  const std::size_t fixed = 8 + 10 + 4 * count + 10 * count + 4 * (count + 1) + 32;
  const std::size_t each = (kMaxPlistFileBytes - fixed) / count;
  return BinaryPlist([&] {
    std::vector<BinaryObject> objects{ArrayObject({})};
    for (std::size_t i = 0; i < count; ++i) {
      objects[0].refs.push_back(i + 1);
      objects.push_back(StringObject(std::string(each, 'a')));
    }
    objects[0].head = ContainerHead(0xA, count);
    return objects;
  }());
}

const Case kCases[] = {
    // Plain lists of 16 MiB.
    {"accepted/plain: one string", true, [] { return ReferencesXml("", 0, kLongestString); }},
    {"accepted/plain: 65533 strings of 32 bytes", true,
     [] { return FilledArray(Repeat("<string>" + std::string(32, 'a') + "</string>", 65533)); }},
    {"accepted/plain: 5041 states, 13 values each", true,
     [] {
       const std::string state = "<dict><key>data</key><data>" + std::string(108, 'A') +
                                 "</data><key>manufacturer</key><integer>1181314164</integer><key>name</key>"
                                 "<string>Crunch</string><key>subtype</key><integer>1651340908</integer>"
                                 "<key>type</key><integer>1635083896</integer><key>version</key>"
                                 "<integer>65536</integer></dict>";
       return FilledArray(Repeat(state, (kMaxPlistValues - 3) / 13));
     }},
    {"accepted/plain binary: one string", true, [] { return StringsBinary(1); }},
    {"accepted/plain binary: 65533 strings", true, [] { return StringsBinary(65533); }},
    {"accepted/plain binary: 9362 dictionaries of three keys, values shared", true,
     [] {
       const std::string state = "<dict><key>data</key><data>" + std::string(108, 'A') +
                                 "</data><key>name</key><string>Crunch</string><key>version</key>"
                                 "<integer>65536</integer></dict>";
       return Binary(XmlListOf("<array>" + Repeat(state, (kMaxPlistValues - 1) / 7) + "</array>"));
     }},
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
    {"refused/nesting behind <?>: 15 MB", false, NestingBehindAnEmptyInstruction},
    {"refused/references behind <?>: 4 MB", false, ReferencesBehindAnEmptyInstruction},
    {"refused/nesting in quoted instructions", false, NestingInQuotedInstructions},
    {"refused/colliding keys: one dictionary of 32767", false,
     [] { return DictionaryXml(CollidingKeys(32767, 15)); }},
    {"refused/repeated keys: one dictionary of 16383 and 16383 repeats", false,
     [] {
       std::vector<std::string> keys = NumberedKeys(16383, 5);
       keys.resize(32766, keys.back());
       return DictionaryXml(keys);
     }},
};

template <bool kNow>
void ReadList(benchmark::State& state, const Case& c)
{
  const std::string bytes = c.bytes();
  for (auto _ : state) {
    std::string problem;
    plist_t list = kNow ? PlistFromBytes(bytes, &problem) : ReadThroughShapeCheck(bytes);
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
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark((std::string("now/") + c.name).c_str(), ReadList<true>, c)
        ->Unit(benchmark::kMillisecond)
        ->MinWarmUpTime(0.5);
    if (c.accepted)
      benchmark::RegisterBenchmark((std::string("before/") + c.name).c_str(), ReadList<false>, c)
          ->Unit(benchmark::kMillisecond)
        ->MinWarmUpTime(0.5);
  }
  return true;
}();

}  // namespace
