// JPEG files through our data source: size query, then 24-bit and
// quantised loads of whatever frame the header declares, and the banded
// load into a small DC at an offset that clips it; the loader itself
// refuses frames the file is too small to describe.
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "fuzz/gfx_fuzz_support.h"
#include "tools/gfx_fixtures/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfxfix::ScopedMemoryFileHooks hooks;
  gfxfix::MemoryFile f{data, long(size), 0};
  int32_t w = 0, h = 0, bits = 0;
  // The loads run whatever the query said: each checks the header itself.
  ZVG_getJPEGInfo(&f, 0, long(size), &w, &h, &bits, nullptr);
  for (int32_t colours : {0, 16}) {
    f.pos = 0;
    // Read less than the whole file too: the source must stop at the length.
    long length = colours ? long(size) / 2 : long(size);
    ZVGBitmap* b = ZVG_loadJPEG(&f, 0, length, colours);
    if (b && f.pos > length) __builtin_trap();
    ZVG_free(b);
  }
  f.pos = 0;
  ZVG_loadJPEGIntoDC(gfxfuzz::canvas(), &f, 0, long(size), -3, 5);
  if (f.pos > long(size)) __builtin_trap();
  return 0;
}
