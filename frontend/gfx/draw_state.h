// Drawing attributes of the current DC, colour conversion, palettes and
// display pages.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/types.h"

void ZVG_setColor(ZVGColor color);
void ZVG_setBackColor(ZVGColor color);
void ZVG_setColorRGB(int32_t red, int32_t green, int32_t blue);
ZVGColor ZVG_rgbColor(ZVGDC* dc, int32_t red, int32_t green, int32_t blue);
ZVGColor ZVG_realColor(ZVGDC* dc, int32_t index);
void ZVG_unpackColor(const ZVGPixelFormat* pf, ZVGColor pixel, uint8_t* red, uint8_t* green,
                     uint8_t* blue);
void ZVG_setWriteMode(int32_t mode);
void ZVG_setPenStyle(int32_t style);
void ZVG_setPenSize(int32_t height, int32_t width);
void ZVG_getPenSize(int32_t* height, int32_t* width);
void ZVG_setPenBitmapPattern(const uint8_t* pattern);
void ZVG_setPenPixmapPattern(const ZVGColor* pixmap);
void ZVG_setLineStipple(uint32_t stipple);
void ZVG_setLineStippleCount(uint32_t count);

struct ZVGTextSettings {
  int32_t hJustify, vJustify, direction;
  int32_t szNumerX, szNumerY, szDenomX, szDenomY;
  int32_t spaceExtra;
  ZVGFont* font;
};
void ZVG_setTextSettings(const ZVGTextSettings* settings);
bool ZVG_useFont(ZVGFont* font);
void ZVG_setTextDirection(int32_t direction);

void ZVG_restoreAttributes(const ZVGAttributes* block);

int32_t ZVG_getActivePage(ZVGDC* dc);
int32_t ZVG_getVisualPage(ZVGDC* dc);
void ZVG_setActivePage(ZVGDC* dc, int32_t page);
void ZVG_setVisualPage(ZVGDC* dc, int32_t page, int32_t waitVRT);
void ZVG_swapBuffers(ZVGDC* dc, int32_t waitVRT);

int32_t ZVG_getPaletteSize(ZVGDC* dc);
void ZVG_setPaletteEntry(ZVGDC* dc, int32_t index, uint8_t red, uint8_t green, uint8_t blue);
void ZVG_setPalette(ZVGDC* dc, ZVGPaletteEntry* entries, int32_t count, int32_t first);
void ZVG_getPalette(ZVGDC* dc, ZVGPaletteEntry* entries, int32_t count, int32_t first);
void ZVG_realizePalette(ZVGDC* dc, int32_t count, int32_t first, int32_t waitVRT);
void ZVG_getDefaultPalette(ZVGDC* dc, ZVGPaletteEntry* entries);
void ZVG_setDefaultPalette(ZVGDC* dc);
int32_t ZVG_setIdentityPaletteCheck(int32_t flag);
int32_t ZVG_identityPaletteCheck();
void ZVG_getPixelFormat(ZVGDC* dc, ZVGPixelFormat* pf);

// A palette slot read or written as a packed pixel (palettes of DCs with
// more than 256 colours hold pixel values).
uint32_t ZVG_paletteWord(const ZVGDC* dc, int32_t index);
void ZVG_setPaletteWord(ZVGDC* dc, int32_t index, uint32_t value);

// Pixel-level horizontal span by the pen style, through the put-pixel entry;
// for drivers without a span routine of their own.
void ZVG_scanLineGeneric(int32_t y, int32_t x1, int32_t x2);
