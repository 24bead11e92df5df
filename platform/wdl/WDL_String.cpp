#include "platform/wdl/WDL_String.h"

#include <cstring>

WDL_String::WDL_String(const WDL_String& other) noexcept { Set(other.Get()); }

WDL_String& WDL_String::operator=(const WDL_String& other) noexcept {
  if (this != &other) Set(other.Get());
  return *this;
}

void WDL_String::Set(const char* text) noexcept {
  if (!text) text = "";
  const std::size_t len = std::strlen(text);
  if (len == 0 || len >= static_cast<std::size_t>(WDL_HeapBuf::kMaxSize)) {
    m_hb.Resize(0);
    return;
  }
  const int want = static_cast<int>(len) + 1;
  // `text` may point into this string; a resize that does not shrink never
  // moves a block that already holds it, hence memmove.
  m_hb.Resize(want, false);
  if (m_hb.GetSize() == want) {
    std::memmove(m_hb.Get(), text, static_cast<std::size_t>(want));
  } else {
    m_hb.Resize(0);
  }
}

const char* WDL_String::Get() const noexcept {
  const void* p = m_hb.Get();
  return p ? static_cast<const char*>(p) : "";
}

int WDL_String::GetLength() const noexcept {
  const void* p = m_hb.Get();
  return p ? static_cast<int>(std::strlen(static_cast<const char*>(p))) : 0;
}
