// The accelerator driver file's reader and what the loader does with a file
// it accepts: modes matched against every library mode, the bank routine
// copied into its buffer.
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/vbeaf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* image = new VBEAFImage;
  if (!VBEAF_parseFile({data, size}, *image)) {
    delete image;
    return 0;
  }
  int32_t length = 0;
  uint8_t* code = nullptr;
  VBEAF_copyBankCode(image, &length, &code);
  VBEAF_ctx.image = image;
  VBEAF_ctx.virtualFramebuffer = true;
  ZVGModeRow rows[ZVG_NUM_MODES] = {};
  for (int32_t mode = 11; mode <= 85; mode++) {
    VBEAFModeTemplate tpl{};
    int32_t w = 0, h = 0, bits = 0;
    ZVG_modeResolution(mode, &w, &h, &bits);
    tpl.maxX = w - 1;
    tpl.maxY = h - 1;
    tpl.bitsPerPixel = bits;
    VBEAF_addMode(rows, mode, 26, &tpl);
  }
  VBEAF_ctx.image = nullptr;
  delete image;
  return 0;
}
