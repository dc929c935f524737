// Windowed device contexts, DIB surfaces of memory DCs, the "ZVGDIB"
// context over a frame buffer, the screen's pixel format and the desktop
// modes of full-screen DIB output.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

struct ZVGDriverHeader;

// The standard pixel formats.
extern const ZVGPixelFormat ZVG_pf15;     // 5-5-5-1
extern const ZVGPixelFormat ZVG_pf16;     // 5-6-5
extern const ZVGPixelFormat ZVG_pf24BGR;  // blue lowest
extern const ZVGPixelFormat ZVG_pf24RGB;  // red lowest
extern const ZVGPixelFormat ZVG_pf32ARGB;
extern const ZVGPixelFormat ZVG_pf32ABGR;
extern const ZVGPixelFormat ZVG_pf32RGBA;
extern const ZVGPixelFormat ZVG_pf32BGRA;

extern const ZVGDriverHeader ZVG_winDCHeader;  // "WINDC.DRV"

// The largest pixel value of a depth (15 for 4 bits, 0x7FFF for 15, ...).
uint32_t ZVG_maxColorOfDepth(int32_t bits);

// Bits per pixel of the screen (15 for a 16-bit screen whose red mask is
// not 0xF800); the red mask is stored when asked for.
int32_t ZVG_getScreenBits(ZVGHandle screenDC, uint32_t* redMask);
// The standard format of a screen depth and red mask.
const ZVGPixelFormat* ZVG_screenPixelFormat(int32_t bits, uint32_t redMask);

ZVGDC* ZVG_createWindowedDC(ZVGHandle window);
bool ZVG_destroyWindowedDC(ZVGDC* dc);
int32_t ZVG_realizeWindowPalette(ZVGDC* dc, bool unrealizeFirst);

// The entries of a DC that shows memory DCs in its window through GDI: its
// GDI DC (0), the copies (28, 142) and stretches (32-34), and with palette
// also the window's default palette and palette realize (1, 2).
void ZVG_setWindowCopyEntries(ZVGDC* dc, bool palette);

ZVGHandle ZVG_createDIBDriverDC(ZVGDC* dc);
void ZVG_deleteDIBDriverDC(ZVGDC* dc);
// A display DC made as a copy of another one of its device gives up the
// system objects the original owns (its GDI DC on the window, palette,
// DIB-driver DC and OpenGL context and back buffer): it draws through a GDI
// DC of its own and makes the rest on demand, so destroying either DC
// releases only what that DC made. False when no GDI DC can be had.
bool ZVG_separateDisplayCopy(ZVGDC* dc);

// Desktop modes of the full-screen DIB driver: at most this many.
inline constexpr int32_t ZVG_MAX_DESKTOP_MODES = 70;
struct ZVGDesktopMode {
  int32_t width, height, bits;
};
void ZVG_dibEnumDisplayModes();
int32_t ZVG_dibModeCount();
const ZVGDesktopMode* ZVG_dibModes();
void ZVG_dibResetModes();
struct ZVGModeRow;
// Offers a library mode (one page) when the desktop has its size and depth.
bool ZVG_dibAddMode(ZVGModeRow* table, int32_t mode, uint8_t driver, int32_t maxX, int32_t maxY,
                    int32_t bits, uint32_t flags);
bool ZVG_dibSetDisplayMode(ZVGDC* dc);
void ZVG_dibStartFullScreen(ZVGDC* dc);
void ZVG_dibRestoreDisplayMode(bool restoreMode);
