/*
 * Implements the OPENGL driver and the four FSOGL drivers. Detection fills the mode table from two
 * static record sets covering modes 11 to 85. OPENGL offers every mode. An FSOGL member offers
 * only those modes of its depth range that the board lists, and writes the board's pitch, page
 * size and layout into the full-screen set. Init copies a record into the DC, attaches the
 * member's shared device record in gDevice and starts the full-screen window. An FSOGL DC then
 * draws with the packed rasterizers, bracketed by the board's direct-access calls through a
 * nesting counter that sits at -1 while access is closed.
 */
#include "frontend/gfx/drivers/gl_drivers.h"

#include <cstring>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/ddraw_support.h"
#include "frontend/gfx/drivers/fullscreen_drivers.h"
#include "frontend/gfx/drivers/lock_wrappers.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/vga_palette.h"
#include "frontend/gfx/gl_binding.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/gdi/gdi.h"

namespace {

// Modes 11 to 85 are the four FSOGL ranges below laid end to end: 15 + 30 + 15 + 15 = 75 modes.
constexpr int32_t kFirstMode = 11;
constexpr int32_t kModes = 75;

// One record set for OPENGL and one for FSOGL, made from the full-screen
// drivers' resolutions and aspect ratios.
struct Records {
  // Indexed by mode - kFirstMode; ZVG_fxAddMode later completes the full-screen set mode by mode.
  ZVGModeRecord r[kModes];
  // Each record gets only extent, depth, one plane, the colour ceiling and an aspect ratio; a 640
  // by 480 mode has maxX 639 and maxY 479. The aspect ratio follows the DDRAW record of the same
  // mode, or is 1000 where that family has none.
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
      const ZVGModeRecord* dd = ZVG_fullScreenModeRecord(false, kFirstMode + i);
      r[i].aspectRatio = dd ? dd->aspectRatio : 1000;
    }
  }
};
// Function-local statics are built on first use. Keeping two sets stops the board values that
// FSOGL detection writes from reaching the OPENGL records.
Records& records(bool fullScreen) {
  static Records sets[2];
  return sets[fullScreen ? 1 : 0];
}

struct Member {
  int32_t firstMode, lastMode;
  void (*vectors)(ZVGDC*);
};
// Member K serves modes firstMode..lastMode with that depth's packed vector set-up; K also picks
// the header in kFxHeaders and the slot gDevice[1 + K].
constexpr Member kFsogl[4] = {{11, 25, ZVG_pack8Vectors},
                              {26, 55, ZVG_pack16Vectors},
                              {56, 70, ZVG_pack24Vectors},
                              {71, 85, ZVG_pack32Vectors}};

// Display-device records: OPENGL 0, FSOGL 1..4.
ZVGDDDeviceRecord* gDevice[5];

// FSOGL installs these as its page hooks, so active and visual page changes do nothing on that
// driver.
void noPage(ZVGDC*, int32_t) {}
void noVisualPage(ZVGDC*, int32_t, int32_t) {}

// K is the gDevice slot the DC's record came from: 0 for OPENGL, 1 to 4 for FSOGL. The shared
// record is freed only when its last DC closes; a use count already at zero is left alone, and a
// record that is not the slot's own is a fatal error.
template <int K>
void destroy(ZVGDC* dc) {
  if (dc->zbuffer && !(dc->flags & ZVG_FLAG_ZBUFFER_NOT_OWNED)) ZVG_free(dc->zbuffer);
  dc->zbuffer = nullptr;
  auto* rec = static_cast<ZVGDDDeviceRecord*>(dc->v);
  if (rec && rec->useCount > 0 && --rec->useCount == 0) {
    if (rec != gDevice[K]) ZVG_fatalError("Internal error: dc->v != g_state!\n");
    ZVG_free(rec);
    gDevice[K] = nullptr;
  }
  dc->v = nullptr;
  if (dc->hdc) {
    platform::releaseDc(reinterpret_cast<platform::Window>(dc->hwnd),
                        reinterpret_cast<platform::Dc>(dc->hdc));
  }
  dc->hdc = 0;
  // An 8-bit window realizes its own palette into the DC; it goes after the
  // DC, which holds it selected.
  if (dc->hpal) platform::deletePalette(reinterpret_cast<platform::Palette>(dc->hpal));
  dc->hpal = 0;
}

// ---- OPENGL ----

int32_t oglDetect(int32_t driverId, int32_t preferredClass, int32_t* driverClass, int32_t*,
                  ZVGModeRow* modes) {
  // A caller whose preferred class is below OPENGL never gets this driver.
  if (preferredClass < ZVG_CLASS_OPENGL) return 0;
  if (!ZVG_oglDetect()) return 0;
  // All 75 modes are offered, each with its record from the non-full-screen set.
  for (int32_t mode = kFirstMode; mode < kFirstMode + kModes; mode++)
    ZVG_ddAddModeSingle(modes, mode, static_cast<uint8_t>(driverId), ZVG_glModeRecord(false, mode));
  if (driverClass) *driverClass = ZVG_CLASS_OPENGL;
  return 1;
}

int32_t oglInit(ZVGDC* dc, int32_t driverClass, int32_t mode, ZVGHandle, int32_t virtualX,
                int32_t virtualY, int32_t, int32_t flag, int32_t refreshRate) {
  // A nonzero flag is refused without setting a result code.
  if (flag != 0) return 0;
  if (mode < kFirstMode || mode >= kFirstMode + kModes) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return 0;
  }
  ZVG_ddCopyModeRecord(dc, *ZVG_glModeRecord(false, mode));
  // Every OPENGL DC shares the record in gDevice[0], and destroy<0> becomes its close, undoing the
  // use count.
  ZVGDDDeviceRecord* rec = ZVG_ddAttachDevice(&gDevice[0], dc, destroy<0>, driverClass, mode);
  if (!rec) return 0;
  rec->leaveGraphics = ZVG_ddRestoreTextMode;
  dc->type = ZVG_DC_DISPLAY_GL;
  if (!ZVG_ddStartFullscreen(dc, virtualX, virtualY, -1, 0, refreshRate)) return 0;
  dc->hwnd = ZVG_state.fullScreenWindow;
  dc->hpal = 0;
  // Released again by destroy, before any palette is deleted.
  dc->hdc = reinterpret_cast<ZVGHandle>(
      platform::getDc(reinterpret_cast<platform::Window>(ZVG_state.fullScreenWindow)));
  ZVG_computePixelShifts(dc);
  // OpenGL draws this DC; the library only copies pictures into its window.
  ZVG_setWindowCopyEntries(dc, dc->bitsPerPixel <= 8);
  dc->r.setClipRect = ZVG_setClipRectDC;
  return 1;
}

// ---- FSOGL ----

template <int K>
void fxVectors(ZVGDC* dc) {
  // dc->v is read without a check, so the device record must already be attached; only the 8-bit
  // member sets this word, to 256.
  if (K == 0) static_cast<ZVGDDDeviceRecord*>(dc->v)->driverWords1[0] = 256;
  ZVG_computePixelShifts(dc);
  kFsogl[K].vectors(dc);
  dc->r.getWinDC = ZVG_drvGetWinDC;
  dc->r.getDefaultPalette = ZVG_vgaDefaultPalette;
}

// Indexed by K. Detection writes each header's class and name, which is why these headers are not
// const.
ZVGDriverHeader* const kFxHeaders[4] = {&ZVG_fsogl8Header, &ZVG_fsogl16Header, &ZVG_fsogl24Header,
                                        &ZVG_fsogl32Header};

template <int K>
int32_t fxDetect(int32_t driverId, int32_t preferredClass, int32_t* driverClass, int32_t*,
                 ZVGModeRow* modes) {
  if (preferredClass < ZVG_CLASS_OPENGL_FS) return 0;
  int32_t ignored = 0;
  // A null driverClass gets a local to write to, because ZVG_fsoglDetect writes through the
  // pointer unconditionally.
  if (!ZVG_fsoglDetect(driverClass ? driverClass : &ignored, &kFxHeaders[K]->driverType,
                       kFxHeaders[K]->name)) {
    return 0;
  }
  // The range is only an upper bound: ZVG_fxAddMode adds just the modes whose extent and depth the
  // board lists.
  for (int32_t mode = kFsogl[K].firstMode; mode <= kFsogl[K].lastMode; mode++)
    ZVG_fxAddMode(modes, mode, static_cast<uint8_t>(driverId), ZVG_glModeRecord(true, mode));
  return 1;
}

template <int K>
int32_t fxInit(ZVGDC* dc, int32_t driverClass, int32_t mode, ZVGHandle window, int32_t virtualX,
               int32_t virtualY, int32_t buffers, int32_t flag, int32_t refreshRate) {
  if (mode < kFsogl[K].firstMode || mode > kFsogl[K].lastMode) {
    ZVG_setResult(ZVG_RESULT_INVALID_MODE);
    return 0;
  }
  // Takes the full-screen record, which holds the board's pitch, page size and layout once
  // detection has added the mode.
  ZVG_ddCopyModeRecord(dc, *ZVG_glModeRecord(true, mode));
  // Slot 1 + K and destroy<1 + K> must match, or destroy's consistency check fails.
  ZVGDDDeviceRecord* rec = ZVG_ddAttachDevice(&gDevice[1 + K], dc, destroy<1 + K>, driverClass, mode);
  if (!rec) return 0;
  rec->window = window;
  rec->leaveGraphics = ZVG_fxRestoreTextMode;
  dc->type = ZVG_DC_DISPLAY_FSGL;
  // Fails for a nonzero flag, or for a DC extent and depth that the board does not list.
  if (!ZVG_fxStartFullscreen(dc, virtualX, virtualY, buffers, flag, refreshRate)) return 0;
  fxVectors<K>(dc);
  // fxVectors<K> is handed to the hook as the DC's vector set-up, after it has already run once
  // here.
  ZVG_fxHookRenderVector(dc, fxVectors<K>);
  return 1;
}

// ZVG_GL_FRONT selects buffer 0; every other draw buffer selects 1.
int32_t fxBuffer(intptr_t drawBuffer) {
  return drawBuffer == ZVG_GL_FRONT ? 0 : 1;
}

}  // namespace

const ZVGDriverHeader ZVG_openglHeader =
    ZVG_makeDriverHeader("OPENGL.DRV", ZVG_CLASS_OPENGL, oglDetect, oglInit);
ZVGDriverHeader ZVG_fsogl8Header =
    ZVG_makeDriverHeader("FSOGL8.DRV", ZVG_CLASS_OPENGL_FS, fxDetect<0>, fxInit<0>);
ZVGDriverHeader ZVG_fsogl16Header =
    ZVG_makeDriverHeader("FSOGL16.DRV", ZVG_CLASS_OPENGL_FS, fxDetect<1>, fxInit<1>);
ZVGDriverHeader ZVG_fsogl24Header =
    ZVG_makeDriverHeader("FSOGL24.DRV", ZVG_CLASS_OPENGL_FS, fxDetect<2>, fxInit<2>);
ZVGDriverHeader ZVG_fsogl32Header =
    ZVG_makeDriverHeader("FSOGL32.DRV", ZVG_CLASS_OPENGL_FS, fxDetect<3>, fxInit<3>);

// Returns null outside 11..85; otherwise mode 26, for example, gives element 15 of the chosen set.
ZVGModeRecord* ZVG_glModeRecord(bool fullScreen, int32_t mode) {
  if (mode < kFirstMode || mode >= kFirstMode + kModes) return nullptr;
  return &records(fullScreen).r[mode - kFirstMode];
}

// Needs a bound DirectDraw with a device and a requested kind of ZVG_GL_AUTO or ZVG_GL_MICROSOFT;
// on success the display modes are enumerated as well.
bool ZVG_oglDetect() {
  if (!ZVG_bindDirectDraw() || ZVG_dd.dd == platform::DirectDraw::none) return false;
  const int32_t k = ZVG_gl.requestedKind;
  if (k != ZVG_GL_AUTO && k != ZVG_GL_MICROSOFT) return false;
  if (!ZVG_detectOpenGL()) return false;
  ZVG_ddEnumDisplayModes();
  return true;
}

// The board path is closed when ZVG_GL_MICROSOFT, ZVG_GL_SGI or ZVG_GL_MESA is requested, and it
// needs a nonzero board detection.
bool ZVG_fsoglDetect(int32_t* driverClass, uint8_t* headerClass, char* headerName) {
  if (!ZVG_bindDirectDraw() || ZVG_dd.dd == platform::DirectDraw::none) return false;
  const int32_t k = ZVG_gl.requestedKind;
  if (k == ZVG_GL_MICROSOFT || k == ZVG_GL_SGI || k == ZVG_GL_MESA) return false;
  if (ZVG_detect3DfxGL() == 0) return false;
  ZVG_ddEnumDisplayModes();
  *headerClass = ZVG_CLASS_OPENGL_FS;
  // The caller's class is raised to OPENGL_FS, never lowered.
  if (*driverClass < ZVG_CLASS_OPENGL_FS) *driverClass = ZVG_CLASS_OPENGL_FS;
  // Both buffers must span 13 bytes; the terminator at index 12 limits the name to 12 characters.
  std::memcpy(headerName, ZVG_gl.fxBoardName, 13);
  headerName[12] = 0;
  return true;
}

// Each board entry reads as width, height, depth, bytes per line, page count, then the layout
// bytes. Only the first entry with the record's extent and depth is used; if its pitch or page
// count is unusable, the mode is not added even where a later entry would do.
void ZVG_fxAddMode(ZVGModeRow* table, int32_t mode, uint8_t driver, ZVGModeRecord* record) {
  for (int32_t i = 0; i < ZVG_gl.fxModeCount; i++) {
    const int32_t* e = ZVG_gl.fxModes[i];
    if (e[0] != record->maxX + 1 || e[1] != record->maxY + 1 || e[2] != record->bitsPerPixel)
      continue;
    // Pitch times height, rounded up to 64 KB: 1280 bytes by 480 lines is 614400, which becomes
    // 655360.
    const int64_t pageSize = (int64_t{e[3]} * e[1] + 0xFFFF) & ~int64_t{0xFFFF};
    const int32_t maxPage = e[4] - 1;
    if (maxPage < 0 || e[3] <= 0 || pageSize > INT32_MAX) return;
    record->bytesPerLine = e[3];
    record->pageSize = int32_t(pageSize);
    record->maxPage = maxPage;
    std::memcpy(record->layout, e + 5, sizeof record->layout);
    // The table's page count saturates at 255.
    table[mode] = {driver, uint8_t(maxPage + 1 > 255 ? 255 : maxPage + 1),
                   ZVG_MODE_FLAG_SINGLE_PAGE};
    return;
  }
}

// The buffers and refresh arguments are not used; DirectDraw is started with -1 for both.
bool ZVG_fxStartFullscreen(ZVGDC* dc, int32_t virtualX, int32_t virtualY, int32_t, int32_t flag,
                           int32_t) {
  if (flag != 0) return false;
  if (!ZVG_ddStartFullscreen(dc, virtualX, virtualY, -1, 0, -1)) return false;
  ZVG_loadOpenGL(dc);
  int32_t found = -1;
  // The index of the board entry that matches the DC's extent and depth is what fglSetVideoMode
  // takes.
  for (int32_t i = 0; i < ZVG_gl.fxModeCount && found < 0; i++) {
    const int32_t* e = ZVG_gl.fxModes[i];
    if (e[0] == dc->maxX + 1 && e[1] == dc->maxY + 1 && e[2] == dc->bitsPerPixel) found = i;
  }
  if (auto* rec = static_cast<ZVGDDDeviceRecord*>(dc->v)) rec->driverWords2[0] = 0;
  // The start fails when no board mode matches or when there is no set-mode entry.
  if (found < 0 || !ZVG_glEntries.fglSetVideoMode) return false;
  return ZVG_glEntries.fglSetVideoMode(found) != 0;
}

// The board mode is restored while its entry is still loaded, then the DirectDraw text mode, and
// only then is OpenGL unloaded.
void ZVG_fxRestoreTextMode(ZVGDC* dc) {
  if (ZVG_glEntries.fglRestoreMode) ZVG_glEntries.fglRestoreMode();
  ZVG_ddRestoreTextMode(dc);
  ZVG_unloadOpenGL();
}

// The entries are handed over unconverted, as four-byte RGB quads; with no board entry the call
// does nothing.
void ZVG_fxRealizePalette(ZVGDC*, ZVGPaletteEntry* palette, int32_t count, int32_t first,
                          int32_t wait) {
  if (ZVG_glEntries.fglRealizePalette)
    ZVG_glEntries.fglRealizePalette(reinterpret_cast<const platform::RgbQuad*>(palette), count,
                                    first, wait);
}

// Locks the buffer named by word 5 of the current DC's deviceWords104, and makes the frame it
// returns the current surface.
void ZVG_fxBeginDirectAccess() {
  if (!ZVG_glEntries.fglBeginDirectAccess) return;
  ZVG_dc.surface = ZVG_glEntries.fglBeginDirectAccess(fxBuffer(ZVG_dc.deviceWords104[5]));
}

void ZVG_fxEndDirectAccess() {
  if (ZVG_glEntries.fglEndDirectAccess) ZVG_glEntries.fglEndDirectAccess();
}

// ZVG_accessNest is -1 while access is closed. Only the outermost begin, which takes the count to
// 0, locks the board; nested begins only count.
void ZVG_fxBeginAccess(ZVGDC*) {
  if (++ZVG_accessNest == 0) ZVG_fxBeginDirectAccess();
}

void ZVG_fxBeginAccessDC(ZVGDC* dc) {
  // The counter moves even when there is no DC or no board entry, so each end still pairs with a
  // begin.
  if (++ZVG_accessNest != 0 || !dc || !ZVG_glEntries.fglBeginDirectAccess) return;
  // Locks the given DC's own draw buffer, and mirrors the frame into ZVG_dc only when that DC is
  // the current one.
  void* frame = ZVG_glEntries.fglBeginDirectAccess(fxBuffer(ZVG_glDrawBufferOf(dc)));
  dc->surface = frame;
  if (dc == ZVG_currentDC) ZVG_dc.surface = frame;
}

void ZVG_fxEndAccess(ZVGDC*) {
  // An end without its begin leaves access closed.
  if (ZVG_accessNest < 0) return;
  // Unlocks only at the end that brings the count back to -1: begin, begin, end, end goes -1, 0,
  // 1, 0, -1, with one lock and one unlock.
  if (--ZVG_accessNest == -1) ZVG_fxEndDirectAccess();
}

// The lock wrapper's begin and end are the uncounted direct-access calls.
void ZVG_fxHookRenderVector(ZVGDC* dc, void (*vectors)(ZVGDC*)) {
  ZVG_fxLockWrapper.begin = ZVG_fxBeginDirectAccess;
  ZVG_fxLockWrapper.end = ZVG_fxEndDirectAccess;
  if (auto* rec = static_cast<ZVGDeviceRecord*>(dc->v)) {
    rec->setActivePage = noPage;
    rec->setVisualPage = noVisualPage;
  }
  ZVG_hookRenderVector(dc, ZVG_fxLockWrapper, vectors,
                       [](ZVGDC* d) { d->r.realizePalette = ZVG_fxRealizePalette; });
  // These are assigned after ZVG_hookRenderVector, so the counted entries are the ones the DC
  // keeps; both end slots share the one counted end.
  dc->r.beginAccessCounted = ZVG_fxBeginAccess;
  dc->r.beginDirectAccess = ZVG_fxBeginAccessDC;
  dc->r.endAccessCounted = ZVG_fxEndAccess;
  dc->r.endDirectAccess = ZVG_fxEndAccess;
  noPage(dc, 0);
  noVisualPage(dc, 0, 0);
}
