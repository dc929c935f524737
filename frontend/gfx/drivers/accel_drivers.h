// The accelerated display drivers ACCEL8..ACCEL32: full-screen display DCs
// whose paging, palette and (with 2D acceleration) spans, rectangle fills,
// lines, triangles and quadrilaterals, clip and screen copies go through
// the accelerator driver file; the shapes the software builds from spans
// call the accelerator's spans, and everything else draws in software into
// video memory under the accelerator's direct-access or idle wrappers.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/vbeaf.h"

extern ZVGDriverHeader ZVG_accel8Header;
extern ZVGDriverHeader ZVG_accel16Header;
extern ZVGDriverHeader ZVG_accel24Header;
extern ZVGDriverHeader ZVG_accel32Header;

// The display state shared by the DCs of one accelerated driver.
struct ZVGAccelState : ZVGDeviceRecord {
  int32_t value;         // the caller's value passed to init
  int32_t paletteChunk;  // entries per palette call while waiting (256 at 8 bits)
  int32_t dac8;
  int32_t stereoFlags;  // 0x1 refused, 0x2 active, 0x8 hardware sync
  int32_t stereoOn;
  int32_t (*makeOffscreenDC)(ZVGDC* dc);
  int32_t (*makeLinearOffscreenDC)(ZVGDC* dc);
  void (*setDisplayStart)(ZVGDC* dc, int32_t x, int32_t y, int32_t wait);
  void (*enableStereo)(ZVGDC* dc);
  void (*disableStereo)(ZVGDC* dc);
  void (*vectors)(ZVGDC* dc);  // the driver's vector set-up, for the refill at restore
  void (*setCursorColor)(ZVGDC* dc, ZVGColor color);
  uint16_t savedBiosMode;
  uint32_t savedLines;
};

// The DC's accelerated-mode words.
inline intptr_t& VBEAF_dcMode(ZVGDC* dc) { return dc->deviceWords86[0]; }
inline intptr_t& VBEAF_dcModeAttributes(ZVGDC* dc) { return dc->deviceWords86[1]; }
inline intptr_t& VBEAF_dcModeFlags(ZVGDC* dc) { return dc->deviceWords86[2]; }
inline intptr_t& VBEAF_dcVirtualX(ZVGDC* dc) { return dc->deviceWords86[3]; }
inline intptr_t& VBEAF_dcVirtualY(ZVGDC* dc) { return dc->deviceWords86[4]; }
inline intptr_t& VBEAF_dcBuffers(ZVGDC* dc) { return dc->deviceWords86[5]; }
inline intptr_t& VBEAF_dcStartX(ZVGDC* dc) { return dc->deviceWords86[6]; }
inline intptr_t& VBEAF_dcStartY(ZVGDC* dc) { return dc->deviceWords86[7]; }
inline intptr_t& VBEAF_dcBufferBase(ZVGDC* dc) { return dc->deviceWords86[8]; }

// DC flag bits the accelerated DC sets.
inline constexpr uint32_t VBEAF_DC_VIRTUAL_LFB = 0x1;
inline constexpr uint32_t VBEAF_DC_LINEAR = 0x2;
inline constexpr uint32_t VBEAF_DC_ACCEL_LINE = 0x10;
inline constexpr uint32_t VBEAF_DC_ACCEL_STIPPLE = 0x20;
inline constexpr uint32_t VBEAF_DC_ACCEL_SHAPES = 0x40;  // triangles and quadrilaterals
inline constexpr uint32_t VBEAF_DC_ACCEL_RECT = 0x80;
inline constexpr uint32_t VBEAF_DC_ACCEL_PATT_RECT = 0x100;
inline constexpr uint32_t VBEAF_DC_ACCEL_COLOR_PATT_RECT = 0x200;
inline constexpr uint32_t VBEAF_DC_ACCEL_BLT = 0x400;
inline constexpr uint32_t VBEAF_DC_ACCEL_SRC_KEY = 0x800;
inline constexpr uint32_t VBEAF_DC_ACCEL_DST_KEY = 0x1000;
inline constexpr uint32_t VBEAF_DC_ACCEL_CLIP = 0x4000;
inline constexpr uint32_t VBEAF_DC_ACCEL_MONO = 0x2000;

int32_t VBEAF_createAccelDC(ZVGDC* dc, int32_t mode, uint16_t* savedBiosMode,
                            uint32_t* savedLines, int32_t virtualX, int32_t virtualY,
                            int32_t buffers, int32_t stereo, int32_t refreshRate);

// The refresh rate of the last accelerated mode set.
extern int32_t VBEAF_refreshRate;

// The template of a library mode (11..85) of the accelerated drivers.
VBEAFModeTemplate* VBEAF_accelTemplate(int32_t mode);

// Tells the DC's device context, when it has one, where the surface now is
// (the surface's address) or what its 256 colours are (the DC's palette).
void VBEAF_announceSurface(ZVGDC* dc);
void VBEAF_announcePalette(ZVGDC* dc);
