/*
 * Keeps ByteChunk bytes in a WDL_HeapBuf that grows only at the end. PutBytes appends and returns
 * the new size, while GetBytes copies out from a position and returns the next one. The double
 * helpers pass each value's bit pattern through these one byte at a time, so the stored order is
 * the same on every machine.
 */
#include "platform/iplug/IPlugStructs.h"

#include <bit>
#include <cstring>

int ByteChunk::PutBytes(const void* pSrc, int size) noexcept {
  const int oldSize = mBytes.GetSize();
  // Tested as size > kMaxSize - oldSize so that the sum cannot overflow int.
  if (size < 0 || (size > 0 && !pSrc) || size > WDL_HeapBuf::kMaxSize - oldSize) return -1;
  if (size == 0) return oldSize;
  const int newSize = oldSize + size;
  mBytes.Resize(newSize, false);
  // A failed resize leaves the old size, so the chunk stays unchanged.
  if (mBytes.GetSize() != newSize) return -1;  // no memory: unchanged
  std::memcpy(static_cast<uint8_t*>(mBytes.Get()) + oldSize, pSrc, static_cast<std::size_t>(size));
  return newSize;
}

int ByteChunk::GetBytes(void* pDst, int size, int startPos) const noexcept {
  const int have = mBytes.GetSize();
  // Written as size > have - startPos so that startPos + size is never formed before it is known
  // to fit.
  if (size < 0 || startPos < 0 || startPos > have || size > have - startPos || (size > 0 && !pDst)) return -1;
  if (size > 0) std::memcpy(pDst, static_cast<const uint8_t*>(mBytes.Get()) + startPos, static_cast<std::size_t>(size));
  return startPos + size;
}

// Byte i holds bits 8i .. 8i+7 of the IEEE-754 pattern (little-endian).
int ByteChunk::PutDouble(double value) noexcept {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return PutBytes(bytes, 8);
}

int ByteChunk::GetDouble(double* pValue, int startPos) const noexcept {
  uint8_t bytes[8];
  const int next = GetBytes(bytes, 8, startPos);
  // A null pValue still returns -1 even when the bytes were there.
  if (next < 0 || !pValue) return -1;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  *pValue = std::bit_cast<double>(bits);
  return next;
}

int ByteChunk::PutChunk(const ByteChunk& other) noexcept {
  if (&other == this) {
    // Appending to itself: copy first, the buffer may move.
    ByteChunk copy;
    if (copy.PutChunk(other) < 0) return -1;
    return PutChunk(copy);
  }
  return PutBytes(other.GetData(), other.Size());
}

bool ByteChunk::IsEqual(const ByteChunk& other) const noexcept {
  // Empty chunks skip memcmp, since GetData is null for them.
  return Size() == other.Size() && (Size() == 0 || std::memcmp(GetData(), other.GetData(), static_cast<std::size_t>(Size())) == 0);
}
