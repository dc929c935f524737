/*
 * Defines the DDRAW and FDIB full-screen driver families, four drivers each at 8, 16, 24 and 32
 * bits. Static mode records are built per family at start-up from the resolution of each mode
 * number and an aspect table. Detection adds each driver's modes from its family's records.
 * Initialisation copies the mode's record into the DC, counts the DC on the driver's shared device
 * record, and starts full screen. DDRAW DCs then get packed drawing vectors and the DirectDraw
 * hook, while FDIB DCs get only copy entries. Closing a DC detaches it, and the last DC freed
 * drops the device record.
 */
#include "frontend/gfx/drivers/fullscreen_drivers.h"

#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/ddraw_support.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/vga_palette.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int32_t kFirstMode = 11;
// Depths run in blocks of fifteen modes: 11-25 are 8 bits, 26-40 and 41-55 are 16 bits, 56-70 are
// 24 bits and 71-85 are 32 bits.
constexpr int32_t kModes = 75;  // 11..85: fifteen resolutions at five depths
constexpr int32_t kAspect[15] = {1200, 1000, 600,  500,  1000, 1000, 1371, 1200,
                                 1000, 1000, 1000, 1000, 1000, 938,  1000};

// One set of records per family: the start of one family must not change
// what the other detected.
struct Records {
  // Mode 11+i takes kAspect[i % 15], so matching resolutions share an aspect at every depth. For
  // example, mode 26 (i=15) gets 1200, the same as mode 11.
  ZVGModeRecord r[kModes];
  Records() {
    for (int32_t i = 0; i < kModes; i++) {
      int32_t w = 0, h = 0, bits = 0;
      ZVG_modeResolution(kFirstMode + i, &w, &h, &bits);
      r[i] = {};
      r[i].maxX = w - 1;
      r[i].maxY = h - 1;
      r[i].bitsPerPixel = bits;
      r[i].numberOfPlanes = 1;
      r[i].maxColor = ZVG_maxColorOfDepth(bits);
      r[i].aspectRatio = kAspect[i % 15];
    }
  }
};
// Index 0 is DDRAW and index 1 is FDIB, as record() chooses.
Records gRecords[2];

struct Member {
  int32_t firstMode, lastMode;    // the modes it offers
  int32_t firstMode2, lastMode2;  // and a second range (16 bits: 15 and 16)
  void (*vectors)(ZVGDC*);        // packed set-up (DDRAW)
  bool palette;                   // 8 bits
};

// An empty second range is written as 0..-1, which no mode can fall inside.
constexpr Member kDdraw[4] = {{11, 25, 0, -1, ZVG_pack8Vectors, true},
                              {26, 40, 41, 55, ZVG_pack16Vectors, false},
                              {56, 70, 0, -1, ZVG_pack24Vectors, false},
                              {71, 85, 0, -1, ZVG_pack32Vectors, false}};
// Each FDIB driver offers only the last seven resolutions of each fifteen-mode block.
constexpr Member kFdib[4] = {{19, 25, 0, -1, nullptr, true},
                             {34, 40, 49, 55, nullptr, false},
                             {64, 70, 0, -1, nullptr, false},
                             {79, 85, 0, -1, nullptr, false}};

// The shared display-device record of each driver: DDRAW 0..3, FDIB 4..7.
ZVGDDDeviceRecord* gDevice[8];

bool offers(const Member& m, int32_t mode) {
  return (mode >= m.firstMode && mode <= m.lastMode) ||
         (mode >= m.firstMode2 && mode <= m.lastMode2);
}

// mode must lie in 11..85, because no bounds check is made here.
ZVGModeRecord& record(bool fdib, int32_t mode) {
  return gRecords[fdib ? 1 : 0].r[mode - kFirstMode];
}

// Frees the z-buffer unless the DC does not own it. A DC with no device record, or one whose count
// is already zero, keeps dc->v. The last user frees the record and clears slot k, which must be
// the same record.
void detach(ZVGDC* dc, int32_t k) {
  if (dc->zbuffer && !(dc->flags & ZVG_FLAG_ZBUFFER_NOT_OWNED)) ZVG_free(dc->zbuffer);
  dc->zbuffer = nullptr;
  auto* rec = static_cast<ZVGDDDeviceRecord*>(dc->v);
  if (!rec || rec->useCount == 0) return;
  if (--rec->useCount == 0) {
    if (rec != gDevice[k]) ZVG_fatalError("Internal error: dc->v != g_state!\n");
    ZVG_free(rec);
    gDevice[k] = nullptr;
  }
  dc->v = nullptr;
}

// ---- DDRAW ----

ZVGDriverHeader* const kDdHeaders[4] = {&ZVG_ddraw8Header, &ZVG_ddraw16Header, &ZVG_ddraw24Header,
                                        &ZVG_ddraw32Header};

template <int K>
void ddVectors(ZVGDC* dc) {
  // Only the 8-bit driver sets this device-record word, before its pixel shifts and packed set-up.
  if (K == 0) static_cast<ZVGDDDeviceRecord*>(dc->v)->driverWords1[0] = 256;
  ZVG_computePixelShifts(dc);
  kDdraw[K].vectors(dc);
  // The display's own GDI DC and the VGA default palette.
  dc->r.getWinDC = ZVG_createDIBDriverDC;
  dc->r.getDefaultPalette = ZVG_vgaDefaultPalette;
}

template <int K>
void ddClose(ZVGDC* dc) {
  ZVG_deleteDIBDriverDC(dc);
  detach(dc, K);
}

template <int K>
int32_t ddDetect(int32_t driverId, int32_t preferredClass, int32_t* driverClass, int32_t*,
                 ZVGModeRow* modes) {
  // Declines when the preferred class is below DDRAW. A null driverClass is redirected to a local
  // so that ZVG_ddDetect always has somewhere to write.
  if (preferredClass < ZVG_CLASS_DDRAW) return 0;
  int32_t ignored = 0;
  if (!ZVG_ddDetect(driverClass ? driverClass : &ignored, &kDdHeaders[K]->driverType)) return 0;
  const Member& m = kDdraw[K];
  for (int32_t mode = kFirstMode; mode < kFirstMode + kModes; mode++) {
    if (offers(m, mode)) {
      ZVG_ddAddModeMulti(modes, mode, static_cast<uint8_t>(driverId), &record(false, mode));
    }
  }
  return 1;
}

template <int K>
int32_t ddInit(ZVGDC* dc, int32_t driverClass, int32_t mode, ZVGHandle window, int32_t virtualX,
               int32_t virtualY, int32_t buffers, int32_t flag, int32_t refreshRate) {
  // The order matters. The record is copied before the device is attached, and the vectors are set
  // after the start, which fills in pages, pitch and layout. The hook comes last and is handed the
  // same set-up routine.
  if (!offers(kDdraw[K], mode)) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return 0;
  }
  ZVG_ddCopyModeRecord(dc, record(false, mode));
  ZVGDDDeviceRecord* rec = ZVG_ddAttachDevice(&gDevice[K], dc, ddClose<K>, driverClass, mode);
  if (!rec) return 0;
  rec->window = window;
  rec->leaveGraphics = ZVG_ddRestoreTextMode;
  dc->type = ZVG_DC_DISPLAY;
  if (!ZVG_ddStartFullscreen(dc, virtualX, virtualY, buffers, flag, refreshRate)) return 0;
  ddVectors<K>(dc);
  ZVG_ddHookRenderVector(dc, ddVectors<K>);
  return 1;
}

// ---- FDIB ----

void dibStopFullScreen(ZVGDC*) {
  ZVG_dibRestoreDisplayMode(true);
}

template <int K>
void dibClose(ZVGDC* dc) {
  // Detaching first frees the z-buffer and device record before the GDI handles are released.
  detach(dc, 4 + K);
  // The palette is selected into the GDI DC, and a selected palette cannot
  // be deleted: the DC goes first.
  if (dc->hdc) {
    platform::releaseDc(reinterpret_cast<platform::Window>(dc->hwnd),
                        reinterpret_cast<platform::Dc>(dc->hdc));
  }
  dc->hdc = 0;
  if (dc->hpal) platform::deletePalette(reinterpret_cast<platform::Palette>(dc->hpal));
  dc->hpal = 0;
}

template <int K>
int32_t dibDetect(int32_t driverId, int32_t preferredClass, int32_t*, int32_t*,
                  ZVGModeRow* modes) {
  if (preferredClass < ZVG_CLASS_FULLDIB) return 0;
  ZVG_dibEnumDisplayModes();
  // No platform display modes means the family declines.
  if (ZVG_dibModeCount() == 0) return 0;
  const Member& m = kFdib[K];
  for (int32_t mode = kFirstMode; mode < kFirstMode + kModes; mode++) {
    if (!offers(m, mode)) continue;
    const ZVGModeRecord& r = record(true, mode);
    ZVG_dibAddMode(modes, mode, static_cast<uint8_t>(driverId), r.maxX, r.maxY, r.bitsPerPixel, 0);
  }
  return 1;
}

template <int K>
int32_t dibInit(ZVGDC* dc, int32_t driverClass, int32_t mode, ZVGHandle window, int32_t, int32_t,
                int32_t, int32_t flag, int32_t) {
  // Any nonzero flag is refused without setting a result code.
  if (flag != 0) return 0;
  if (!offers(kFdib[K], mode)) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return 0;
  }
  ZVG_ddCopyModeRecord(dc, record(true, mode));
  ZVGDDDeviceRecord* rec = ZVG_ddAttachDevice(&gDevice[4 + K], dc, dibClose<K>, driverClass, mode);
  if (!rec) return 0;
  rec->leaveGraphics = dibStopFullScreen;
  dc->hwnd = window;
  // An FDIB display has no direct surface or pages, so the paging and surface fields are zeroed.
  dc->hpal = 0;
  dc->maxPage = 0;
  dc->bytesPerLine = 0;
  dc->deviceWords53[0] = 0;
  dc->activePageOffset = 0;
  dc->surface = nullptr;
  dc->deviceWord77 = 0;
  dc->type = ZVG_DC_DISPLAY_DIB;
  // A copy target for memory DCs, not a drawing surface: every other entry
  // stays empty.
  dc->r.setClipRect = ZVG_setClipRectDC;
  ZVG_setWindowCopyEntries(dc, kFdib[K].palette);
  ZVG_dibStartFullScreen(dc);
  // Succeeds only when the platform reports full screen active and a full-screen window exists.
  return ZVG_platformState.fullScreenActive && ZVG_state.fullScreenWindow ? 1 : 0;
}

}  // namespace

// The DDRAW headers are not const because ddDetect writes the detected driver type into them
// through kDdHeaders.
ZVGDriverHeader ZVG_ddraw8Header =
    ZVG_makeDriverHeader("DDRAW8.DRV", ZVG_CLASS_DDRAW, ddDetect<0>, ddInit<0>);
ZVGDriverHeader ZVG_ddraw16Header =
    ZVG_makeDriverHeader("DDRAW16.DRV", ZVG_CLASS_DDRAW, ddDetect<1>, ddInit<1>);
ZVGDriverHeader ZVG_ddraw24Header =
    ZVG_makeDriverHeader("DDRAW24.DRV", ZVG_CLASS_DDRAW, ddDetect<2>, ddInit<2>);
ZVGDriverHeader ZVG_ddraw32Header =
    ZVG_makeDriverHeader("DDRAW32.DRV", ZVG_CLASS_DDRAW, ddDetect<3>, ddInit<3>);
const ZVGDriverHeader ZVG_fdib8Header =
    ZVG_makeDriverHeader("FDIB8.DRV", ZVG_CLASS_FULLDIB, dibDetect<0>, dibInit<0>);
const ZVGDriverHeader ZVG_fdib16Header =
    ZVG_makeDriverHeader("FDIB16.DRV", ZVG_CLASS_FULLDIB, dibDetect<1>, dibInit<1>);
const ZVGDriverHeader ZVG_fdib24Header =
    ZVG_makeDriverHeader("FDIB24.DRV", ZVG_CLASS_FULLDIB, dibDetect<2>, dibInit<2>);
const ZVGDriverHeader ZVG_fdib32Header =
    ZVG_makeDriverHeader("FDIB32.DRV", ZVG_CLASS_FULLDIB, dibDetect<3>, dibInit<3>);

// Unlike record(), this checks the range and returns null for modes outside 11..85.
ZVGModeRecord* ZVG_fullScreenModeRecord(bool fdib, int32_t mode) {
  if (mode < kFirstMode || mode >= kFirstMode + kModes) return nullptr;
  return &record(fdib, mode);
}
