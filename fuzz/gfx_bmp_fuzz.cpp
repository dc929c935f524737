// BMP files: size query, loads with and without the palette, and rows
// drawn into a DC.
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "fuzz/gfx_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZVGDC* dc = gfxfuzz::canvas();
  gfxfix::ScopedMemoryFileHooks hooks;
  gfxfix::MemoryFile f{data, long(size), 0};
  int32_t w, h, bits;
  ZVGPixelFormat pf;
  ZVG_getBitmapFileInfo(&f, 0, long(size), &w, &h, &bits, &pf);
  for (int32_t palette : {0, 1}) {
    ZVGBitmap* b = ZVG_loadBitmapFile(&f, 0, long(size), palette);
    if (b) {
      ZVG_putBitmap(dc, -3, 5, b, 0);
      ZVG_free(b);
    }
    ZVG_loadBitmapIntoDC(dc, &f, 0, long(size), 2, -1, palette);
  }
  return 0;
}
