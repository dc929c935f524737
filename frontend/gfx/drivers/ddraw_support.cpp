/*
 * Runs the graphics library on DirectDraw. Detection binds DirectDraw and lists the display modes
 * into ZVG_dd.modes. Mode rows are then matched against that list. A full-screen start sets the
 * cooperative level and display mode, creates the primary surface or flip chain, and records each
 * page's surface and memory address. Page routines flip and re-sort those surfaces, hardware fills
 * and copies go through Blt calls that let go of any open lock, and an offscreen DC takes the
 * video memory left below the pages. ZVG_ddHookRenderVector puts these routines into a DC's vector
 * according to the reported capabilities; ZVG_dd, ZVG_state, ZVG_platformState and ZVG_accessNest
 * are the state they share.
 */
#include "frontend/gfx/drivers/ddraw_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/lock_wrappers.h"
#include "frontend/gfx/events.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "platform/gdi/gdi.h"
#include "platform/os/message_box.h"
#include "platform/window/window.h"

using namespace platform;

// clang-format off
const int32_t ZVG_ddPixelFormats[8][8] = {
    {5, 10, 5, 5, 5, 0, 1, 15},   // 15-bit 5-5-5
    {5, 11, 6, 5, 5, 0, 0, 0},    // 16-bit 5-6-5
    {8, 16, 8, 8, 8, 0, 0, 0},    // 24-bit, red high (and 8-bit modes)
    {8, 0, 8, 8, 8, 16, 0, 0},    // 24-bit, red low
    {8, 16, 8, 8, 8, 0, 8, 24},   // 32-bit alpha-red-green-blue
    {8, 0, 8, 8, 8, 16, 8, 24},   // 32-bit alpha-blue-green-red
    {8, 24, 8, 16, 8, 8, 8, 0},   // 32-bit red-green-blue-alpha
    {8, 8, 8, 16, 8, 24, 8, 0},   // 32-bit blue-green-red-alpha
};
// clang-format on

namespace {

constexpr uint32_t kCooperativeFullScreen = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
constexpr uint32_t kFillFlags = DDBLT_COLORFILL | DDBLT_WAIT;
constexpr uint32_t kFillRopFlags = DDBLT_COLORFILL | DDBLT_ROP | DDBLT_WAIT;
constexpr uint32_t kCopyRopFlags = DDBLT_ROP | DDBLT_WAIT;
constexpr const char* kFailureCaption = "ZVG DirectDraw failure";
constexpr const char* kLockFailure =
    "Cannot lock surface (real DirectDraw Drivers not installed)!\n\n"
    "Please contact your vendor for updated display drivers.";

Window asWindow(ZVGHandle h) {
  return reinterpret_cast<Window>(h);
}

// dc->v holds the device record that ZVG_ddAttachDevice stores there; a DC that was never attached
// has no record to cast.
ZVGDDDeviceRecord* recordOf(ZVGDC* dc) {
  return static_cast<ZVGDDDeviceRecord*>(dc->v);
}

// A call of the DirectDraw layer, repeated while its surface is lost: the
// application waits until it is active again and the surfaces are back.
// When the restore cannot run (it is already running further out) the wait
// goes on here, pumping messages, so it never spins.
template <class Call>
DdResult retryLost(Call call) {
  DdResult r;
  // Any result other than a lost surface, failures included, ends the loop and goes back to the
  // caller to judge.
  while ((r = call()) == DDERR_SURFACELOST) {
    ZVGPlatformLayer& p = ZVG_platform();
    if (ZVG_state.restoreEnabled) {
      ZVG_suspendUntilRestored();
    } else {
      p.pumpMessages();
      // The sleep runs only when the restore fails, so a successful restore retries the call at
      // once.
      if (!p.restoreSurfaces()) p.sleep(200);
    }
  }
  return r;
}

// Locks a surface to learn where its memory is; null when it cannot.
uint8_t* addressOf(DdSurface s, int32_t* pitch = nullptr) {
  DdSurfaceDesc desc;
  // Only the first pixel is locked: unlocking a visible page shows again
  // what was locked, and nothing here is written.
  const Rect corner{0, 0, 1, 1};
  if (retryLost([&] { return surfaceLock(s, &corner, desc, DDLOCK_WAIT); }) != DD_OK) {
    return nullptr;
  }
  // The lock rectangle starts at the origin, so the pointer taken while locked is the start of the
  // surface memory and is still handed back after the unlock.
  uint8_t* address = desc.surface;
  if (pitch) *pitch = desc.pitch;
  retryLost([&] { return surfaceUnlock(s); });
  return address;
}

// The raster operation of a write mode: 2 OR, 3 XOR; 1 and the modes above
// 3, which draw as AND, take AND.
uint32_t ropOf(int32_t writeMode) {
  switch (writeMode) {
    case 0:
      return SRCCOPY;
    case 2:
      return SRCPAINT;
    case 3:
      return SRCINVERT;
    default:
      return SRCAND;
  }
}

void showFailure(const char* message) {
  messageBox(message, kFailureCaption, MessageBoxButtons::Ok, MessageBoxIcon::Warning);
}

// Takes the full-screen window away after a failed start.
void dropFullScreenWindow() {
  ZVGHandle fs = ZVG_state.fullScreenWindow;
  if (!fs) return;
  ZVGPlatformState& s = ZVG_platformState;
  // The subclassing is undone before the window is destroyed or handed back, so the library's
  // window procedure is no longer installed on it.
  if (s.subclassedProc) ZVG_unsubclassWindow(s.subclassedWindow);
  // A window the library created is destroyed; an application window that was converted is only
  // put back as it was.
  if (s.libraryMadeWindow) {
    destroyWindow(asWindow(fs));
    s.libraryMadeWindow = false;
  } else {
    ZVG_restoreWindow(fs);
  }
  if (s.cursorHidden) {
    showCursor(true);
    s.cursorHidden = false;
  }
  // Re-enables the main window that ZVG_ddStartFullscreen hid and disabled.
  if (ZVG_state.registeredWindow) enableWindow(asWindow(ZVG_state.registeredWindow), true);
  s.fullScreenActive = false;
  // Clearing the handle makes the next start create a fresh window through
  // ZVG_createFullscreenWindow.
  ZVG_state.fullScreenWindow = 0;
}

// The format takes one %s, filled with the error's name; snprintf cuts longer text at 159
// characters. Returning false lets callers write return failStart(...).
bool failStart(const char* format, DdResult r) {
  char message[160];
  std::snprintf(message, sizeof message, format, ZVG_ddErrorName(r));
  dropFullScreenWindow();
  showFailure(message);
  return false;
}

// A row of ZVG_ddPixelFormats is size then position for red, green, blue and reserved; the 5-6-5
// row gives red 5 bits at 11, green 6 at 5, blue 5 at 0.
void setLayout(ZVGDC* dc, const int32_t (&l)[8]) {
  dc->redMaskSize = l[0];
  dc->redFieldPosition = l[1];
  dc->greenMaskSize = l[2];
  dc->greenFieldPosition = l[3];
  dc->blueMaskSize = l[4];
  dc->blueFieldPosition = l[5];
  dc->rsvdMaskSize = l[6];
  dc->rsvdFieldPosition = l[7];
}

// Keeps the DC's surface, deviceWords86[0] and, for the current DC, the ZVG_dc copy pointing at
// the same memory.
void setSurface(ZVGDC* dc, uint8_t* address) {
  dc->surface = address;
  dc->deviceWords86[0] = reinterpret_cast<intptr_t>(address);
  if (dc == ZVG_currentDC) ZVG_dc.surface = address;
}

// Setting the handle to none makes a second call on the same handle do nothing.
void releaseSurface(DdSurface& s) {
  if (s != DdSurface::none) surfaceRelease(s);
  s = DdSurface::none;
}

// The DC a hardware routine serves: the current one.
ZVGDC& current() {
  return ZVG_dc;
}

// The hardware cannot fill or copy into a locked surface: within an open
// bracket the lock is let go for the call and taken again after it.
class HardwareCall {
 public:
  // ZVG_accessNest is -1 outside any direct-access bracket, so 0 or more means the drawing surface
  // is locked right now.
  HardwareCall() : locked_(ZVG_accessNest >= 0) {
    if (locked_) ZVG_ddUnlockSurface();
  }
  ~HardwareCall() {
    if (locked_) ZVG_ddLockSurface();
  }
  HardwareCall(const HardwareCall&) = delete;
  HardwareCall& operator=(const HardwareCall&) = delete;

 private:
  bool locked_;
};

DdResult fill(DdSurface target, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t writeMode) {
  // An empty or inverted rectangle returns before HardwareCall, so the lock is not touched for
  // nothing.
  if (left >= right || top >= bottom) return DD_OK;
  HardwareCall call;
  DdBltFx fx;
  // The fill colour is the current DC's colorPixel, already in the surface's pixel format.
  fx.fillColor = current().colorPixel;
  const Rect r{left, top, right, bottom};
  // Write mode 0 is a plain colour fill; every other mode adds the raster operation ropOf picks.
  if (writeMode == 0) {
    return retryLost([&] { return surfaceBlt(target, &r, DdSurface::none, nullptr, kFillFlags, &fx); });
  }
  fx.rop = ropOf(writeMode);
  return retryLost(
      [&] { return surfaceBlt(target, &r, DdSurface::none, nullptr, kFillRopFlags, &fx); });
}

DdResult copy(DdSurface dst, DdSurface src, int32_t left, int32_t top, int32_t right,
              int32_t bottom, int32_t dstX, int32_t dstY, int32_t op) {
  if (left >= right || top >= bottom) return DD_OK;
  HardwareCall call;
  const Rect sr{left, top, right, bottom};
  // A plain copy can use BltFast, which takes only a destination corner; raster operations need
  // Blt with a destination rectangle of the source's size, e.g. left 10, right 30, dstX 5 gives
  // 5..25.
  if (op == 0) {
    return retryLost([&] { return surfaceBltFast(dst, dstX, dstY, src, &sr, DDBLTFAST_WAIT); });
  }
  const Rect dr{dstX, dstY, dstX + (right - left), dstY + (bottom - top)};
  DdBltFx fx;
  fx.rop = ropOf(op);
  return retryLost([&] { return surfaceBlt(dst, &dr, src, &sr, kCopyRopFlags, &fx); });
}

// Whichever surface carries the key, the copy always goes from the offscreen surface to the
// drawing surface.
DdResult keyedCopy(DdSurface keyed, uint32_t keyFlag, uint32_t copyFlags, ZVGColor key,
                   int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
                   int32_t dstY) {
  if (left >= right || top >= bottom) return DD_OK;
  HardwareCall call;
  // Low and high key are the same value, so exactly one colour is transparent; the key stays set
  // on the surface after the call.
  const DdColorKey k{key, key};
  surfaceSetColorKey(keyed, keyFlag, &k);
  const Rect sr{left, top, right, bottom};
  return retryLost([&] {
    return surfaceBltFast(ZVG_dd.drawing, dstX, dstY, ZVG_dd.offscreen, &sr,
                          copyFlags | DDBLTFAST_WAIT);
  });
}

// Installed as ZVG_dd.rebuildSurfaces by the full-screen start; it lists the chain again for the
// first DC of the display list, and only while a primary surface exists.
void rebuildSurfaces() {
  ZVGList* list = ZVG_displayList();
  auto* dc = list ? static_cast<ZVGDC*>(LST_first(list)) : nullptr;
  if (dc && ZVG_dd.primary != DdSurface::none) ZVG_ddCheckSurfaceLock(dc);
}

}  // namespace

// ---- detection and modes ----

void ZVG_ddSetDriverType(int32_t* driverClass, uint8_t* headerClass) {
  const uint32_t caps = ZVG_dd.caps.caps;
  // 3D beats blit-capable, which beats plain. The first two branches only ever raise driverClass;
  // the last sets both classes only when driverClass is still below plain DirectDraw, else leaves
  // both untouched.
  if (caps & DDCAPS_3D) {
    *headerClass = ZVG_CLASS_DDRAW_3D;
    *driverClass = std::max(*driverClass, int32_t{ZVG_CLASS_DDRAW_3D});
  } else if (caps & DDCAPS_BLT) {
    *headerClass = ZVG_CLASS_DDRAW_ACCEL;
    *driverClass = std::max(*driverClass, int32_t{ZVG_CLASS_DDRAW_ACCEL});
  } else if (*driverClass < ZVG_CLASS_DDRAW) {
    *headerClass = ZVG_CLASS_DDRAW;
    *driverClass = ZVG_CLASS_DDRAW;
  }
}

bool ZVG_ddDetect(int32_t* driverClass, uint8_t* headerClass) {
  // Detection fails when the binding fails, no DirectDraw object exists or the capabilities report
  // no hardware; the mode list is filled before the class is chosen.
  if (!ZVG_bindDirectDraw() || ZVG_dd.dd == DirectDraw::none) return false;
  if (ZVG_dd.caps.caps & DDCAPS_NOHARDWARE) return false;
  ZVG_ddEnumDisplayModes();
  ZVG_ddSetDriverType(driverClass, headerClass);
  return true;
}

void ZVG_ddEnumDisplayModes() {
  // The flag makes the enumeration run once until ZVG_ddResetModes clears it and empties the list.
  if (ZVG_dd.modesListed) return;
  ZVG_dd.modesListed = true;
  ZVG_dd.modeCount = 0;
  ddEnumDisplayModes(ZVG_dd.dd, [](const DdSurfaceDesc& desc) {
    return ZVG_ddEnumModeCallback(desc, nullptr) != 0;
  });
}

void ZVG_ddResetModes() {
  ZVG_dd.modesListed = false;
  ZVG_dd.modeCount = 0;
}

void ZVG_ddClassifyPixelFormat(const DdSurfaceDesc& desc, uint8_t* bits, uint8_t* formatClass) {
  const DdPixelFormat& f = desc.pixelFormat;
  // 8-bit palette modes take class 2, whose row also serves them. Formats that are neither palette
  // nor RGB, and other bit counts, leave both outputs as the caller set them.
  if (f.flags & DDPF_PALETTEINDEXED8) {
    *bits = 8;
    *formatClass = 2;
    return;
  }
  if (!(f.flags & DDPF_RGB)) return;
  // The class indexes ZVG_ddPixelFormats. A 16-bit red mask of 0xF800 is 5-6-5 (class 1), else
  // 5-5-5 (class 0); in 32 bits red masks 0xFF, 0xFF000000 and 0xFF00 give 5, 6 and 7, any other
  // gives 4.
  switch (f.bitCount) {
    case 16:
      *bits = f.redMask == 0xF800 ? 16 : 15;
      *formatClass = f.redMask == 0xF800 ? 1 : 0;
      break;
    case 24:
      *bits = 24;
      *formatClass = f.redMask == 0xFF ? 3 : 2;
      break;
    case 32:
      *bits = 32;
      *formatClass = f.redMask == 0xFF ? 5 : f.redMask == 0xFF000000u ? 6 : f.redMask == 0xFF00 ? 7 : 4;
      break;
    default:
      break;
  }
}

int32_t ZVG_ddEnumModeCallback(const DdSurfaceDesc& desc, void*) {
  // Returning 0 stops the enumeration once the table is full; 1 goes on past mode-X and zero-sized
  // modes.
  if (ZVG_dd.modeCount >= ZVG_DD_MAX_MODES) return 0;
  if (desc.caps & DDSCAPS_MODEX) return 1;
  if (desc.width <= 0 || desc.height <= 0) return 1;
  // A row holds at least width pixels; a pitch below that is a multiple of
  // it (some drivers report the pitch of one plane). A pitch of 0 or below
  // would never reach the row size, so the row size stands for it.
  const int64_t row = int64_t{desc.pixelFormat.bitCount / 8} * desc.width;
  // E.g. 32 bits at width 640 makes a 2560-byte row; a reported pitch of 640 grows 1280, 1920,
  // 2560 and stops there.
  int64_t pitch = desc.pitch;
  if (pitch <= 0) {
    pitch = row;
  } else {
    const int64_t reported = pitch;
    while (pitch < row) pitch += reported;
  }
  // The pitch is stored as an unsigned 32-bit value and later copied into a signed bytesPerLine,
  // so larger ones are skipped.
  if (pitch <= 0 || pitch > INT32_MAX) return 1;
  ZVGDDMode& m = ZVG_dd.modes[ZVG_dd.modeCount++];
  // Depth and format class start at 0 and keep that value when the classification does not
  // recognise the format.
  m = {static_cast<uint32_t>(desc.width), static_cast<uint32_t>(desc.height),
       static_cast<uint32_t>(pitch), 0, 0};
  ZVG_ddClassifyPixelFormat(desc, &m.bits, &m.formatClass);
  return 1;
}

bool ZVG_ddAddMode(ZVGModeRow* table, int32_t mode, uint8_t driver, ZVGModeRecord* record,
                   bool multiPage) {
  const ZVGDDMode* found = nullptr;
  // The first listed mode whose size is the record's maxX+1 by maxY+1 and whose depth matches is
  // taken.
  for (int32_t i = 0; i < ZVG_dd.modeCount && !found; i++) {
    const ZVGDDMode& m = ZVG_dd.modes[i];
    if (m.width == uint32_t(record->maxX) + 1 && m.height == uint32_t(record->maxY) + 1 &&
        m.bits == record->bitsPerPixel) {
      found = &m;
    }
  }
  if (!found) return false;
  // A page is rounded up to 64 KiB: pitch 1280 by 480 rows is 614400 bytes, which becomes 655360.
  const uint64_t pageSize = (uint64_t{found->bytesPerLine} * (uint64_t(record->maxY) + 1) + 0xFFFF) &
                            ~uint64_t{0xFFFF};
  const uint64_t estimate = ZVG_platformState.videoMemory;
  // Video memory below one page gives no mode at all.
  if (pageSize == 0 || pageSize > INT32_MAX || estimate < pageSize) return false;
  // E.g. 4 MiB of video memory holds six 655360-byte pages, so maxPage is 5; multi-page rows cap
  // it at ZVG_DD_MAX_SURFACES - 1, single-page rows always take 0.
  int64_t maxPage = static_cast<int64_t>(estimate / pageSize) - 1;
  maxPage = multiPage ? std::min<int64_t>(maxPage, ZVG_DD_MAX_SURFACES - 1) : 0;
  record->bytesPerLine = static_cast<int32_t>(found->bytesPerLine);
  record->pageSize = static_cast<int32_t>(pageSize);
  record->maxPage = static_cast<int32_t>(maxPage);
  std::memcpy(record->layout, ZVG_ddPixelFormats[found->formatClass], sizeof record->layout);
  uint32_t flags;
  if (multiPage) {
    // Bank-switched hardware gets no page flag; blit hardware adds the hardware-blit flag.
    flags = (ZVG_dd.caps.caps & DDCAPS_BANKSWITCHED) ? 0 : ZVG_MODE_FLAG_PAGES;
    if (ZVG_dd.caps.caps & DDCAPS_BLT) flags |= ZVG_MODE_FLAG_HW_BLT;
  } else {
    flags = ZVG_MODE_FLAG_SINGLE_PAGE;
  }
  // The row holds the driver, the page count (maxPage + 1) and the flags.
  table[mode] = {driver, static_cast<uint8_t>(maxPage + 1), flags};
  return true;
}

bool ZVG_ddAddModeMulti(ZVGModeRow* table, int32_t mode, uint8_t driver, ZVGModeRecord* record) {
  return ZVG_ddAddMode(table, mode, driver, record, true);
}
bool ZVG_ddAddModeSingle(ZVGModeRow* table, int32_t mode, uint8_t driver, ZVGModeRecord* record) {
  return ZVG_ddAddMode(table, mode, driver, record, false);
}

// ---- full-screen start and stop ----

ZVGHandle ZVG_createFullscreenWindow() {
  // An existing full-screen window is reused; either way it is made active and brought to the
  // foreground.
  if (!ZVG_state.fullScreenWindow) ZVG_state.fullScreenWindow = ZVG_createFullScreenWindow();
  const Window w = asWindow(ZVG_state.fullScreenWindow);
  if (w) {
    setActiveWindow(w);
    setForegroundWindow(w);
  }
  return ZVG_state.fullScreenWindow;
}

bool ZVG_ddStartFullscreen(ZVGDC* dc, int32_t virtualX, int32_t virtualY, int32_t buffers,
                           int32_t flag, int32_t refreshRate) {
  // The lists hold eight surfaces; a mode row offers at most eight pages.
  if (flag != 0 || buffers == 0 || buffers > ZVG_DD_MAX_SURFACES || buffers < -1) return false;
  // A virtual size of -1 on either axis is ignored; any other must equal the DC's size, since no
  // larger virtual screen is set up.
  if (virtualX != -1 && virtualY != -1 && (virtualX != dc->maxX || virtualY != dc->maxY)) {
    return false;
  }
  if (ZVG_dd.dd == DirectDraw::none) return false;
  const int32_t width = dc->maxX + 1, height = dc->maxY + 1;
  // The mouse scale is one to one: screen and DC share the mode's size.
  ZVG_mouseScale.screenWidth = ZVG_mouseScale.dcWidth = width;
  ZVG_mouseScale.screenHeight = ZVG_mouseScale.dcHeight = height;
  const ZVGHandle main = ZVG_state.registeredWindow;
  if (main) {
    showWindow(asWindow(main), SW_HIDE);
    enableWindow(asWindow(main), false);
  }
  // A window left from another kind of full-screen start, or from a mode-only start, goes back to
  // GDI before this start.
  if (ZVG_state.fullScreenWindow &&
      (ZVG_state.fullScreenKind != ZVG_FULLSCREEN_DDRAW || ZVG_dd.modeOnlyStart)) {
    ZVG_fdRestoreGDI();
  }
  // buffers -1 only sets the display mode and creates no surfaces; 1 makes a lone primary; more
  // make a flip chain of buffers - 1 back buffers.
  ZVG_dd.modeOnlyStart = buffers == -1;
  const ZVGHandle window = ZVG_createFullscreenWindow();
  // A converted application window is the full-screen window and must take
  // input again.
  if (main && window == main) enableWindow(asWindow(main), true);
  if (!window) return failStart("CreateWindow failed (%s)!", DDERR_GENERIC);

  DdResult r = ddSetCooperativeLevel(ZVG_dd.dd, asWindow(window), kCooperativeFullScreen);
  if (r != DD_OK) return failStart("SetCooperativeLevel failed (%s)!", r);
  // 15-bit modes are requested from DirectDraw as 16 bits per pixel.
  const int32_t bits = dc->bitsPerPixel == 15 ? 16 : dc->bitsPerPixel;
  r = ddSetDisplayMode(ZVG_dd.dd, width, height, bits, refreshRate == -1 ? 0 : refreshRate);
  // A refresh rate of -1 means the default 0; if the asked rate fails, the mode is tried once more
  // at the default.
  if (r != DD_OK) r = ddSetDisplayMode(ZVG_dd.dd, width, height, bits, 0);
  if (r != DD_OK) return failStart("SetDisplayMode failed (%s)!", r);
  ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DDRAW;
  ZVG_platformState.fullScreenActive = true;

  ZVG_dd.primary = DdSurface::none;
  ZVG_dd.palette = DdPalette::none;
  ZVG_dd.surfaceCount = 0;
  if (buffers >= 1) {
    DdSurfaceDesc desc;
    if (buffers > 1) {
      desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
      desc.backBufferCount = buffers - 1;
      desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    } else {
      desc.flags = DDSD_CAPS;
      desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
    }
    dc->maxPage = buffers - 1;
    r = ddCreateSurface(ZVG_dd.dd, desc, ZVG_dd.primary);
    if (r != DD_OK) {
      // A chain that does not fit in video memory is tried again without that requirement.
      desc.caps &= ~DDSCAPS_VIDEOMEMORY;
      r = ddCreateSurface(ZVG_dd.dd, desc, ZVG_dd.primary);
    }
    if (r != DD_OK) {
      // The display mode goes back before failStart drops the window and shows the message.
      ddRestoreDisplayMode(ZVG_dd.dd);
      return failStart("CreateSurface failed (%s)!", r);
    }
    ZVG_dd.bufferCount = buffers;
    // On failure ZVG_ddCheckSurfaceLock has already put back the mode and window and shown a
    // message.
    if (!ZVG_ddCheckSurfaceLock(dc)) return false;
    DdSurfaceDesc primary;
    surfaceGetDesc(ZVG_dd.primary, primary);
    // The primary's real format overrides the requested depth; formats it cannot classify keep the
    // requested depth and class 2.
    uint8_t depth = static_cast<uint8_t>(dc->bitsPerPixel), formatClass = 2;
    ZVG_ddClassifyPixelFormat(primary, &depth, &formatClass);
    dc->bitsPerPixel = depth;
    if (depth == 15) dc->maxColor = 0x7FFF;
    if (depth == 16) dc->maxColor = 0xFFFF;
    setLayout(dc, ZVG_ddPixelFormats[formatClass]);
    if (depth == 8) {
      // The palette starts all zero; ZVG_ddRealizePalette writes the real colours later.
      const DdPaletteEntry zeroed[256] = {};
      if (ddCreatePalette(ZVG_dd.dd, DDPCAPS_8BIT | DDPCAPS_ALLOW256, zeroed, ZVG_dd.palette) ==
          DD_OK) {
        surfaceSetPalette(ZVG_dd.primary, ZVG_dd.palette);
      }
      recordOf(dc)->driverWords1[1] = 1;
    }
    dc->flags |= (ZVG_dd.caps.caps & DDCAPS_BANKSWITCHED) ? 1u : 2u;
  }
  // With buffers -1 the steps from here on are the only ones that run after the mode is set.
  recordOf(dc)->driverWords2[0] = 0;
  ZVG_dd.rebuildSurfaces = rebuildSurfaces;
  ZVG_setEventWindow(window);
  ZVG_subclassWindow(window);
  return true;
}

bool ZVG_ddCheckSurfaceLock(ZVGDC* dc) {
  DdSurfaceDesc desc;
  desc.flags = 0;
  // The whole primary is locked only to read its address and pitch into the DC; the primary is
  // page 0.
  DdResult r = retryLost([&] { return surfaceLock(ZVG_dd.primary, nullptr, desc, DDLOCK_WAIT); });
  if (r != DD_OK) return ZVG_ddFatalError(kLockFailure) != 0;
  setSurface(dc, desc.surface);
  dc->bytesPerLine = desc.pitch;
  retryLost([&] { return surfaceUnlock(ZVG_dd.primary); });
  ZVG_dd.surfaceCount = 1;
  ZVG_dd.surfaces[0] = ZVG_dd.primary;
  ZVG_dd.addresses[0] = desc.surface;
  const int32_t wanted = std::min(ZVG_dd.bufferCount, ZVG_DD_MAX_SURFACES);
  // Each pass enumerates the attachments of the last listed surface and appends those not yet
  // listed, walking the chain one link per pass until the asked number is reached.
  while (ZVG_dd.surfaceCount < wanted) {
    const int32_t before = ZVG_dd.surfaceCount;
    surfaceEnumAttached(ZVG_dd.surfaces[before - 1], [](DdSurface s, const DdSurfaceDesc& d) {
      // A short chain leads back to a surface already listed: it ends there.
      const bool listed =
          std::find(ZVG_dd.surfaces, ZVG_dd.surfaces + ZVG_dd.surfaceCount, s) !=
          ZVG_dd.surfaces + ZVG_dd.surfaceCount;
      // While only the primary is listed, only a back buffer is taken, so index 1 is always the
      // back buffer. Attachments that are not taken are released at once.
      const bool wanted = !listed && ZVG_dd.surfaceCount < ZVG_DD_MAX_SURFACES &&
                          (ZVG_dd.surfaceCount != 1 || (d.caps & DDSCAPS_BACKBUFFER));
      if (wanted) {
        ZVG_dd.surfaces[ZVG_dd.surfaceCount++] = s;
      } else {
        surfaceRelease(s);
      }
      return true;
    });
    if (ZVG_dd.surfaceCount == before) {
      // The chain has fewer buffers than were asked for.
      ddRestoreDisplayMode(ZVG_dd.dd);
      releaseSurface(ZVG_dd.primary);
      ZVG_dd.surfaceCount = 0;
      dropFullScreenWindow();
      showFailure("The flipping chain has fewer buffers than asked for!");
      ZVG_setResult(ZVG_RESULT_MODE_NOT_SUPPORTED);
      return false;
    }
    const int32_t last = ZVG_dd.surfaceCount - 1;
    // Each new surface's address is read through a one-pixel lock and stored at its index, the
    // same index as its page.
    uint8_t* address = addressOf(ZVG_dd.surfaces[last]);
    if (!address) return ZVG_ddFatalError(kLockFailure) != 0;
    ZVG_dd.addresses[last] = address;
  }
  return true;
}

void ZVG_ddRestoreTextMode(ZVGDC*) {
  // Releases the primary, offscreen surface and palette and clears the surface list and drawing
  // target.
  ZVG_platformState.fullScreenActive = false;
  releaseSurface(ZVG_dd.primary);
  releaseSurface(ZVG_dd.offscreen);
  if (ZVG_dd.palette != DdPalette::none) paletteRelease(ZVG_dd.palette);
  ZVG_dd.palette = DdPalette::none;
  ZVG_dd.surfaceCount = 0;
  ZVG_dd.drawing = DdSurface::none;
}

// Always returns 0, so callers turn it into false. The display mode goes back and cooperation
// returns to normal before the window is dropped and the message shown.
int32_t ZVG_ddFatalError(const char* message) {
  ddRestoreDisplayMode(ZVG_dd.dd);
  releaseSurface(ZVG_dd.primary);
  if (ZVG_dd.palette != DdPalette::none) paletteRelease(ZVG_dd.palette);
  ZVG_dd.palette = DdPalette::none;
  ZVG_dd.surfaceCount = 0;
  ZVG_dd.drawing = DdSurface::none;
  if (ZVG_state.fullScreenWindow) {
    ddSetCooperativeLevel(ZVG_dd.dd, asWindow(ZVG_state.fullScreenWindow), DDSCL_NORMAL);
  }
  dropFullScreenWindow();
  messageBox(message, "DirectDraw Fatal Error!", MessageBoxButtons::Ok, MessageBoxIcon::Warning);
  return 0;
}

// ---- pages and palette ----

void ZVG_ddSetActivePage(ZVGDC* dc, int32_t page) {
  // Out-of-range pages, and any call before surfaces exist, are ignored.
  if (page < 0 || page > dc->maxPage || ZVG_dd.surfaceCount == 0) return;
  ZVGDDDeviceRecord* rec = recordOf(dc);
  DdSurface target;
  // With two pages a flip with no target swaps the memory behind the primary and back buffer, so
  // the page now shown is drawn through the primary and the other page through surfaces[1].
  if (dc->maxPage == 1) {
    target = page == rec->visualPage ? ZVG_dd.primary : ZVG_dd.surfaces[1];
  } else {
    if (page >= ZVG_dd.surfaceCount) return;
    target = ZVG_dd.surfaces[page];
  }
  ZVG_dd.drawing = target;
  // If the address cannot be read the DC keeps its old address, though the drawing target has
  // already changed.
  uint8_t* address = addressOf(target);
  if (address) setSurface(dc, address);
  rec->activePage = page;
  // A device context kept in deviceWords99[0] is told the new surface address through an escape.
  if (dc->deviceWords99[0]) {
    void* data = address;
    escape(reinterpret_cast<Dc>(dc->deviceWords99[0]), kEscapeSetSurface, sizeof data, &data);
  }
}

void ZVG_ddSetVisualPage(ZVGDC* dc, int32_t page, int32_t) {
  ZVGDDDeviceRecord* rec = recordOf(dc);
  // Nothing happens for the page already shown, for pages out of range or with fewer than two
  // surfaces.
  if (page < 0 || page > dc->maxPage || page == rec->visualPage || ZVG_dd.surfaceCount < 2) return;
  if (dc->maxPage == 1) {
    retryLost([&] { return surfaceFlip(ZVG_dd.primary, DdSurface::none, DDFLIP_WAIT); });
  } else {
    if (page >= ZVG_dd.surfaceCount) return;
    retryLost([&] { return surfaceFlip(ZVG_dd.primary, ZVG_dd.surfaces[page], DDFLIP_WAIT); });
    // A flip moves memory among the interfaces: each page keeps its memory,
    // so each interface goes to the place whose recorded memory it now has.
    DdSurface mapped[ZVG_DD_MAX_SURFACES] = {};
    bool complete = true;
    // E.g. three pages with recorded addresses A0, A1, A2: after flipping to page 2, surfaces[0]
    // reports A2 and surfaces[2] reports A0, so the two swap places and page 2 is reached through
    // the primary.
    for (int32_t i = 0; i < ZVG_dd.surfaceCount; i++) {
      uint8_t* address = addressOf(ZVG_dd.surfaces[i]);
      const auto at = std::find(ZVG_dd.addresses, ZVG_dd.addresses + ZVG_dd.surfaceCount, address);
      if (!address || at == ZVG_dd.addresses + ZVG_dd.surfaceCount || mapped[at - ZVG_dd.addresses] != DdSurface::none) {
        complete = false;
        break;
      }
      mapped[at - ZVG_dd.addresses] = ZVG_dd.surfaces[i];
    }
    // If any address is unreadable, unknown or met twice, the old order is kept and this is logged
    // only once.
    if (complete) {
      std::copy(mapped, mapped + ZVG_dd.surfaceCount, ZVG_dd.surfaces);
    } else {
      static bool logged = false;
      if (!logged) std::fprintf(stderr, "gfx: flipped surfaces at unknown addresses; pages kept\n");
      logged = true;
    }
  }
  rec->visualPage = page;
  // Selecting the active page again makes the drawing target follow the new mapping, and in the
  // two-page case the swap of primary and back buffer.
  ZVG_setActivePage(dc, rec->activePage);
}

void ZVG_ddRealizePalette(ZVGDC* dc, ZVGPaletteEntry* pal, int32_t count, int32_t first,
                          int32_t wait) {
  // All 256 entries of pal are read whatever count says. first is clamped to 0..256 and count to
  // what is left, e.g. first 250 with count 10 sets 6 entries.
  if (!pal) return;
  first = std::clamp(first, 0, 256);
  count = std::clamp(count, 0, 256 - first);
  DdPaletteEntry entries[256];
  for (int32_t i = 0; i < 256; i++) {
    entries[i] = {pal[i].red, pal[i].green, pal[i].blue, 1};
  }
  if (ZVG_dd.palette != DdPalette::none) {
    // A nonzero wait blocks until the vertical blank begins, so the colours change between frames.
    if (wait) ddWaitForVerticalBlank(ZVG_dd.dd, DDWAITVB_BLOCKBEGIN);
    paletteSetEntries(ZVG_dd.palette, first, std::span(entries + first, size_t(count)));
  }
  if (dc && dc->deviceWords99[0] && dc->palette) {
    escape(reinterpret_cast<Dc>(dc->deviceWords99[0]), kEscapeSetColors, 1024, dc->palette);
  }
}

// ---- direct access ----

void ZVG_ddLockSurface() {
  // The whole drawing surface is locked; only the address is taken over, not the pitch.
  if (ZVG_dd.drawing == DdSurface::none) return;
  DdSurfaceDesc desc;
  const DdResult r =
      retryLost([&] { return surfaceLock(ZVG_dd.drawing, nullptr, desc, DDLOCK_WAIT); });
  if (r != DD_OK) {
    // Drawing goes on into the memory the DC had.
    static bool logged = false;
    if (!logged) std::fprintf(stderr, "gfx: lock failed (%s)\n", ZVG_ddErrorName(r));
    logged = true;
    return;
  }
  // Both the ZVG_dc copy and the current DC get the locked address, as the lock may hand out
  // memory other than before.
  ZVG_dc.surface = desc.surface;
  if (ZVG_currentDC) ZVG_currentDC->surface = desc.surface;
}

void ZVG_ddUnlockSurface() {
  if (ZVG_dd.drawing == DdSurface::none) return;
  retryLost([&] { return surfaceUnlock(ZVG_dd.drawing); });
}

void ZVG_ddBeginDirectAccess(ZVGDC*) {
  // The nest starts at -1, so only the outermost begin locks and only the matching outermost end
  // unlocks.
  if (++ZVG_accessNest == 0) ZVG_ddLockSurface();
}

void ZVG_ddEndDirectAccess(ZVGDC*) {
  // An end with no open bracket is ignored, so the count never drops below -1.
  if (ZVG_accessNest < 0) return;
  if (--ZVG_accessNest == -1) ZVG_ddUnlockSurface();
}

// ---- fills and copies ----

void ZVG_ddFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Always a plain fill; ZVG_ddFillRectMix is the entry that honours the current write mode.
  fill(ZVG_dd.drawing, left, top, right, bottom, 0);
}

void ZVG_ddFillRectMix(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  fill(ZVG_dd.drawing, left, top, right, bottom, current().writeMode);
}

void ZVG_ddOffscreenFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  fill(ZVG_dd.offscreen, left, top, right, bottom, 0);
}

void ZVG_ddBitBlt(ZVGDC*, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
                  int32_t dstY, int32_t op) {
  // The DC arguments are not used; source and target come from ZVG_dd.
  copy(ZVG_dd.drawing, ZVG_dd.drawing, left, top, right, bottom, dstX, dstY, op);
}

void ZVG_ddBitBltFromOffscreen(ZVGDC*, ZVGDC*, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t dstX, int32_t dstY, int32_t op) {
  copy(ZVG_dd.drawing, ZVG_dd.offscreen, left, top, right, bottom, dstX, dstY, op);
}

void ZVG_ddOffscreenBitBlt(ZVGDC*, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t dstX, int32_t dstY, int32_t op) {
  copy(ZVG_dd.offscreen, ZVG_dd.offscreen, left, top, right, bottom, dstX, dstY, op);
}

void ZVG_ddSrcTransBlt(ZVGDC*, ZVGDC*, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t dstX, int32_t dstY, int32_t, ZVGColor key) {
  // The source key goes on the offscreen surface, which supplies the pixels.
  keyedCopy(ZVG_dd.offscreen, DDCKEY_SRCBLT, DDBLTFAST_SRCCOLORKEY, key, left, top, right, bottom,
            dstX, dstY);
}

void ZVG_ddDstTransBlt(ZVGDC*, ZVGDC*, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t dstX, int32_t dstY, int32_t, ZVGColor key) {
  // The destination key goes on the drawing surface, whose pixels of that colour are the only ones
  // replaced.
  keyedCopy(ZVG_dd.drawing, DDCKEY_DESTBLT, DDBLTFAST_DESTCOLORKEY, key, left, top, right, bottom,
            dstX, dstY);
}

// ---- offscreen DC ----

int32_t ZVG_ddMakeOffscreenDC(ZVGDC* dc) {
  // The hardware-blit flag is set by ZVG_ddHookRenderVector; only one offscreen surface exists at
  // a time.
  if (!(dc->flags & ZVG_DC_HW_BLT)) {
    ZVG_setResult(ZVG_RESULT_NO_HW_BLT);
    return 0;
  }
  if (ZVG_dd.offscreen != DdSurface::none || dc->bytesPerLine <= 0) {
    ZVG_setResult(ZVG_RESULT_NO_OFFSCREEN_MEM);
    return 0;
  }
  const int32_t width = dc->maxX + 1;
  // Every whole line of video memory below the display pages.
  int64_t height = int64_t{ZVG_platformState.videoMemory} / dc->bytesPerLine -
                   (int64_t{dc->maxY} + 1) * (int64_t{dc->maxPage} + 1);
  // E.g. 4 MiB with pitch 1280 is 3276 whole lines; two 480-line pages leave 2316.
  height = std::min<int64_t>(height, INT32_MAX);
  DdSurface surface = DdSurface::none;
  DdResult r = DDERR_OUTOFVIDEOMEMORY;
  // The height shrinks one line per try while video memory is short; any other result, success or
  // failure, ends the search.
  for (; height > 0; height--) {
    DdSurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    desc.width = width;
    desc.height = static_cast<int32_t>(height);
    r = ddCreateSurface(ZVG_dd.dd, desc, surface);
    if (r != DDERR_OUTOFVIDEOMEMORY) break;
  }
  if (height <= 0 || r != DD_OK) {
    ZVG_setResult(ZVG_RESULT_NO_OFFSCREEN_MEM);
    return 0;
  }
  int32_t pitch = 0;
  uint8_t* address = addressOf(surface, &pitch);
  if (!address) {
    surfaceRelease(surface);
    ZVG_setResult(ZVG_RESULT_NO_OFFSCREEN_MEM);
    return 0;
  }
  ZVG_dd.offscreen = surface;
  // The DC passed in is turned into the offscreen DC in place, with the surface's own pitch and a
  // single page.
  dc->type = ZVG_DC_OFFSCREEN;
  dc->maxX = width - 1;
  dc->maxY = static_cast<int32_t>(height) - 1;
  dc->surface = address;
  dc->bytesPerLine = pitch;
  dc->maxPage = 0;
  dc->dcRect = {0, 0, width, static_cast<int32_t>(height)};
  // The offscreen DC's fill and copy entries are redirected to routines that draw on the offscreen
  // surface.
  if (dc->flags & ZVG_DC_HW_FILL) {
    dc->r.variant[ZVG_VARIANT_SOLID].fillRect = ZVG_ddOffscreenFillRect;
    dc->r.variant[ZVG_VARIANT_SOLID_OP].fillRect = ZVG_ddOffscreenFillRect;
    dc->r.variant[ZVG_VARIANT_WIDE].fillRect = ZVG_ddOffscreenFillRect;
    dc->r.variant[ZVG_VARIANT_WIDE_OP].fillRect = ZVG_ddOffscreenFillRect;
  }
  if (dc->flags & ZVG_DC_HW_BLT) dc->r.bitBltDC = ZVG_ddOffscreenBitBlt;
  return 1;
}

// ---- the hook ----

void ZVG_ddHookRenderVector(ZVGDC* dc, void (*vectors)(ZVGDC*)) {
  ZVGDDDeviceRecord* rec = recordOf(dc);
  rec->setActivePage = ZVG_ddSetActivePage;
  rec->setVisualPage = ZVG_ddSetVisualPage;
  // The lock wrapper brackets software drawing with a lock and unlock of the drawing surface.
  ZVG_ddLockWrapper.begin = ZVG_ddLockSurface;
  ZVG_ddLockWrapper.end = ZVG_ddUnlockSurface;
  ZVG_hookRenderVector(dc, ZVG_ddLockWrapper, vectors,
                       [](ZVGDC* d) { d->r.realizePalette = ZVG_ddRealizePalette; });
  ZVGRenderVector& r = dc->r;
  const uint32_t caps = ZVG_dd.caps.caps, keys = ZVG_dd.caps.colorKeyCaps;
  // Hardware routines replace vector entries only where the capabilities allow; the DC flags set
  // here are what ZVG_ddMakeOffscreenDC checks.
  if (caps & DDCAPS_BLTCOLORFILL) {
    r.variant[ZVG_VARIANT_SOLID].fillRect = ZVG_ddFillRect;
    r.variant[ZVG_VARIANT_WIDE].fillRect = ZVG_ddFillRect;
    r.variant[ZVG_VARIANT_SOLID_OP].fillRect = ZVG_ddFillRectMix;
    r.variant[ZVG_VARIANT_WIDE_OP].fillRect = ZVG_ddFillRectMix;
    dc->flags |= ZVG_DC_HW_FILL;
  }
  if (caps & DDCAPS_BLT) {
    r.bitBltDC = ZVG_ddBitBlt;
    r.bitBltOffscreen = ZVG_ddBitBltFromOffscreen;
    dc->flags |= ZVG_DC_HW_BLT;
  }
  if (keys & DDCKEYCAPS_SRCBLT) {
    r.srcTransBltOffscreen = ZVG_ddSrcTransBlt;
    dc->flags |= ZVG_DC_HW_SRC_KEY;
  }
  if (keys & DDCKEYCAPS_DESTBLT) {
    r.dstTransBltOffscreen = ZVG_ddDstTransBlt;
    dc->flags |= ZVG_DC_HW_DST_KEY;
  }
  rec->makeOffscreenDC = ZVG_ddMakeOffscreenDC;
  // Starts drawing on and showing page 0; the visual call does nothing when the record already
  // shows page 0.
  rec->setActivePage(dc, 0);
  rec->setVisualPage(dc, 0, 0);
}

void ZVG_ddCopyModeRecord(ZVGDC* dc, const ZVGModeRecord& m) {
  dc->maxX = m.maxX;
  dc->maxY = m.maxY;
  dc->bitsPerPixel = m.bitsPerPixel;
  dc->numberOfPlanes = m.numberOfPlanes;
  dc->maxColor = m.maxColor;
  dc->maxPage = m.maxPage;
  dc->bytesPerLine = m.bytesPerLine;
  dc->aspectRatio = m.aspectRatio;
  // The page size, from ZVG_ddAddMode, goes to deviceWords53[0] with the record's two device words
  // after it.
  dc->deviceWords53[0] = m.pageSize;
  dc->deviceWords53[1] = m.deviceWords[0];
  dc->deviceWords53[2] = m.deviceWords[1];
  dc->redMaskSize = m.layout[0];
  dc->redFieldPosition = m.layout[1];
  dc->greenMaskSize = m.layout[2];
  dc->greenFieldPosition = m.layout[3];
  dc->blueMaskSize = m.layout[4];
  dc->blueFieldPosition = m.layout[5];
  dc->rsvdMaskSize = m.layout[6];
  dc->rsvdFieldPosition = m.layout[7];
}

namespace {
void deviceNoOp(ZVGDC*) {}
}  // namespace

ZVGDDDeviceRecord* ZVG_ddAttachDevice(ZVGDDDeviceRecord** slot, ZVGDC* dc,
                                      void (*close)(ZVGDC*), int32_t driverClass, int32_t mode) {
  // One record per slot, allocated zeroed on first attach and reused after; useCount counts the
  // attaches.
  if (!*slot) {
    *slot = static_cast<ZVGDDDeviceRecord*>(ZVG_calloc(1, sizeof(ZVGDDDeviceRecord)));
    if (!*slot) {
      ZVG_setResult(ZVG_RESULT_NO_MEMORY);
      return nullptr;
    }
  }
  ZVGDDDeviceRecord* rec = *slot;
  dc->v = rec;
  rec->useCount++;
  rec->close = close;
  rec->driverClass = driverClass;
  rec->mode = mode;
  // These fields are reset on every attach, so a reused record carries no hooks from its last use.
  rec->hardwareCursor = 0;
  rec->reenterGraphics = deviceNoOp;
  rec->makeOffscreenDC = nullptr;
  rec->afterOffscreen = 0;
  dc->deviceWords168[0] = 9000;
  dc->deviceWords168[1] = 7000;
  return rec;
}
