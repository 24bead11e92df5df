// libFuzzer target: the property-list reader on any bytes. For every input it
// reads, the tree must lie within the bounds (measured here on the tree,
// without recursion); and beside the reader it replaced (the shape check,
// then the library's parser), it may differ only where it does on purpose
// (tests/support/PlistDifferential.h). The corpus it grows is replayed by
// PlistDifferentialTest.
//
//   cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRINDLEMOOR_FUZZ=ON
//   cmake --build build-fuzz --target plist_fuzz
//   build-fuzz/tests/fuzz/plist_fuzz -max_len=4096 -timeout=5 corpus/ tests/data/plist-corpus/

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plist/PlistFile.h"
#include "tests/support/PlistDifferential.h"

namespace {

// Depth, values (keys counted) and bytes of strings, keys and data of a tree.
struct Measure {
  int depth = 0;
  std::uint64_t values = 0;
  std::uint64_t bytes = 0;
};

Measure MeasureTree(plist_t root)
{
  Measure m;
  std::vector<std::pair<plist_t, int>> todo{{root, 1}};
  while (!todo.empty()) {
    const auto [node, level] = todo.back();
    todo.pop_back();
    ++m.values;
    if (level > m.depth) m.depth = level;
    std::uint64_t len = 0;
    switch (plist_get_node_type(node)) {
      case PLIST_STRING: plist_get_string_ptr(node, &len); break;
      case PLIST_DATA: plist_get_data_ptr(node, &len); break;
      case PLIST_ARRAY:
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i) todo.push_back({plist_array_get_item(node, i), level + 1});
        break;
      case PLIST_DICT:
        for (const auto& [key, value] : plistdump::DictItems(node)) {
          ++m.values;
          m.bytes += key.size();
          todo.push_back({value, level + 1});
        }
        break;
      default: break;
    }
    m.bytes += len;
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  plist_t list = PlistFromBytes(bytes);
  if (list) {
    const Measure m = MeasureTree(list);
    plist_free(list);
    if (m.depth > kMaxPlistDepth || m.values > kMaxPlistValues || m.bytes > kMaxPlistBytes) {
      std::fprintf(stderr, "a list past the bounds was read: depth %d, %llu values, %llu bytes\n", m.depth,
                   static_cast<unsigned long long>(m.values), static_cast<unsigned long long>(m.bytes));
      std::abort();
    }
  }
  const plistdiff::Comparison c = plistdiff::Compare(bytes);
  const std::string why = plistdiff::Unexplained(bytes, c);
  if (!why.empty()) {
    std::fprintf(stderr, "%s\nbefore: %s\nnow:    %s\n%s\n", why.c_str(), c.before.c_str(), c.now.c_str(),
                 c.detail.c_str());
    std::abort();
  }
  return 0;
}
