#include "frontend/gfx/dib_surface.h"

#include "frontend/gfx/dc.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"

uint32_t ZVG_createDIBSurface(ZVGDC* dc, const ZVGBitmapInfo* info) {
  void* bits = info->sizeImage ? ZVG_calloc(1, info->sizeImage) : nullptr;
  if (!bits) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return 0;
  }
  dc->surface = bits;
  dc->hdc = 0;
  dc->hwnd = 0;
  return info->sizeImage;
}

void ZVG_destroyDIBSurface(ZVGDC* dc) {
  ZVG_free(dc->surface);
  dc->surface = nullptr;
}

void ZVG_drvMemoryDCPalette(ZVGDC*, ZVGPaletteEntry*, int32_t, int32_t, int32_t) {
  // A heap surface has no colour table of its own; its pixels are indices
  // into the DC palette, which the caller already holds.
}
