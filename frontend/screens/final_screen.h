// The last picture before the front end ends: a key or a mouse button, or
// two minutes, ends the program.
#pragma once

#include <cstdint>

#include "frontend/ui/static_bitmap.h"

class FinalScreen : public StaticBitmap {
 public:
  static const char* const kClassName;
  FinalScreen(const char* name, const char* image, bool transparent);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Tick(uint32_t ms) override;
  void OnKeyUp(const KeyEvent& key) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;

  uint32_t elapsedMs = 0;
};
