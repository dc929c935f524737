// The standard VGA display drivers: VGA4 (16 colours in four bit planes),
// VGAX (256 colours, unchained mode X with up to four pages) and VGA8 (the
// linear 320 x 200 256-colour mode).
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"

extern const ZVGDriverHeader ZVG_vga4Header;
extern const ZVGDriverHeader ZVG_vgaxHeader;
extern const ZVGDriverHeader ZVG_vga8Header;

// A mode record: copied whole into the DC's device fields.
struct ZVGVgaModeRecord {
  int32_t maxX, maxY, bits, planes, maxColor, maxPage, bytesPerLine, aspect, pageSize, biosMode;
  int32_t unused[10];
};
// The record of a library mode 0-4 or 6-10, null for any other.
const ZVGVgaModeRecord* ZVG_vgaModeRecord(int32_t mode);

// The mode X register table of modes 7-10: misc output and CRTC pairs.
struct ZVGModeXTable {
  uint8_t misc;
  int32_t count;
  uint8_t pairs[10][2];
};
const ZVGModeXTable* ZVG_modeXTable(int32_t mode);

// The palette index a packed RGB colour dithers to at (x, y).
uint8_t ZVG_vgaDitherIndex(uint32_t rgb, int32_t x, int32_t y);

// Render entries of the planar (VGA4) and mode X (VGAX) DCs.
void VGA_planarVectors(ZVGDC* dc);
void VGA_modeXVectors(ZVGDC* dc);
