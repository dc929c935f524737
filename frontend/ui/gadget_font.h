// Fonts of the gadgets: a handle on a graphics-library font, kept in a
// process-wide cache by file name so that no font file is read twice.
#pragma once

#include <cstdint>

#include "frontend/gfx/font.h"

class GadgetFont {
 public:
  GadgetFont() = default;
  // One of the ten stock fonts (0 "fix4x6" ... 9 "helv29"); none outside.
  explicit GadgetFont(int32_t stockIndex);
  explicit GadgetFont(const char* fileName);
  static GadgetFont FromName(const char* fileName);

  // A name without a '.' gets ".fnt". False, and no font, when it cannot
  // be read.
  bool Load(const char* fileName);
  // Selects the font; false (and the library keeps its font) without one.
  bool Use() const;
  int32_t TextWidth(const char* text) const;
  ZVGFont* Font() const { return font_; }

 private:
  ZVGFont* font_ = nullptr;
};

// The stock table's file name without extension; null outside 0..9.
const char* StockFontName(int32_t index);
// Fonts read from files since start (tests watch sharing with it).
int32_t FontCacheSize();
