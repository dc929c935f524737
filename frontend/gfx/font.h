// The font record, as far as the drawing state reads it.
#pragma once
#include <cstdint>

struct ZVGFont {
  char name[58];
  // 1 vector, 2 fixed-width bitmap, 3 proportional bitmap.
  int16_t fontType;
};
