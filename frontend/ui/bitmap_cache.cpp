#include "frontend/ui/bitmap_cache.h"

#include <map>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/primitives.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/image_loader.h"

struct BitmapCacheEntry {
  ZVGColor transparentColor = 0;
  ZVGBitmap* bitmap = nullptr;
  ZVGDC* dc = nullptr;
  int32_t width = 0, height = 0;
};

namespace {

using Cache = std::map<std::string, std::shared_ptr<BitmapCacheEntry>>;

// Entries stay alive as long as a handle holds them; their pictures only
// until the next flush. The map frees nothing of the library's at exit:
// by then the library has closed and taken its DCs with it.
Cache& cache() {
  static Cache* entries = new Cache;
  return *entries;
}

// A DC the library still lists (it destroys every memory DC when it closes).
bool memoryDCAlive(ZVGDC* dc) {
  ZVGList* list = ZVG_memoryList();
  return dc && list && LST_findPrev(list, dc) != nullptr;
}

// The picture in a new memory DC of the current DC's depth and format.
ZVGDC* loadIntoDC(const char* name, int32_t width, int32_t height) {
  ZVGDC* current = ZVG_currentDC;
  if (!current) return nullptr;
  ZVGPixelFormat pf{};
  ZVG_getPixelFormat(current, &pf);
  ZVGDC* dc = ZVG_createMemoryDC(width, height, ZVG_dc.bitsPerPixel,
                                 ZVG_dc.bitsPerPixel > 8 ? &pf : nullptr);
  if (!dc) FatalError("Out of memory");
  if (!ImageLoader::LoadIntoByName(dc, name, 0, 0, 0)) {
    ZVG_destroyDC(dc);
    FatalError("Unable to load image '%s'", name);
  }
  return dc;
}

ZVGColor topLeftPixel(ZVGDC* dc) {
  ZVGDC* previous = ZVG_makeCurrentDC(dc);
  const ZVGColor c = ZVG_getPixelLocked(0, 0);
  ZVG_makeCurrentDC(previous);
  return c;
}

}  // namespace

CachedBitmap::CachedBitmap(const char* fileName, bool keepDC) {
  Load(fileName, keepDC);
}

CachedBitmap::~CachedBitmap() = default;

ZVGBitmap* CachedBitmap::Bitmap() const {
  return entry_ ? entry_->bitmap : nullptr;
}

ZVGDC* CachedBitmap::DC() const {
  return entry_ ? entry_->dc : nullptr;
}

bool CachedBitmap::Load(const char* fileName, bool keepDC) {
  entry_.reset();
  name = fileName ? fileName : "";
  width = height = 0;
  if (name.empty()) return false;
  std::shared_ptr<BitmapCacheEntry>& slot = cache()[name];
  if (!slot) slot = std::make_shared<BitmapCacheEntry>();
  BitmapCacheEntry& e = *slot;
  const bool has = keepDC ? e.dc != nullptr : e.bitmap != nullptr;
  if (!has) {
    int32_t w = 0, h = 0, bits = 0;
    ZVGPixelFormat pf{};
    ZVGDC* dc = nullptr;
    if (e.dc) {
      dc = e.dc;
    } else {
      if (!ImageLoader::InfoByName(name.c_str(), &w, &h, &bits, &pf)) {
        if (!e.bitmap) cache().erase(name);
        return false;
      }
      dc = loadIntoDC(name.c_str(), w, h);
      if (!dc) {
        if (!e.bitmap) cache().erase(name);
        return false;
      }
      e.width = w;
      e.height = h;
      e.transparentColor = topLeftPixel(dc);
    }
    if (!keepDC) {
      e.bitmap = ZVG_getBitmapFromDC(dc, 0, 0, e.width, e.height, 1);
      if (!e.dc) ZVG_destroyDC(dc);
      if (!e.bitmap) FatalError("Out of memory");
    } else {
      e.dc = dc;
    }
  }
  entry_ = slot;
  transparentColor = e.transparentColor;
  width = e.width;
  height = e.height;
  return true;
}

bool CachedBitmap::Reload() {
  if (name.empty()) return false;
  const std::string again = name;
  return Load(again.c_str(), true);
}

namespace BitmapCache {

void FlushAll() {
  for (auto& [name, e] : cache()) {
    ZVG_freeIfSet(e->bitmap);
    e->bitmap = nullptr;
    if (memoryDCAlive(e->dc)) ZVG_destroyDC(e->dc);
    e->dc = nullptr;
  }
  cache().clear();
}

int32_t Size() {
  return int32_t(cache().size());
}

}  // namespace BitmapCache
