#pragma once
// The process-wide store of decoded bitmaps, keyed by resource id alone and
// shared by every editor. Entries live until the module is unloaded. Each
// lookup and each insertion holds the store's own re-entrant lock.

#include <memory>

#include "platform/lice/LICE_IBitmap.h"

namespace BitmapCache {

// The bitmap cached under id; null when there is none.
LICE_IBitmap* Find(int id);

// Caches bmp under id and returns the cached bitmap. When id is cached
// already (another thread got there first) bmp is dropped and the bitmap
// cached before is returned. Null bmp: nothing is cached, returns null.
// Throws std::bad_alloc when no memory is had for the entry (bmp is dropped).
LICE_IBitmap* Add(int id, std::unique_ptr<LICE_IBitmap> bmp);

}  // namespace BitmapCache
