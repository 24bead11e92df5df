/*
 * Checks that IPlugInstanceInfo's two strings start empty and that a copy gets strings of its own.
 * A copy made while reallocation fails ends up with empty strings, and the source keeps its text.
 */
#include "platform/iplug/IPlugStructs.h"

#include <gtest/gtest.h>

#include "tests/support/ReallocFailure.h"

namespace {

TEST(IPlugInstanceInfo, StartsWithEmptyStrings) {
  IPlugInstanceInfo info;
  EXPECT_STREQ(info.mBundleID.Get(), "");
  EXPECT_STREQ(info.mCocoaViewFactoryClassName.Get(), "");
}

TEST(IPlugInstanceInfo, CopyIsDeepStringByString) {
  IPlugInstanceInfo info;
  info.mBundleID.Set("com.faltenbrook.audiounit.Brindlemoor");
  info.mCocoaViewFactoryClassName.Set("Brindlemoor_View");
  IPlugInstanceInfo copy(info);
  // Changing the source after copying shows that the copy does not share its strings.
  info.mBundleID.Set("changed");
  info.mCocoaViewFactoryClassName.Set("");
  EXPECT_STREQ(copy.mBundleID.Get(), "com.faltenbrook.audiounit.Brindlemoor");
  EXPECT_STREQ(copy.mCocoaViewFactoryClassName.Get(), "Brindlemoor_View");
}

TEST(IPlugInstanceInfo, CopyWithoutMemoryHasEmptyStrings) {
  IPlugInstanceInfo info;
  info.mBundleID.Set("com.example.id");
  info.mCocoaViewFactoryClassName.Set("View");
  // While noMemory is in scope, reallocation fails for the copy below.
  ReallocFailure noMemory;
  IPlugInstanceInfo copy(info);
  EXPECT_STREQ(copy.mBundleID.Get(), "");
  EXPECT_STREQ(copy.mCocoaViewFactoryClassName.Get(), "");
  EXPECT_STREQ(info.mBundleID.Get(), "com.example.id");
}

}  // namespace
