// The OpenGL display drivers: OPENGL sets the mode through DirectDraw and
// leaves the drawing to the application's OpenGL in the full-screen
// window; FSOGL8..FSOGL32 hand the display to an OpenGL board, on whose
// frame buffer the packed rasterizers draw between the board's direct
// access calls while OpenGL renders on the same picture.
#pragma once
#include <cstdint>

#include "frontend/gfx/driver.h"

// The FSOGL headers' driver-name fields take the board's name at detection.
extern const ZVGDriverHeader ZVG_openglHeader;
extern ZVGDriverHeader ZVG_fsogl8Header;
extern ZVGDriverHeader ZVG_fsogl16Header;
extern ZVGDriverHeader ZVG_fsogl24Header;
extern ZVGDriverHeader ZVG_fsogl32Header;

struct ZVGDC;
struct ZVGModeRecord;
struct ZVGPaletteEntry;

bool ZVG_oglDetect();
bool ZVG_fsoglDetect(int32_t* driverClass, uint8_t* headerClass, char* headerName);
void ZVG_fxAddMode(ZVGModeRow* table, int32_t mode, uint8_t driver, ZVGModeRecord* record);
bool ZVG_fxStartFullscreen(ZVGDC* dc, int32_t virtualX, int32_t virtualY, int32_t buffers,
                           int32_t flag, int32_t refreshRate);
void ZVG_fxRestoreTextMode(ZVGDC* dc);
void ZVG_fxRealizePalette(ZVGDC* dc, ZVGPaletteEntry* palette, int32_t count, int32_t first,
                          int32_t wait);
void ZVG_fxBeginDirectAccess();
void ZVG_fxEndDirectAccess();
// The counted entries of a hooked FSOGL DC (slots 6, 8, and 7 and 11).
void ZVG_fxBeginAccess(ZVGDC* dc);
void ZVG_fxBeginAccessDC(ZVGDC* dc);
void ZVG_fxEndAccess(ZVGDC* dc);
// Hooks a started FSOGL DC with the board's lock wrappers; vectors is the
// driver's vector set-up.
void ZVG_fxHookRenderVector(ZVGDC* dc, void (*vectors)(ZVGDC*));

// The static record of an OPENGL (fullScreen false) or FSOGL mode.
ZVGModeRecord* ZVG_glModeRecord(bool fullScreen, int32_t mode);
