#pragma once
// Zero-terminated text in a WDL_HeapBuf. A string that gets no memory stays
// empty; Get() never returns null.

#include "platform/wdl/WDL_HeapBuf.h"

class WDL_String {
public:
  WDL_String() noexcept = default;
  explicit WDL_String(const char* text) noexcept { Set(text); }
  WDL_String(const WDL_String& other) noexcept;             // deep copy; empty on failure
  WDL_String& operator=(const WDL_String& other) noexcept;
  WDL_String(WDL_String&& other) noexcept = default;
  WDL_String& operator=(WDL_String&& other) noexcept = default;

  // Copies text (null reads as ""). The text is written only when the buffer
  // reports exactly its length plus one; otherwise the string becomes empty.
  void Set(const char* text) noexcept;
  const char* Get() const noexcept;
  int GetLength() const noexcept;

private:
  WDL_HeapBuf m_hb;  // the characters and the terminating zero, or nothing
};
