/*
 * Checks ByteChunk, an append-only byte buffer. PutDouble stores each value as 8 little-endian
 * IEEE 754 bytes and returns the new size, and GetDouble reads from an offset and returns the
 * offset after the value. Reads past the end and invalid puts return -1 and leave the chunk and
 * the destination as they were. PutChunk appends another chunk's bytes, and also works when the
 * chunk appends itself.
 */
#include "platform/iplug/IPlugStructs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Copies the chunk's Size bytes into a vector so whole contents compare with EXPECT_EQ.
std::vector<uint8_t> Bytes(const ByteChunk& c) { return {c.GetData(), c.GetData() + c.Size()}; }

TEST(ByteChunk, DoublesAreLittleEndianIEEE754) {
  ByteChunk c;
  EXPECT_EQ(c.PutDouble(10.0), 8);
  EXPECT_EQ(c.PutDouble(1.0), 16);
  // 10.0 has the bits 0x4024000000000000 and 1.0 has 0x3FF0000000000000; written lowest byte
  // first, each gives six zero bytes followed by its two high bytes.
  EXPECT_EQ(Bytes(c), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
}

TEST(ByteChunk, GetDoubleReadsBackAndAdvances) {
  ByteChunk c;
  c.PutDouble(-2.5);
  c.PutDouble(4.97);
  double a = 0.0, b = 0.0;
  const int next = c.GetDouble(&a, 0);
  EXPECT_EQ(next, 8);
  EXPECT_EQ(c.GetDouble(&b, next), 16);
  EXPECT_EQ(a, -2.5);
  EXPECT_EQ(b, 4.97);
}

TEST(ByteChunk, ReadingPastTheEndFailsAndLeavesDestination) {
  ByteChunk c;
  c.PutDouble(1.0);
  const uint8_t partial[3] = {1, 2, 3};
  c.PutBytes(partial, 3);
  double v = 7.0;
  // The chunk holds 11 bytes, so a read at 8 would need bytes 8 to 15. The negative offset and the
  // offset of 100 also fail, and v keeps 7.0 through all three.
  EXPECT_EQ(c.GetDouble(&v, 8), -1);   // only 3 bytes left
  EXPECT_EQ(c.GetDouble(&v, -1), -1);
  EXPECT_EQ(c.GetDouble(&v, 100), -1);
  EXPECT_EQ(v, 7.0);
}

TEST(ByteChunk, BadPutArgumentsChangeNothing) {
  ByteChunk c;
  c.PutDouble(1.0);
  EXPECT_EQ(c.PutBytes(nullptr, 4), -1);
  EXPECT_EQ(c.PutBytes("x", -1), -1);
  EXPECT_EQ(c.Size(), 8);
}

TEST(ByteChunk, PutChunkAppendsIncludingItself) {
  ByteChunk a, b;
  a.PutDouble(1.0);
  b.PutDouble(10.0);
  EXPECT_EQ(a.PutChunk(b), 16);
  // Appending a to itself doubles its 16 bytes: 1.0 at 0, 10.0 at 8, 1.0 at 16 and 10.0 at 24,
  // which is why offset 24 reads 10.0 and returns 32.
  EXPECT_EQ(a.PutChunk(a), 32);
  double v = 0.0;
  EXPECT_EQ(a.GetDouble(&v, 24), 32);
  EXPECT_EQ(v, 10.0);
}

}  // namespace
