// A key as the gadgets receive it.
#pragma once

#include <cstdint>

struct KeyEvent {
  uint32_t virtualKey = 0;
  uint32_t character = 0;  // 0 for keys that type nothing
  uint32_t modifiers = 0;  // the library's modifier bits (Shift 0x18, Control 0x20, Alt 0x40)
};
