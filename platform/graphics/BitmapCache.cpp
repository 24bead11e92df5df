#include "platform/graphics/BitmapCache.h"

#include <map>

#include "platform/wdl/WDL_Mutex.h"

namespace {

struct Store {
  WDL_Mutex mutex;                                      // held for each lookup and insertion
  std::map<int, std::unique_ptr<LICE_IBitmap>> bitmaps;  // by resource id
};

Store& TheStore() {
  static Store store;  // destroyed when the module is unloaded
  return store;
}

}  // namespace

LICE_IBitmap* BitmapCache::Find(int id) {
  Store& s = TheStore();
  WDL_MutexLock lock(&s.mutex);
  auto it = s.bitmaps.find(id);
  return it == s.bitmaps.end() ? nullptr : it->second.get();
}

LICE_IBitmap* BitmapCache::Add(int id, std::unique_ptr<LICE_IBitmap> bmp) {
  if (!bmp) return nullptr;
  Store& s = TheStore();
  WDL_MutexLock lock(&s.mutex);
  auto [it, inserted] = s.bitmaps.try_emplace(id, std::move(bmp));
  return it->second.get();
}
