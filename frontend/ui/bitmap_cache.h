// Pictures of the gadgets: a handle on an image kept in a process-wide
// cache by file name, converted once to the display's pixel format, as a
// bitmap in memory, as a memory DC, or both.
//
// Handles share their cache entry. Flushing the cache (the display is given
// away) frees every entry's bitmap and DC at once; a handle that still
// holds a flushed entry draws nothing until it is loaded again. A load of
// the other form adds that form to the entry, so nothing a live handle
// draws from is freed under it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/types.h"

struct BitmapCacheEntry;

class CachedBitmap {
 public:
  CachedBitmap(const char* fileName, bool keepDC);
  ~CachedBitmap();
  CachedBitmap(const CachedBitmap&) = delete;
  CachedBitmap& operator=(const CachedBitmap&) = delete;

  bool Load(const char* fileName, bool keepDC);
  // Loads the name again in DC form; false for an empty name.
  bool Reload();

  const std::string& Name() const { return name; }
  // Null while nothing is loaded or after a flush.
  ZVGBitmap* Bitmap() const;
  ZVGDC* DC() const;
  ZVGColor TransparentColor() const { return transparentColor; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }

  std::string name;
  ZVGColor transparentColor = 0;
  int32_t width = 0, height = 0;

 private:
  std::shared_ptr<BitmapCacheEntry> entry_;
};

namespace BitmapCache {
// Frees every cached bitmap and DC and empties the cache.
void FlushAll();
// Names in the cache (tests).
int32_t Size();
}  // namespace BitmapCache
