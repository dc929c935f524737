// A key as the gadgets receive it.
#pragma once

#include <cstdint>

struct KeyEvent {
  uint32_t virtualKey = 0;
  uint32_t character = 0;  // 0 for keys that type nothing
  uint32_t modifiers = 0;  // the library's modifier bits (Shift 0x18, Control 0x20, Alt 0x40)
  // Either Control key.
  bool IsCtrl() const { return (modifiers & 0xA0) != 0; }
};

// The virtual key a scan code stands for, the way the key slots see it: the
// cursor block reads as the arrows, Home, End and Delete, not as the keypad's
// digits; 0 for an unknown code.
uint32_t VirtualKeyOfScanCode(int scanCode);
