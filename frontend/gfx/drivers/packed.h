// The packed-pixel drivers behind every memory DC: a top-down block of rows,
// bytes per line apart, at 1, 4, 8, 15/16, 24 or 32 bits per pixel.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"

extern const ZVGDriverHeader ZVG_pack1Header;
extern const ZVGDriverHeader ZVG_pack4Header;
extern const ZVGDriverHeader ZVG_pack8Header;
extern const ZVGDriverHeader ZVG_pack16Header;
extern const ZVGDriverHeader ZVG_pack24Header;
extern const ZVGDriverHeader ZVG_pack32Header;

#define ZVG_PACK_INIT_PARAMS                                                          \
  (ZVGDC * dc, int32_t driverClass, int32_t mode, ZVGHandle window, int32_t virtualX, \
   int32_t virtualY, int32_t numBuffers, int32_t flag, int32_t refreshRate)
int32_t ZVG_pack32Init ZVG_PACK_INIT_PARAMS;
int32_t ZVG_pack24Init ZVG_PACK_INIT_PARAMS;
int32_t ZVG_pack16Init ZVG_PACK_INIT_PARAMS;
int32_t ZVG_pack8Init ZVG_PACK_INIT_PARAMS;
int32_t ZVG_pack4Init ZVG_PACK_INIT_PARAMS;
int32_t ZVG_pack1Init ZVG_PACK_INIT_PARAMS;
#undef ZVG_PACK_INIT_PARAMS

void ZVG_pack32Close(ZVGDC* dc);
void ZVG_pack24Close(ZVGDC* dc);
void ZVG_pack16Close(ZVGDC* dc);
void ZVG_pack8Close(ZVGDC* dc);
void ZVG_pack4Close(ZVGDC* dc);
void ZVG_pack1Close(ZVGDC* dc);

// Render-vector set-ups by depth; the surface drivers of the same depth call
// them too and then replace a few entries.
void ZVG_pack32Vectors(ZVGDC* dc);
void ZVG_pack24Vectors(ZVGDC* dc);
void ZVG_pack16Vectors(ZVGDC* dc);
void ZVG_pack8Vectors(ZVGDC* dc);

int32_t ZVG_pack32CreateSurface(ZVGDC* dc);
int32_t ZVG_pack24CreateSurface(ZVGDC* dc);
int32_t ZVG_pack16CreateSurface(ZVGDC* dc);
int32_t ZVG_pack8CreateSurface(ZVGDC* dc);
int32_t ZVG_packAllocSurface(ZVGDC* dc);
void ZVG_packReleaseSurface(ZVGDC* dc);

// Bytes per line of a surface the driver makes, or -1 when it does not fit
// a 32-bit pitch.
int64_t ZVG_packBytesPerLine(int32_t bits, int32_t width);

// Pixel layouts of the true-colour depths, chosen once when the vector is filled.
enum ZVGPackLayout : int32_t {
  ZVG_LAYOUT_555,
  ZVG_LAYOUT_565,
  ZVG_LAYOUT_RGB24,
  ZVG_LAYOUT_BGR24,
  ZVG_LAYOUT_ARGB,
  ZVG_LAYOUT_ABGR,
  ZVG_LAYOUT_RGBA,
  ZVG_LAYOUT_BGRA,
};
ZVGPackLayout ZVG_packLayout(const ZVGDC* dc);
