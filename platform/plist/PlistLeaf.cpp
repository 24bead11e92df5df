#include "platform/plist/PlistLeaf.h"

#include <cstring>
#include <string>

namespace {

void PutBigEndian(std::string* out, std::uint64_t v, unsigned bytes)
{
  for (unsigned i = bytes; i-- > 0;) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

plist_t LeafFromBinaryObject(const unsigned char* object, std::size_t size)
{
  // "bplist00", the object at offset 8, its offset (8-byte offsets), and the
  // trailer: sizes of offsets and references, one object, the top one, and
  // where the offset table starts.
  std::string list = "bplist00";
  list.reserve(8 + size + 8 + 32);
  list.append(reinterpret_cast<const char*>(object), size);
  const std::uint64_t table = list.size();
  PutBigEndian(&list, 8, 8);
  list.append(6, '\0');
  list.push_back(8);
  list.push_back(1);
  PutBigEndian(&list, 1, 8);
  PutBigEndian(&list, 0, 8);
  PutBigEndian(&list, table, 8);
  plist_t node = nullptr;
  plist_from_bin(list.data(), static_cast<uint32_t>(list.size()), &node);
  return node;
}

plist_t NewDate(double seconds)
{
  unsigned char object[9] = {0x33};
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seconds, sizeof bits);
  for (int i = 0; i < 8; ++i) object[1 + i] = static_cast<unsigned char>(bits >> (8 * (7 - i)));
  return LeafFromBinaryObject(object, sizeof object);
}

plist_t NewUnsignedInteger(std::uint64_t value)
{
  // A 16-byte integer: the high eight bytes zero, then the value.
  unsigned char object[17] = {0x14};
  for (int i = 0; i < 8; ++i) object[9 + i] = static_cast<unsigned char>(value >> (8 * (7 - i)));
  return LeafFromBinaryObject(object, sizeof object);
}
