// What reading a property list costs in memory: a file that refers to one
// value many times is refused once the copies built for its references reach
// the bound on strings and data, so a few hundred kilobytes never become
// gigabytes.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/plist/PlistFile.h"
#include "tests/support/CountingMalloc.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/TempDir.h"

namespace {

TEST(PlistAllocation, SharedDataIsRefusedInMemoryOfTheBoundOnStringsAndData)
{
  // 8 KiB of data referred to 65535 times: 512 MiB if parsed.
  const std::string bytes = plistshapes::SharedPayloadBinary(0x4, 8192, 65535);
  TempDir dir;
  const std::string path = (dir / "shared.plist").string();
  std::ofstream(path, std::ios::binary) << bytes;

  std::string problem;
  const counting_malloc::PeakAbove peak;
  const plist_t list = ReadPlistFile(path, &problem);
  const std::size_t used = peak.Bytes();

  EXPECT_EQ(list, nullptr);
  if (list) plist_free(list);
  EXPECT_EQ(problem, "expands to more than 16 MiB of strings and data");
  // The file, the 16 MiB built before the bound is passed, and the values' nodes.
  EXPECT_LT(used, kMaxPlistBytes + 2 * bytes.size() + (std::size_t{1} << 20)) << "file of " << bytes.size() << " bytes";
}

}  // namespace
