// Console font images, plain or gzip; a font that reads is traced as the
// writers trace it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/glyph_source/glyph_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  glyphs::BitmapFont font;
  std::string error;
  if (!glyphs::readPsf(std::span<const uint8_t>(data, size), font, error)) return 0;
  glyphs::ascentOf(font);
  for (int c = 0; c < 256; c++) {
    glyphs::inkOf(font, c);
    glyphs::strokesOf(font, c);
  }
  return 0;
}
