// Native fonts (falling back to the raster import) and raster fonts
// imported directly; every loaded font is measured and drawn in all four
// directions, so glyph checks made at load are exercised by the drawing.
#include <cstddef>
#include <cstdint>

#include "frontend/gfx/font.h"
#include "frontend/gfx/memory.h"
#include "fuzz/gfx_fuzz_support.h"

namespace {

void exercise(ZVGFont* font) {
  if (!font) return;
  // Taller glyphs end the program through the fatal path when rotated in the
  // scratch buffer; that is not what is fuzzed here.
  if (font->fontHeight <= 1000) {
    char text[257];
    for (int i = 0; i < 256; i++) text[i] = char(i + 1);
    text[255] = 0;
    for (int32_t dir = 0; dir < 4; dir++) {
      ZVGTextSettings ts{dir % 3, dir, dir, 1 + dir, 2, 1, 1 + dir % 2, 1, font};
      ZVG_setTextSettings(&ts);
      ZVG_textWidth(text);
      ZVG_textHeight();
      ZVG_drawStrXY(20, 20, text);
    }
    ZVG_useFont(nullptr);
    ZVG_dc.font = nullptr;
  }
  ZVG_free(font);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfxfuzz::canvas();
  gfxfix::ScopedMemoryFileHooks hooks;
  gfxfix::MemoryFile f{data, long(size), 0};
  exercise(ZVG_loadFontFile(&f, 0, long(size)));
  f.pos = 0;
  exercise(ZVG_importWindowsFont(&f, 0));
  return 0;
}
