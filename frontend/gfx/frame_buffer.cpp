/*
 * Keeps the current bank and two installable hardware callbacks, one for bank switching and one
 * for the display start, and converts frame-buffer byte addresses into the forms those callbacks
 * take. Until a callback is installed, setting a bank only records it and setting the display
 * start does nothing.
 */
#include "frontend/gfx/frame_buffer.h"

uint8_t ZVG_curBank;

namespace {
ZVGBankSwitchFn gBankSwitch;
int32_t gGranularityShift;
ZVGDisplayStartFn gDisplayStart;
}  // namespace

void ZVG_setBankSwitch(ZVGBankSwitchFn fn, int32_t granularityShift) {
  gBankSwitch = fn;
  // A shift outside 0 to 16 is stored as 0.
  gGranularityShift = granularityShift < 0 || granularityShift > 16 ? 0 : granularityShift;
}

void ZVG_setBank(int32_t bank) {
  ZVG_curBank = static_cast<uint8_t>(bank);
  if (gBankSwitch) gBankSwitch(bank);
}

int32_t ZVG_bankWindowPosition(int32_t bank) {
  // Only the low 16 bits of the bank are used. For example, bank 3 with shift 2 gives 12.
  return static_cast<int32_t>(static_cast<uint32_t>(bank & 0xFFFF) << gGranularityShift);
}

void ZVG_setDisplayStartHandler(ZVGDisplayStartFn fn) {
  gDisplayStart = fn;
}

bool ZVG_displayStartPosition(uint32_t address, int32_t bits, int32_t bytesPerLine, int32_t* x,
                              int32_t* y) {
  if (bytesPerLine <= 0) return false;
  uint32_t line = address / uint32_t(bytesPerLine);
  uint32_t rest = address % uint32_t(bytesPerLine);
  uint32_t column;
  switch (bits) {
    // At 4 bits each byte is counted as 8 columns; 15 and 16 bits share 2 bytes per pixel.
    case 4:
      column = rest * 8;
      break;
    case 8:
      column = rest;
      break;
    case 15:
    case 16:
      column = rest / 2;
      break;
    case 24:
      column = rest / 3;
      break;
    case 32:
      column = rest / 4;
      break;
    default:
      return false;
  }
  *x = static_cast<int32_t>(column);
  *y = static_cast<int32_t>(line);
  return true;
}

void ZVG_displayStartWords(uint32_t address, int32_t bits, uint16_t* low, uint16_t* high) {
  // For example, 0x12345678 at 8 bits becomes 0x048D159E units, split into low 0x159E and high
  // 0x048D.
  uint32_t units = bits == 4 ? address : address / 4;
  *low = static_cast<uint16_t>(units);
  *high = static_cast<uint16_t>(units >> 16);
}

void ZVG_setDisplayStart(uint32_t address, int32_t bits, int32_t bytesPerLine, int32_t waitVRT) {
  int32_t x, y;
  if (ZVG_displayStartPosition(address, bits, bytesPerLine, &x, &y)) {
    ZVG_setDisplayStartXY(x, y, waitVRT);
  }
}

void ZVG_setDisplayStartXY(int32_t x, int32_t y, int32_t waitVRT) {
  if (gDisplayStart) gDisplayStart(x, y, waitVRT);
}
