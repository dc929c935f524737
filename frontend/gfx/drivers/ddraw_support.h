// The DirectDraw layer beneath the full-screen drivers: the mode list, the
// full-screen start, the surfaces behind the display pages, and the page,
// palette, direct-access, fill, blit and offscreen routines the drivers
// put into their DCs.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/ddraw_state.h"
#include "frontend/gfx/driver.h"

// A driver's static record of one mode: the DC's device fields from max x
// through the channel layout, and one word more. Detection and start fill
// in the pages, the pitch, the page size and the layout.
struct ZVGModeRecord {
  int32_t maxX, maxY;
  int32_t bitsPerPixel;
  int32_t numberOfPlanes;
  uint32_t maxColor;
  int32_t maxPage;
  int32_t bytesPerLine;
  int32_t aspectRatio;
  int32_t pageSize;
  int32_t deviceWords[2];
  int32_t layout[8];  // red size, position, green, blue, reserved
  int32_t last;
};
static_assert(sizeof(ZVGModeRecord) == 20 * 4);

// The display-device record of the full-screen drivers.
struct ZVGDDDeviceRecord : ZVGDeviceRecord {
  int32_t (*makeOffscreenDC)(ZVGDC* dc);
  intptr_t afterOffscreen;
};

// Mode-row flags.
inline constexpr uint32_t ZVG_MODE_FLAG_PAGES = 0x1;
inline constexpr uint32_t ZVG_MODE_FLAG_HW_BLT = 0x400;
inline constexpr uint32_t ZVG_MODE_FLAG_SINGLE_PAGE = 0x800;

// DC hardware-capability flags set by the hook.
inline constexpr uint32_t ZVG_DC_HW_FILL = 0x80;
inline constexpr uint32_t ZVG_DC_HW_BLT = 0x400;
inline constexpr uint32_t ZVG_DC_HW_SRC_KEY = 0x800;
inline constexpr uint32_t ZVG_DC_HW_DST_KEY = 0x1000;

// Channel layouts by format class (red size, red position, green size,
// green position, blue size, blue position, reserved size, position).
extern const int32_t ZVG_ddPixelFormats[8][8];

// Detection and modes.
bool ZVG_ddDetect(int32_t* driverClass, uint8_t* headerClass);
void ZVG_ddSetDriverType(int32_t* driverClass, uint8_t* headerClass);
void ZVG_ddEnumDisplayModes();
// 0 stops the enumeration.
int32_t ZVG_ddEnumModeCallback(const platform::DdSurfaceDesc& desc, void* context);
void ZVG_ddClassifyPixelFormat(const platform::DdSurfaceDesc& desc, uint8_t* bits,
                               uint8_t* formatClass);
bool ZVG_ddAddMode(ZVGModeRow* table, int32_t mode, uint8_t driver, ZVGModeRecord* record,
                   bool multiPage);
bool ZVG_ddAddModeMulti(ZVGModeRow* table, int32_t mode, uint8_t driver, ZVGModeRecord* record);
bool ZVG_ddAddModeSingle(ZVGModeRow* table, int32_t mode, uint8_t driver, ZVGModeRecord* record);

// The DC's geometry and pixel layout from a mode's record.
void ZVG_ddCopyModeRecord(ZVGDC* dc, const ZVGModeRecord& record);
// Counts dc on a driver's device record in *slot, making the record on first
// use; null (result "no memory") when it cannot be made.
ZVGDDDeviceRecord* ZVG_ddAttachDevice(ZVGDDDeviceRecord** slot, ZVGDC* dc,
                                      void (*close)(ZVGDC*), int32_t driverClass, int32_t mode);

// Full-screen start and stop.
bool ZVG_ddStartFullscreen(ZVGDC* dc, int32_t virtualX, int32_t virtualY, int32_t buffers,
                           int32_t flag, int32_t refreshRate);
bool ZVG_ddCheckSurfaceLock(ZVGDC* dc);
ZVGHandle ZVG_createFullscreenWindow();
void ZVG_ddRestoreTextMode(ZVGDC* dc);
int32_t ZVG_ddFatalError(const char* message);
const char* ZVG_ddErrorName(platform::DdResult code);

// Routines placed into DCs.
void ZVG_ddSetActivePage(ZVGDC* dc, int32_t page);
void ZVG_ddSetVisualPage(ZVGDC* dc, int32_t page, int32_t wait);
void ZVG_ddRealizePalette(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                          int32_t wait);
void ZVG_ddLockSurface();
void ZVG_ddUnlockSurface();
void ZVG_ddBeginDirectAccess(ZVGDC* dc);
void ZVG_ddEndDirectAccess(ZVGDC* dc);
void ZVG_ddFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_ddFillRectMix(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_ddBitBlt(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  int32_t dstX, int32_t dstY, int32_t op);
void ZVG_ddBitBltFromOffscreen(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t dstX, int32_t dstY, int32_t op);
void ZVG_ddSrcTransBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t dstX, int32_t dstY, int32_t reserved,
                       ZVGColor key);
void ZVG_ddDstTransBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t dstX, int32_t dstY, int32_t reserved,
                       ZVGColor key);
int32_t ZVG_ddMakeOffscreenDC(ZVGDC* dc);
void ZVG_ddOffscreenFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_ddOffscreenBitBlt(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t dstX, int32_t dstY, int32_t op);

// Hooks a started DDRAW display DC (lock wrappers, DirectDraw page and
// palette routines, hardware fills and copies by capability) and selects
// page 0 for drawing and display. vectors is the driver's vector set-up.
void ZVG_ddHookRenderVector(ZVGDC* dc, void (*vectors)(ZVGDC*));

// Forgets the mode list (tests; the list is otherwise kept for the process).
void ZVG_ddResetModes();
