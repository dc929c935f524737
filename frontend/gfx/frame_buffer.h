// Banked frame buffers and the display start: the portable part. The
// adapter back end installs the routines that reach the hardware.
#pragma once
#include <cstdint>

// The bank now mapped in the 64 KB window.
extern uint8_t ZVG_curBank;

// Maps a bank into the window; installed by the banked display driver.
using ZVGBankSwitchFn = void (*)(int32_t bank);
void ZVG_setBankSwitch(ZVGBankSwitchFn fn, int32_t granularityShift);
void ZVG_setBank(int32_t bank);
// The window position of a bank: the bank shifted by the granularity shift.
int32_t ZVG_bankWindowPosition(int32_t bank);

// Sets the first displayed pixel; installed by the display driver.
using ZVGDisplayStartFn = void (*)(int32_t x, int32_t y, int32_t waitVRT);
void ZVG_setDisplayStartHandler(ZVGDisplayStartFn fn);

// The pixel column and line of a byte address in the frame buffer; false
// for a depth the display start cannot express or a zero line length.
bool ZVG_displayStartPosition(uint32_t address, int32_t bits, int32_t bytesPerLine, int32_t* x,
                              int32_t* y);
// The address as the protected-mode display-start call takes it: in 32-bit
// words (bytes at 4 bits per pixel), split into low and high halves.
void ZVG_displayStartWords(uint32_t address, int32_t bits, uint16_t* low, uint16_t* high);

void ZVG_setDisplayStart(uint32_t address, int32_t bits, int32_t bytesPerLine, int32_t waitVRT);
void ZVG_setDisplayStartXY(int32_t x, int32_t y, int32_t waitVRT);
