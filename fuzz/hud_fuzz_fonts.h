// A HUD font for the fuzz targets: every character from 33 to 255 has a
// blank 4 x 7 glyph, enough to measure and draw any byte of a text.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "client/render/kit/gfont.h"

inline void loadEveryGlyphFont(int32_t n) {
  const size_t table = 1 + 3 * (256 - 33);
  auto bytes = std::make_unique<uint8_t[]>(table + 16);
  std::memset(bytes.get(), 0, table + 16);
  bytes[0] = 7;
  for (int c = 33; c < 256; ++c) {
    bytes[1 + 3 * size_t(c - 33)] = uint8_t(table & 0xFF);
    bytes[2 + 3 * size_t(c - 33)] = uint8_t(table >> 8);
  }
  bytes[table] = 4;
  bytes[table + 1] = 7;
  GFont::LoadFromBytes(n, std::move(bytes), int32_t(table + 16));
}
