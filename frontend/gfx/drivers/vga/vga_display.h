// Display support of the standard VGA drivers: detection through the video
// BIOS, their mode rows, the BIOS mode set of a full-screen display DC with
// its text-state capture, the display-state hooks (pages, flips, palette,
// retrace) and the way back to text mode.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"

// The display state of a VGA, linear or accelerated driver, shared by the
// DCs the driver opens.
struct ZVGDisplayState : ZVGDeviceRecord {
  int32_t value;         // the caller's value passed to init
  int32_t paletteChunk;  // entries per palette call while waiting (256 at 8 bits)
  int32_t dac8;
  int32_t stereoFlags;  // 0x1 refused, 0x2 active, 0x8 hardware sync
  int32_t stereoOn;
  void (*waitRetrace)();
  void (*setDisplayStart)(ZVGDC* dc, int32_t x, int32_t y, int32_t wait);
  uint16_t savedBiosMode;
  uint32_t savedLines;
};

// A mode row template: the library's pixel format (sizes and positions) and
// the pages of the mode.
struct ZVGVgaModeTemplate {
  uint8_t layout[8];
  int32_t maxPage;
};

// Binds the VGA ports and video memory to the emulated adapter of the
// full-screen helper library (once).
void VGA_bindMachine();

int32_t VGA_detect(int32_t* bestType);
void VGA_addMode(ZVGModeRow* modes, int32_t mode, uint8_t driverId, ZVGVgaModeTemplate* t);
// The hook, when given, is called with the BX value before the mode set.
int32_t VGA_createDisplayDC(ZVGDC* dc, uint16_t ax, uint16_t bx, uint16_t* savedBiosMode,
                            uint32_t* savedLines, void (*hook)(uint16_t bx));
void VGA_restoreTextMode(uint16_t savedBiosMode, uint32_t savedLines, void (*hook)(uint16_t));

// The text state before a full-screen mode: the BIOS mode and whether a
// 43- or 50-line text mode was up; then mode 3 without clearing.
void ZVG_recordTextState(uint16_t* savedBiosMode, uint32_t* savedLines);
// After the text mode is back: 43/50 lines again when they were up.
void ZVG_restoreTextLines(uint32_t savedLines);

// The hooks of a VGA display DC.
void VGA_setActivePageHook(ZVGDC* dc, int32_t page);
void VGA_setVisualPageHook(ZVGDC* dc, int32_t page, int32_t wait);
void VGA_realizePaletteHook(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                            int32_t wait);

// Base of the mapped 0xA0000 window (null before the first display DC).
uint8_t* VGA_videoBase();
// Forgets the mapping and the port binding (tests that start a new machine).
void VGA_forgetMachine();
