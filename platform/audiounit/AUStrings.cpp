/*
 * Makes heap copies with malloc and calloc and frees them with free, so that a caller can release
 * what a unit handed out. List creation unwinds its own partial work on failure.
 */
#include "platform/audiounit/AUStrings.h"

#include <cstdlib>
#include <cstring>

AUStringRef AUStringCreate(const char* text) {
  // A null text is copied as the empty string.
  if (!text) text = "";
  const size_t n = std::strlen(text);
  char* s = static_cast<char*>(std::malloc(n + 1));
  if (s) std::memcpy(s, text, n + 1);
  return s;
}

void AUStringRelease(AUStringRef s) { std::free(s); }

AUStringArray* AUStringArrayCreate(const char* const* texts, uint32_t count) {
  auto* list = static_cast<AUStringArray*>(std::calloc(1, sizeof(AUStringArray)));
  if (!list) return nullptr;
  // A count of 0 still allocates one slot, so items is never null in a list returned.
  list->items = static_cast<char**>(std::calloc(count ? count : 1, sizeof(char*)));
  if (!list->items) {
    std::free(list);
    return nullptr;
  }
  for (uint32_t i = 0; i < count; ++i) {
    list->items[i] = AUStringCreate(texts[i]);
    // The count is raised before the check, so the release call below frees exactly the entries
    // made so far, including the null one.
    list->count = i + 1;
    if (!list->items[i]) {
      AUStringArrayRelease(list);
      return nullptr;
    }
  }
  return list;
}

void AUStringArrayRelease(AUStringArray* list) {
  if (!list) return;
  for (uint32_t i = 0; i < list->count; ++i) AUStringRelease(list->items[i]);
  std::free(list->items);
  std::free(list);
}

AUPresetArray* AUPresetArrayCreate(uint32_t count) {
  auto* list = static_cast<AUPresetArray*>(std::calloc(1, sizeof(AUPresetArray)));
  if (!list) return nullptr;
  // calloc leaves every presetName null, so releasing a list whose names were never set frees only
  // the two blocks.
  list->presets = static_cast<AUPreset*>(std::calloc(count ? count : 1, sizeof(AUPreset)));
  if (!list->presets) {
    std::free(list);
    return nullptr;
  }
  list->count = count;
  return list;
}

void AUPresetArrayRelease(AUPresetArray* list) {
  if (!list) return;
  for (uint32_t i = 0; i < list->count; ++i) AUStringRelease(list->presets[i].presetName);
  std::free(list->presets);
  std::free(list);
}
