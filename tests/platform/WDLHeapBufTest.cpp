/*
 * Checks WDL_HeapBuf's size contract. A new buffer is empty with a null pointer, and growing keeps
 * the bytes. Requests it refuses, whether too large, negative or with allocation failing under
 * ReallocFailure, leave size, block and bytes as they were. Shrinking with the second argument
 * false keeps the block, and resizing to zero empties it. Copies are deep, or empty when
 * allocation fails. Fill is the shared set-up: it writes a NUL-terminated string so that later
 * checks can compare text.
 */
#include "platform/wdl/WDL_HeapBuf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <ostream>

#include "tests/support/ReallocFailure.h"

namespace {

// Sizes the buffer to the text plus its terminator ("kept" gives 5) and asserts that size before
// memcpy, so the copy never runs past a smaller block; a failed ASSERT here only returns from
// Fill.
void Fill(WDL_HeapBuf& hb, const char* text) {
  const int n = static_cast<int>(std::strlen(text)) + 1;
  hb.Resize(n);
  ASSERT_EQ(hb.GetSize(), n);
  std::memcpy(hb.Get(), text, static_cast<std::size_t>(n));
}

TEST(WDLHeapBuf, StartsEmpty) {
  WDL_HeapBuf hb;
  EXPECT_EQ(hb.GetSize(), 0);
  EXPECT_EQ(hb.Get(), nullptr);
}

TEST(WDLHeapBuf, GrowingKeepsContents) {
  WDL_HeapBuf hb;
  Fill(hb, "abc");
  hb.Resize(4000);
  EXPECT_EQ(hb.GetSize(), 4000);
  EXPECT_STREQ(static_cast<const char*>(hb.Get()), "abc");
}

// One row of the parameterised test below; what also becomes the generated case's name.
struct RefusedRequest {
  const char* what;  // case name
  int size;          // request
  bool injectFailure;  // allocation fails
};

// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const RefusedRequest& r, std::ostream* os) { *os << r.what; }

class WDLHeapBufRefused : public ::testing::TestWithParam<RefusedRequest> {};

// The expected size 5 is "kept" plus its terminator; Resize must also return the old, unchanged
// pointer.
TEST_P(WDLHeapBufRefused, KeepsOldSizeBufferAndContents) {
  WDL_HeapBuf hb;
  Fill(hb, "kept");
  void* before = hb.Get();
  void* result;
  {
    // The optional limits the injected failure to the single Resize call; it is destroyed at the
    // closing brace, so the checks after the block run with allocation working again.
    std::optional<ReallocFailure> noMemory;
    if (GetParam().injectFailure) noMemory.emplace();
    result = hb.Resize(GetParam().size);
  }
  EXPECT_EQ(hb.GetSize(), 5);
  EXPECT_EQ(hb.Get(), before);
  EXPECT_EQ(result, before);
  EXPECT_STREQ(static_cast<const char*>(hb.Get()), "kept");
}

// ShrinkWithoutMemory asks for 2 of the 5 bytes, so even a shrink made with the default second
// argument is refused, and keeps everything, when allocation fails.
INSTANTIATE_TEST_SUITE_P(Requests, WDLHeapBufRefused,
                         ::testing::Values(RefusedRequest{"Huge", INT_MAX, false},
                                           RefusedRequest{"Negative", -1, false},
                                           RefusedRequest{"GrowWithoutMemory", 64, true},
                                           RefusedRequest{"ShrinkWithoutMemory", 2, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// ReallocFailure stays alive for the whole test, so both calls must succeed without allocating: 6
// bytes shrink to 3 in the same block, and 7 still fits inside that kept block.
TEST(WDLHeapBuf, ShrinkWithoutResizeDownKeepsBlockAndReportsNewSize) {
  WDL_HeapBuf hb;
  Fill(hb, "abcdef");
  void* before = hb.Get();
  ReallocFailure noMemory;  // no allocation may be needed
  hb.Resize(3, false);
  EXPECT_EQ(hb.GetSize(), 3);
  EXPECT_EQ(hb.Get(), before);
  hb.Resize(7, false);  // back within the kept block
  EXPECT_EQ(hb.GetSize(), 7);
}

TEST(WDLHeapBuf, ResizeToZeroEmpties) {
  WDL_HeapBuf hb;
  Fill(hb, "x");
  // Resize(0) returns null as well as reporting size 0.
  EXPECT_EQ(hb.Resize(0), nullptr);
  EXPECT_EQ(hb.GetSize(), 0);
}

TEST(WDLHeapBuf, CopyIsDeep) {
  WDL_HeapBuf a;
  Fill(a, "one");
  WDL_HeapBuf b(a);
  ASSERT_EQ(b.GetSize(), 4);
  EXPECT_NE(b.Get(), a.Get());
  // Changing a's first byte must not show in b.
  static_cast<char*>(a.Get())[0] = 'X';
  EXPECT_STREQ(static_cast<const char*>(b.Get()), "one");
}

// A copy made while allocation fails comes out fully empty, never partly filled.
TEST(WDLHeapBuf, CopyWithoutMemoryIsEmpty) {
  WDL_HeapBuf a;
  Fill(a, "one");
  ReallocFailure noMemory;
  WDL_HeapBuf b(a);
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_EQ(b.Get(), nullptr);
}

}  // namespace
