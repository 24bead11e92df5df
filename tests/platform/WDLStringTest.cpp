/*
 * Tests WDL_String: Get never returns null, Set copies its text, and when allocation fails, both
 * Set and copying leave an empty string rather than a truncated one.
 */
#include "platform/wdl/WDL_String.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/ReallocFailure.h"

namespace {

TEST(WDLString, EmptyStringIsNeverNull) {
  WDL_String s;
  ASSERT_NE(s.Get(), nullptr);
  EXPECT_STREQ(s.Get(), "");
  EXPECT_EQ(s.GetLength(), 0);
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "");
}

TEST(WDLString, SetCopiesTheText) {
  // GetLength counts the 16 characters without the terminator.
  char text[] = "Brindlemoor_View";
  WDL_String s;
  s.Set(text);
  text[0] = 'X';
  EXPECT_STREQ(s.Get(), "Brindlemoor_View");
  EXPECT_EQ(s.GetLength(), 16);
  s.Set("ab");
  EXPECT_STREQ(s.Get(), "ab");
  EXPECT_EQ(s.GetLength(), 2);
}

TEST(WDLString, SetWithoutMemoryLeavesStringEmpty) {
  WDL_String s;
  {
    ReallocFailure noMemory;
    s.Set("com.example.id");
  }
  EXPECT_STREQ(s.Get(), "");
  EXPECT_EQ(s.GetLength(), 0);
}

TEST(WDLString, LongerTextWithoutMemoryEmptiesRatherThanTruncates) {
  WDL_String s("ab");
  {
    ReallocFailure noMemory;
    s.Set("abcdefghijklmnop");
  }
  EXPECT_STREQ(s.Get(), "");
}

TEST(WDLString, CopyIsDeepAndEmptyWithoutMemory) {
  WDL_String a("bundle");
  WDL_String b(a);
  a.Set("other");
  EXPECT_STREQ(b.Get(), "bundle");

  ReallocFailure noMemory;
  WDL_String c(b);
  EXPECT_STREQ(c.Get(), "");
}

// "prefix-" is 7 characters, so the source pointer points into the string's own storage; Set must
// read it before reusing or freeing that storage.
TEST(WDLString, SetFromItsOwnTail) {
  WDL_String s("prefix-rest");
  s.Set(s.Get() + 7);
  EXPECT_STREQ(s.Get(), "rest");
}

}  // namespace
