// Device contexts: the record of a drawing target, the lists of live DCs,
// the current-DC block, and DC creation and destruction.
#pragma once
#include <cstdint>

#include "frontend/gfx/render_vector.h"
#include "frontend/gfx/types.h"

// DC types.
enum : int32_t {
  ZVG_DC_DISPLAY = 0,       // DirectDraw, VBE and VGA drivers
  ZVG_DC_DISPLAY_DIB = 1,   // full-screen DIB section
  ZVG_DC_DISPLAY_GL = 2,    // windowed OpenGL
  ZVG_DC_DISPLAY_FSGL = 3,  // full-screen OpenGL
  ZVG_DC_OFFSCREEN = 4,
  ZVG_DC_OFFSCREEN2 = 5,
  ZVG_DC_WINDOWED = 6,
  ZVG_DC_MEMORY = 7,
};

// Flags word: the z-buffer belongs to someone else and is not freed with the DC.
inline constexpr uint32_t ZVG_FLAG_ZBUFFER_NOT_OWNED = 0x80000000u;

// The drawing attributes: everything a DC holds before its surface pointer.
// Saving and restoring attributes copies this block whole.
struct ZVGAttributes {
  ZVGColor color;
  ZVGColor backColor;
  int32_t colorMode;  // 1: colours are packed RGB on a palette device
  int32_t attr5[5];   // kept with the attributes for the application
  int32_t cpX, cpY;
  int32_t writeMode;
  int32_t penStyle;
  int32_t penHeight;  // rows covered by the pen, less one
  int32_t penWidth;   // columns covered by the pen, less one
  uint8_t penPattern[8];
  ZVGColor penPixmap[64];
  int32_t lineStyle;
  uint32_t lineStipple;
  uint32_t stippleCount;
  ZVGRect viewport;  // DC coordinates, right and bottom exclusive
  int32_t viewportOriginX, viewportOriginY;
  ZVGRect clip;  // viewport-relative
  int32_t clipOn;
  int32_t polygonType;
  // Text settings.
  int32_t hJustify, vJustify, textDirection;
  int32_t szNumerX, szNumerY, szDenomX, szDenomY;
  int32_t spaceExtra;
  ZVGFont* font;
};

// The state of a scan conversion, filled by the caller of a trapezoid or
// scanner entry; the entry draws count rows from y and advances every edge.
struct ZVGScanState {
  int32_t y, count;
  ZVGFix x1, x2, dx1, dx2;
  int32_t zRow, dzdx, zStepY;
  ZVGFix c1, c2, dc1, dc2;
  int32_t red1, red2, blue1, blue2, green1, green2;
  int32_t dred1, dred2, dgreen1, dgreen2, dblue1, dblue2;
};

// The head of every driver's shared record: the routine that closes a DC of
// the driver, and how many DCs are open on it.
struct ZVGDriverState {
  void (*close)(ZVGDC* dc);
  uint32_t useCount;
};

// The display-device record shared by the DCs of one display driver.
struct ZVGDeviceRecord : ZVGDriverState {
  ZVGHandle window;
  int32_t driverClass;
  int32_t mode;
  intptr_t driverWords1[2];
  int32_t activePage;
  int32_t visualPage;
  int32_t hardwareCursor;  // nonzero: the software cursor keeps no save areas
  intptr_t driverWords2[2];
  void (*leaveGraphics)(ZVGDC* dc);
  void (*reenterGraphics)(ZVGDC* dc);
  void (*setActivePage)(ZVGDC* dc, int32_t page);
  void (*setVisualPage)(ZVGDC* dc, int32_t page, int32_t waitVRT);
};

struct ZVGDC : ZVGAttributes {
  void* surface;  // first byte of the active page
  void* zbuffer;
  int32_t zbits;
  int32_t zwidth;  // z-buffer entries per row
  int32_t maxX, maxY;
  int32_t bitsPerPixel;
  int32_t numberOfPlanes;
  uint32_t maxColor;  // number of colours - 1
  int32_t maxPage;
  int32_t bytesPerLine;
  int32_t aspectRatio;  // 1000 = square pixels
  intptr_t deviceWords53[3];
  // Channel layout: size and position in bits.
  int32_t redMaskSize, redFieldPosition;
  int32_t greenMaskSize, greenFieldPosition;
  int32_t blueMaskSize, blueFieldPosition;
  int32_t rsvdMaskSize, rsvdFieldPosition;
  ZVGPixelFormat pf;
  // 256 entries: ZVGPaletteEntry on palette devices, packed pixels otherwise.
  ZVGPaletteEntry* palette;
  intptr_t deviceWord77;
  int32_t activePageOffset;
  ZVGRect dcRect;
  uint32_t flags;
  ZVGDriverState* v;     // the driver's shared record
  int32_t surfaceOwner;  // the driver made the surface and frees it
  intptr_t deviceWords86[12];
  ZVGHandle hdc;
  intptr_t deviceWords99[3];
  ZVGHandle hwnd;  // window of a windowed DC, or bitmap of a memory DC on one
  ZVGHandle hpal;
  intptr_t deviceWords104[12];
  ZVGScanState scan;
  ZVGFix clip16[4];
  ZVGFix viewport16[4];
  int32_t deviceWord149;
  ZVGColor colorPixel;
  ZVGColor backColorPixel;
  ZVGRect clipAbs;
  ZVGFix clipAbs16[4];
  int32_t polygonState;       // set: the shape crosses the clip rectangle
  int32_t ellipseDoublePlot;  // the driver's ellipse plots its four extreme points twice
  int32_t arcCoords[6];
  int32_t type;
  intptr_t deviceWords168[2];
  ZVGRenderVector r;
};

// The current-DC block: a copy of the DC being drawn into, written back to
// its owner when another DC is made current.
extern ZVGDC ZVG_dc;
// The DC whose record is in the block, or null.
extern ZVGDC* ZVG_currentDC;

// The lists of live DCs (null when empty).
struct ZVGList;
ZVGList* ZVG_displayList();
ZVGList* ZVG_offscreenList();
ZVGList* ZVG_windowedList();
ZVGList* ZVG_memoryList();

ZVGDC* ZVG_makeCurrentDC(ZVGDC* dc);
void ZVG_syncCurrentDC(ZVGDC* dc);

ZVGDC* ZVG_createMemoryDC(int32_t width, int32_t height, int32_t bits, const ZVGPixelFormat* pf);
ZVGDC* ZVG_createMemoryDCEx(int32_t width, int32_t height, int32_t bits, const ZVGPixelFormat* pf,
                            int32_t bytesPerLine, void* surface, ZVGHandle bitmap);
ZVGDC* ZVG_createDisplayDC(int32_t numBuffers);
ZVGDC* ZVG_createDisplayDCEx(int32_t virtualX, int32_t virtualY, int32_t numBuffers, int32_t flag,
                             int32_t refreshRate);

struct ZVGDriverHeader;
bool ZVG_initDisplayDC(ZVGDC* dc, const ZVGDriverHeader* header, ZVGHandle window, int32_t virtualX,
                       int32_t virtualY, int32_t numBuffers, int32_t flag, int32_t refreshRate);

bool ZVG_destroyDC(ZVGDC* dc);
// Puts a windowed DC made by its own creation call on the windowed list.
bool ZVG_addWindowedDC(ZVGDC* dc);
bool ZVG_destroyMemoryDC(ZVGDC* dc);
bool ZVG_destroyOffscreenDC(ZVGDC* dc);
bool ZVG_destroyDisplayDC(ZVGDC* dc);

void ZVG_defaultAttributes(ZVGDC* dc);
void ZVG_selectRenderVariant();
void ZVG_computePixelShifts(ZVGDC* dc);

// Driver set-up helpers: one entry k of all nine variant tables at once.
void ZVG_setVariantSlot0(ZVGDC* dc, decltype(ZVGVariantTable::line) entry);
void ZVG_setVariantSlot1(ZVGDC* dc, decltype(ZVGVariantTable::scanLine) entry);
void ZVG_setVariantSlot2(ZVGDC* dc, decltype(ZVGVariantTable::fillRect) entry);
void ZVG_setVariantSlot3(ZVGDC* dc, decltype(ZVGVariantTable::scanList) entry);
void ZVG_setVariantSlot4(ZVGDC* dc, decltype(ZVGVariantTable::trapezoid) entry);
void ZVG_setVariantSlot5(ZVGDC* dc, decltype(ZVGVariantTable::region) entry);
void ZVG_setVariantSlot6(ZVGDC* dc, decltype(ZVGVariantTable::ellipse) entry);
void ZVG_setVariantSlot7(ZVGDC* dc, decltype(ZVGVariantTable::fillEllipse) entry);
void ZVG_setVariantSlot8(ZVGDC* dc, decltype(ZVGVariantTable::ellipseArc) entry);
void ZVG_setVariantSlot9(ZVGDC* dc, decltype(ZVGVariantTable::fillEllipseArc) entry);

bool ZVG_isDisplayDC(const ZVGDC* dc);
bool ZVG_isWindowedDC(const ZVGDC* dc);
bool ZVG_isMemoryDC(const ZVGDC* dc);
int32_t ZVG_doubleBufferCaps(const ZVGDC* dc);
int32_t ZVG_getBitsPerPixel(const ZVGDC* dc);
int32_t ZVG_getMaxPage(const ZVGDC* dc);
int32_t ZVG_getMaxX(const ZVGDC* dc);
int32_t ZVG_getMaxY(const ZVGDC* dc);
ZVGHandle ZVG_getWinDC(ZVGDC* dc);

void ZVG_setViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_setClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_getClipRect(ZVGRect* clip);
void ZVG_clearDevice();

// Generic entries that the core supplies to drivers.
ZVGHandle ZVG_drvGetWinDC(ZVGDC* dc);
ZVGPaletteEntry* ZVG_drvNoDefaultPalette(ZVGDC* dc);
ZVGColor ZVG_drvSetColor(ZVGColor color);
ZVGColor ZVG_drvSetBackColor(ZVGColor color);
void ZVG_setClipRectDC(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVG_drvSetWriteMode(int32_t mode);
void ZVG_drvSetPenStyle(int32_t style);
void ZVG_drvSetLineStipple(uint32_t stipple);
void ZVG_drvSetLineStippleCount(uint32_t count);
void ZVG_drvSetPenBitmapPattern(const uint8_t* pattern);
void ZVG_drvSetPenPixmapPattern(const ZVGColor* pixmap);
void ZVG_drvEmptyDC(ZVGDC* dc);

// Sets dc's channel mask sizes and field positions from a pixel format.
void ZVG_setChannelLayout(ZVGDC* dc, const ZVGPixelFormat& pf);
