/*
 * Holds the DirectDraw side of the framework in two globals: d3dappi, the state other code reads
 * (surfaces, drivers, modes, client geometry), and d3dapp, the framework's private state (last
 * result and error text, palettes, dirty lists, hooks). Set-up creates the DirectDraw object,
 * lists display modes, settles a driver and mode, sets the cooperative level and display mode,
 * then builds the front and back buffers, the palette and the Z-buffer in that order, because the
 * palette and the Z-buffer attach to the back buffer. Every failing step stores its result in
 * d3dapp.LastError and a message through D3DAppSetError, then returns false (or zero), so callers
 * can show D3DAppLastErrorText. A window resize rebuilds the surfaces only when the client no
 * longer fits the buffers well, and dirty-rectangle lists record what changed over the last two
 * frames.
 */
#include "client/render/d3dapp_ddraw.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <tuple>
#include <vector>

#include "client/render/d3dapp_error_text.h"
#include "platform/gdi/gdi.h"
#include "platform/window/messages.h"

using namespace platform;

D3DAppInfo d3dappi;
D3DAppPrivate d3dapp;

namespace {

// The readable text of the last stored DirectDraw result; it fills the %s tail of the error
// messages below.
const char* lastText() {
  return D3DAppErrorText(d3dapp.LastError);
}

// Either memory error is answered with advice in place of the raw result text.
bool outOfMemory(DdResult r) {
  return r == DDERR_OUTOFMEMORY || r == DDERR_OUTOFVIDEOMEMORY;
}

// The advice after "not enough video memory" for a window or full screen.
const char* memoryAdvice(bool fullscreen) {
  return fullscreen ? "Please restart the program and try another fullscreen mode with less "
                      "resolution or lower bit depth."
                    : "Please restart the program in a smaller window, or choose a smaller "
                      "desktop size or a lower colour depth for the desktop.";
}

// Releases only a live surface and always leaves the handle at none, so a second call does
// nothing.
void releaseSurface(DdSurface& s) {
  if (s != DdSurface::none) surfaceRelease(s);
  s = DdSurface::none;
}

void releaseBuffers() {
  if (d3dappi.lpClipper != DdClipper::none) clipperRelease(d3dappi.lpClipper);
  d3dappi.lpClipper = DdClipper::none;
  releaseSurface(d3dappi.lpBackBuffer);
  releaseSurface(d3dappi.lpFrontBuffer);
}

// The Z-buffer is detached from the back buffer before it is released, which needs the back buffer
// to still exist.
void releaseZBuffer() {
  if (d3dappi.lpZBuffer == DdSurface::none) return;
  if (d3dappi.lpBackBuffer != DdSurface::none)
    surfaceDeleteAttached(d3dappi.lpBackBuffer, d3dappi.lpZBuffer);
  releaseSurface(d3dappi.lpZBuffer);
}

void releasePalette() {
  if (d3dappi.lpPalette != DdPalette::none) paletteRelease(d3dappi.lpPalette);
  d3dappi.lpPalette = DdPalette::none;
}

// The Z-buffer goes first so that it can still detach from a live back buffer; the buffers go
// last.
void releaseAllSurfaces() {
  releaseZBuffer();
  releasePalette();
  releaseBuffers();
}

// A depth that D3DAppDepthToFlag does not know gives no bits, so no driver matches it: 16 gives
// DDBD_16, while 15 gives 0.
uint32_t depthFlags(int bpp) {
  const int32_t f = D3DAppDepthToFlag(bpp);
  return f < 0 ? 0u : uint32_t(f);
}

bool driverValid(int driver) {
  return driver >= 0 && driver < d3dappi.NumDrivers;
}
bool modeValid(int mode) {
  return mode >= 0 && mode < d3dappi.NumModes;
}

// The driver index is not checked here; callers test it with driverValid first.
bool driverRenders(int driver, int bpp) {
  return (d3dappi.Driver[driver].Desc.dwDeviceRenderBitDepth & depthFlags(bpp)) != 0;
}

// Each call raises ViewReleaseNesting by one, so that callDeviceCreated answers it with exactly
// one created callback.
void callDeviceDestroyed() {
  ++d3dapp.ViewReleaseNesting;
  if (d3dapp.DeviceDestroyedCallback) d3dapp.DeviceDestroyedCallback(d3dapp.DeviceDestroyedContext);
}

// With no destroy pending it returns true without calling anything; otherwise it takes one nesting
// level, and a missing callback counts as success.
bool callDeviceCreated(int w, int h) {
  if (d3dapp.ViewReleaseNesting <= 0) return true;
  --d3dapp.ViewReleaseNesting;
  return !d3dapp.DeviceCreatedCallback ||
         d3dapp.DeviceCreatedCallback(w, h, d3dapp.DeviceCreatedContext);
}

// Entries past the count the screen reports are zeroed, so a count of zero or less gives an
// all-zero palette; the flags byte is always 0.
void readSystemPalette(DdPaletteEntry* out) {
  PaletteEntry entries[256];
  Dc screen = getDc(nullptr);
  const int n = getSystemPaletteEntries(screen, 0, 256, entries);
  releaseDc(nullptr, screen);
  for (int i = 0; i < 256; ++i) {
    out[i] = i < n ? DdPaletteEntry{entries[i].red, entries[i].green, entries[i].blue, 0}
                   : DdPaletteEntry{};
  }
}

// The whole client area, used to mark everything dirty.
Rect wholeClient() {
  return {0, 0, d3dappi.szClient.cx, d3dappi.szClient.cy};
}

// The test is strict, so rectangles that only share an edge stay apart: {0,0,10,10} and
// {10,0,20,10} fail on 10 < 10.
bool overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect bound(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Merges overlapping rectangles in place; the result fits one list.
void mergeRects(std::vector<Rect>& rects) {
  // Empty or inverted rectangles are dropped before merging.
  std::erase_if(rects, [](const Rect& r) { return r.left >= r.right || r.top >= r.bottom; });
  // Each pass merges at most one pair and then starts over, because the grown rectangle may now
  // overlap ones already passed; a pass with no merge ends the loop.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (overlap(rects[i], rects[j])) {
          rects[i] = bound(rects[i], rects[j]);
          rects.erase(rects.begin() + std::ptrdiff_t(j));
          merged = true;
          break;
        }
      }
    }
  }
  // If more than D3DAPP_MAXCLEARRECTS rectangles remain after merging, all of them collapse into
  // one bounding rectangle.
  if (rects.size() > size_t(D3DAPP_MAXCLEARRECTS)) {
    Rect all = rects[0];
    for (const Rect& r : rects) all = bound(all, r);
    rects.assign(1, all);
  }
}

// At most D3DAPP_MAXLISTRECTS rectangles are kept; any beyond that are dropped.
void storeRects(D3DAppRectList& list, const std::vector<Rect>& rects) {
  list.count = int32_t(std::min(rects.size(), size_t(D3DAPP_MAXLISTRECTS)));
  std::copy_n(rects.begin(), list.count, list.rects);
}

// The count is clamped to 0..D3DAPP_MAXLISTRECTS, so a negative count reads as an empty list.
std::vector<Rect> rectsOf(const D3DAppRectList& list) {
  const int n = std::clamp(list.count, 0, D3DAPP_MAXLISTRECTS);
  return {list.rects, list.rects + n};
}

}  // namespace

// --- Error store -------------------------------------------------------------

void D3DAppSetError(const char* format, ...) {
  // The text is formatted twice: a pass on a copy of the arguments measures it, the second pass
  // writes into a buffer one byte longer for the terminator, and the resize drops that byte. A
  // format that fails gives empty text, and the stored text always ends in CRLF and replaces the
  // previous error.
  va_list ap, copy;
  va_start(ap, format);
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size_t(std::max(n, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, ap);
  va_end(ap);
  text.resize(size_t(std::max(n, 0)));
  d3dapp.LastErrorString = text + "\r\n";
}

void D3DAppDebugMsg(const char* format, ...) {
  // Debug text is cut to 511 characters and goes only to stderr; nothing is stored.
  char text[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::fprintf(stderr, "D3DApp: %s\r\n", text);
}

const char* D3DAppLastErrorText() {
  // The pointer lasts until the next D3DAppSetError or state reset changes the string.
  return d3dapp.LastErrorString.c_str();
}

// --- State ---------------------------------------------------------------------

void D3DAppResetState() {
  // Both globals go back to their defaults, bFirstInit marks the next start as a first one, and
  // rstate takes the framework's default render state.
  d3dappi = D3DAppInfo{};
  d3dapp = D3DAppPrivate{};
  d3dapp.bFirstInit = true;
  d3dapp.rstate = {1, 0, 2, 1, 2, 3, 0, 1, 0, 0, 0, 3, 6.0f, 11.0f};
}

// --- DirectDraw, modes, levels -------------------------------------------------

bool D3DAppCreateDirectDraw(uint32_t flags) {
  d3dappi.lpDD = DirectDraw::none;
  // Unless D3DAPP_ONLYDDPRIMARY is set, the first enumerated device with a GUID is used; the entry
  // with a null GUID is skipped, and returning false stops the enumeration at the first GUID
  // found.
  if (!(flags & D3DAPP_ONLYDDPRIMARY)) {
    DdGuid secondary;
    bool found = false;
    d3dapp.LastError =
        directDrawEnumerate([&](const DdGuid* guid, std::string_view, std::string_view) {
          if (!guid) return true;
          secondary = *guid;
          found = true;
          return false;
        });
    if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("DirectDrawEnumerate failed.\n%s", lastText());
      return false;
    }
    // A secondary device that fails to create returns false here without falling back to the
    // primary.
    if (found) {
      d3dapp.LastError = directDrawCreate(&secondary, d3dappi.lpDD);
      if (ddFailed(d3dapp.LastError)) {
        D3DAppSetError("DirectDrawCreate failed.\n%s", lastText());
        return false;
      }
      d3dappi.bIsPrimary = false;
    }
  }
  // With no secondary device, or with the flag set, the primary is created from a null GUID.
  if (d3dappi.lpDD == DirectDraw::none) {
    d3dapp.LastError = directDrawCreate(nullptr, d3dappi.lpDD);
    if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("DirectDrawCreate failed.\n%s", lastText());
      return false;
    }
    d3dappi.bIsPrimary = true;
  }
  // wPalette keeps the desktop's palette as it was when DirectDraw was created.
  readSystemPalette(d3dapp.wPalette);
  return true;
}

bool D3DAppEnumDisplayModes() {
  // The mode table is rebuilt from zero on each call.
  d3dappi.NumModes = 0;
  d3dapp.LastError = ddEnumDisplayModes(d3dappi.lpDD, [](const DdSurfaceDesc& m) {
    // Modes wider than 1024 or taller than 768 are skipped while enumeration goes on; returning
    // false once the table reaches D3DAPP_MAXMODES stops it.
    if (m.width > 1024 || m.height > 768) return true;
    d3dappi.Mode[d3dappi.NumModes++] = {m.width, m.height, m.pixelFormat.bitCount, 0};
    return d3dappi.NumModes < D3DAPP_MAXMODES;
  });
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("EnumDisplayModes failed.\n%s", lastText());
    d3dappi.NumModes = 0;
    return false;
  }
  // Modes are ordered by depth, then width, then height, so 800x600x8 comes before 640x480x16.
  std::sort(d3dappi.Mode, d3dappi.Mode + d3dappi.NumModes,
            [](const D3DAppMode& a, const D3DAppMode& b) {
              return std::tie(a.bpp, a.w, a.h) < std::tie(b.bpp, b.w, b.h);
            });
  // CurrMode is 0 unless 640x480x16 is listed; ThisMode stays empty when no mode was listed.
  d3dappi.CurrMode = 0;
  for (int i = 0; i < d3dappi.NumModes; ++i) {
    const D3DAppMode& m = d3dappi.Mode[i];
    if (m.w == 640 && m.h == 480 && m.bpp == 16) d3dappi.CurrMode = i;
  }
  d3dappi.ThisMode = d3dappi.NumModes ? d3dappi.Mode[d3dappi.CurrMode] : D3DAppMode{};
  return true;
}

bool D3DAppSetCoopLevel(Window hwnd, bool bFullscreen) {
  // Full screen needs exclusive full-screen access and a window needs the normal level;
  // bFullscreen changes only when the call succeeds.
  if (bFullscreen) {
    d3dapp.LastError =
        ddSetCooperativeLevel(d3dappi.lpDD, hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("SetCooperativeLevel to fullscreen failed.\n%s", lastText());
      return false;
    }
  } else {
    d3dapp.LastError = ddSetCooperativeLevel(d3dappi.lpDD, hwnd, DDSCL_NORMAL);
    if (ddFailed(d3dapp.LastError)) {
      D3DAppSetError("SetCooperativeLevel to normal failed.\n%s", lastText());
      return false;
    }
  }
  d3dappi.bFullscreen = bFullscreen;
  return true;
}

bool D3DAppSetDisplayMode(int w, int h, int bpp) {
  // ThisMode takes the requested mode before the call, so it holds those values even when the
  // switch fails.
  d3dappi.ThisMode.w = w;
  d3dappi.ThisMode.h = h;
  d3dappi.ThisMode.bpp = bpp;
  d3dapp.LastError = ddSetDisplayMode(d3dappi.lpDD, w, h, bpp);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("SetDisplayMode to %dx%dx%d failed\n%s", w, h, bpp, lastText());
    return false;
  }
  return true;
}

bool D3DAppRestoreDisplayMode() {
  d3dapp.LastError = ddRestoreDisplayMode(d3dappi.lpDD);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("RestoreDisplayMode failed.\n%s", lastText());
    return false;
  }
  return true;
}

bool D3DAppGetDisplayMode() {
  DdSurfaceDesc d;
  d3dapp.LastError = ddGetDisplayMode(d3dappi.lpDD, d);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("Getting the current display mode failed.\n%s", lastText());
    return false;
  }
  // WindowsDisplay keeps the desktop's size and depth; the driver and mode choice and window
  // buffer rebuilds use its depth.
  d3dapp.WindowsDisplay = {d.width, d.height, d.pixelFormat.bitCount, 0};
  return true;
}

int32_t D3DAppDepthToFlag(int bpp) {
  switch (bpp) {
    case 1:
      return int32_t(DDBD_1);
    case 2:
      return int32_t(DDBD_2);
    case 4:
      return int32_t(DDBD_4);
    case 8:
      return int32_t(DDBD_8);
    case 16:
      return int32_t(DDBD_16);
    case 24:
      return int32_t(DDBD_24);
    case 32:
      return int32_t(DDBD_32);
    default:
      // D3DAPP_BOGUS is returned for any other depth; depthFlags treats a negative result as no
      // bits.
      return D3DAPP_BOGUS;
  }
}

uint32_t D3DAppTotalVideoMemory() {
  DdCaps hw, hel;
  d3dapp.LastError = ddGetCaps(d3dappi.lpDD, &hw, &hel);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("Getting DD capabilities failed while checking total video memory.\n%s",
                   lastText());
    return 0;
  }
  // Hardware video memory is reported if nonzero, else the emulation layer's figure; 0 is also the
  // answer on failure.
  return hw.totalVideoMemory ? hw.totalVideoMemory : hel.totalVideoMemory;
}

DdResult D3DAppCreateSurface(const DdSurfaceDesc& desc, DdSurface& out) {
  // The caller's description is copied, and bOnlySystemMemory adds the system-memory cap to every
  // surface made here.
  DdSurfaceDesc d = desc;
  if (d3dappi.bOnlySystemMemory) d.caps |= DDSCAPS_SYSTEMMEMORY;
  return ddCreateSurface(d3dappi.lpDD, d, out);
}

DdResult D3DAppGetSurfaceDesc(DdSurfaceDesc& out, DdSurface surface) {
  return surfaceGetDesc(surface, out);
}

// --- Buffers, palette, Z-buffer, clears ---------------------------------------

bool D3DAppCreateBuffers(Window hwnd, int w, int h, int bpp, bool bFullscreen, bool bIsHardware) {
  (void)bpp;  // a window takes the desktop's depth, full screen the mode's
  // Old buffers are released first, each side is raised to at least 50, and szBuffers keeps the
  // size that D3DAppOnResize compares against.
  releaseBuffers();
  w = std::max(w, 50);
  h = std::max(h, 50);
  d3dapp.szBuffers = {w, h};
  // Memory errors get the advice text and others the step's own message; either way any buffers
  // made so far are released.
  auto fail = [&](const char* message) {
    if (outOfMemory(d3dapp.LastError)) {
      D3DAppSetError("There was not enough video memory to create the rendering surface.\n%s",
                     memoryAdvice(bFullscreen));
    } else {
      D3DAppSetError(message, lastText());
    }
    releaseBuffers();
    return false;
  };
  DdSurfaceDesc d;
  // In a window the front buffer is the primary surface, the back buffer is a separate offscreen
  // surface of the client size, and a clipper tied to the window is set on the front buffer.
  if (!bFullscreen) {
    d.flags = DDSD_CAPS;
    d.caps = DDSCAPS_PRIMARYSURFACE;
    d3dapp.LastError = D3DAppCreateSurface(d, d3dappi.lpFrontBuffer);
    if (ddFailed(d3dapp.LastError))
      return fail("CreateSurface for window front buffer failed.\n%s");
    d = {};
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.width = w;
    d.height = h;
    d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE |
             (bIsHardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    d3dapp.LastError = D3DAppCreateSurface(d, d3dappi.lpBackBuffer);
    if (ddFailed(d3dapp.LastError)) return fail("CreateSurface for window back buffer failed.\n%s");
    d3dapp.LastError = D3DAppGetSurfaceDesc(d, d3dappi.lpBackBuffer);
    if (ddFailed(d3dapp.LastError))
      return fail("Failed to get surface description for back buffer.\n%s");
    // The flag records where the back buffer was actually placed, read back from the surface
    // rather than taken from the request.
    d3dappi.bBackBufferInVideo = (d.caps & DDSCAPS_VIDEOMEMORY) != 0;
    d3dapp.LastError = ddCreateClipper(d3dappi.lpDD, d3dappi.lpClipper);
    if (ddFailed(d3dapp.LastError)) return fail("CreateClipper failed.\n%s");
    d3dapp.LastError = clipperSetWindow(d3dappi.lpClipper, hwnd);
    if (ddFailed(d3dapp.LastError)) return fail("Attaching clipper to window failed.\n%s");
    d3dapp.LastError = surfaceSetClipper(d3dappi.lpFrontBuffer, d3dappi.lpClipper);
    if (ddFailed(d3dapp.LastError)) return fail("Attaching clipper to front buffer failed.\n%s");
  } else {
    // Full screen uses one flipping primary with a single attached back buffer; a software driver
    // asks for no memory type.
    d.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.backBufferCount = 1;
    d.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
             (bIsHardware ? DDSCAPS_VIDEOMEMORY : 0u);
    d3dapp.LastError = D3DAppCreateSurface(d, d3dappi.lpFrontBuffer);
    if (ddFailed(d3dapp.LastError))
      return fail("CreateSurface for fullscreen flipping surface failed.\n%s");
    d3dapp.LastError =
        surfaceGetAttached(d3dappi.lpFrontBuffer, DDSCAPS_BACKBUFFER, d3dappi.lpBackBuffer);
    if (ddFailed(d3dapp.LastError))
      return fail("GetAttachedSurface failed to get back buffer.\n%s");
    d3dapp.LastError = D3DAppGetSurfaceDesc(d, d3dappi.lpBackBuffer);
    if (ddFailed(d3dapp.LastError))
      return fail("Failed to get surface description of back buffer.\n%s");
    d3dappi.bBackBufferInVideo = (d.caps & DDSCAPS_VIDEOMEMORY) != 0;
  }
  // Both buffers start cleared, and a failed clear releases them.
  if (!D3DAppClearFrontAndBack()) {
    releaseBuffers();
    return false;
  }
  return true;
}

bool D3DAppSetPalette() {
  DdSurfaceDesc d;
  d3dapp.LastError = D3DAppGetSurfaceDesc(d, d3dappi.lpBackBuffer);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("Failed to get surface description for back buffer for palettizing.\n%s",
                   lastText());
    return false;
  }
  // Only an 8-bit palette-indexed back buffer gets a palette; any other format returns true at
  // once.
  d3dapp.bPrimaryPalettized = (d.pixelFormat.flags & DDPF_PALETTEINDEXED8) != 0;
  if (!d3dapp.bPrimaryPalettized) return true;
  readSystemPalette(d3dapp.ppe);
  for (int i = 0; i < 256; ++i) {
    // Full screen fixes only entries 0 and 255; a window fixes the ten entries at each end, so
    // entry 10 is fixed in full screen's sense but not in a window's.
    const bool fixed = d3dappi.bFullscreen ? (i == 0 || i == 255) : (i < 10 || i > 245);
    d3dapp.ppe[i].flags = fixed ? D3DAPP_PALREADONLY : D3DAPP_PALRESERVED;
  }
  // Any old palette is released before the new one is made, and the same palette is then set on
  // the back and front buffers.
  releasePalette();
  d3dapp.LastError = ddCreatePalette(d3dappi.lpDD, DDPCAPS_8BIT | DDPCAPS_INITIALIZE, d3dapp.ppe,
                                     d3dappi.lpPalette);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("CreatePalette failed.\n%s", lastText());
    return false;
  }
  d3dapp.LastError = surfaceSetPalette(d3dappi.lpBackBuffer, d3dappi.lpPalette);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("SetPalette failed on back buffer.\n%s", lastText());
    return false;
  }
  d3dapp.LastError = surfaceSetPalette(d3dappi.lpFrontBuffer, d3dappi.lpPalette);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("SetPalette failed on front buffer.\n%s", lastText());
    return false;
  }
  return true;
}

bool D3DAppCreateZBuffer(int w, int h, int driver) {
  // The old Z-buffer is released first; an invalid driver is an error, while a driver without a
  // Z-buffer succeeds and leaves none.
  releaseZBuffer();
  if (!driverValid(driver)) {
    D3DAppSetError("Unsupported Z-buffer depth requested by device.\n");
    return false;
  }
  const D3DAppD3DDriver& drv = d3dappi.Driver[driver];
  if (!drv.bDoesZBuffer) return true;
  const uint32_t depths = drv.Desc.dwDeviceZBufferBitDepth;
  // The deepest depth the driver offers among 32, 24, 16 and 8 is taken: a mask of 16 and 24 gives
  // 24.
  const int depth = (depths & DDBD_32)   ? 32
                    : (depths & DDBD_24) ? 24
                    : (depths & DDBD_16) ? 16
                    : (depths & DDBD_8)  ? 8
                                         : 0;
  if (!depth) {
    D3DAppSetError("Unsupported Z-buffer depth requested by device.\n");
    return false;
  }
  auto fail = [&](const char* message) {
    if (outOfMemory(d3dapp.LastError)) {
      D3DAppSetError("There was not enough video memory to create the Z-buffer surface.\n%s",
                     memoryAdvice(d3dappi.bFullscreen));
    } else {
      D3DAppSetError(message, lastText());
    }
    releaseZBuffer();
    return false;
  };
  DdSurfaceDesc d;
  d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
  d.width = w;
  d.height = h;
  d.zBufferBitDepth = depth;
  d.caps = DDSCAPS_ZBUFFER | (drv.bIsHardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
  d3dapp.LastError = D3DAppCreateSurface(d, d3dappi.lpZBuffer);
  if (ddFailed(d3dapp.LastError)) return fail("CreateSurface for Z-buffer failed.\n%s");
  d3dapp.LastError = surfaceAddAttached(d3dappi.lpBackBuffer, d3dappi.lpZBuffer);
  // The unattached surface is released directly, so releaseZBuffer inside fail finds nothing left
  // to detach.
  if (ddFailed(d3dapp.LastError)) {
    releaseSurface(d3dappi.lpZBuffer);
    return fail("AddAttachedBuffer failed for Z-Buffer.\n%s");
  }
  d3dapp.LastError = D3DAppGetSurfaceDesc(d, d3dappi.lpZBuffer);
  if (ddFailed(d3dapp.LastError)) return fail("Failed to get surface description of Z buffer.\n%s");
  d3dappi.bZBufferInVideo = (d.caps & DDSCAPS_VIDEOMEMORY) != 0;
  // A hardware driver needs its Z-buffer in video memory; a Z-buffer that ended up in system
  // memory fails here.
  if (drv.bIsHardware && !d3dappi.bZBufferInVideo) {
    D3DAppSetError("Could not fit the Z-buffer in video memory for this hardware device.\n");
    releaseZBuffer();
    return false;
  }
  return true;
}

bool D3DAppClearFrontAndBack() {
  DdBltFx fx;
  fx.fillColor = 0;
  DdSurfaceDesc d;
  // Each buffer's description is read before its fill, so an unusable surface fails before the
  // blit; both fills use colour 0 over the whole surface.
  d3dapp.LastError = D3DAppGetSurfaceDesc(d, d3dappi.lpFrontBuffer);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError(
        "Failure getting the surface description of the front buffer before "
        "clearing.\n%s",
        lastText());
    return false;
  }
  d3dapp.LastError = surfaceBlt(d3dappi.lpFrontBuffer, nullptr, DdSurface::none, nullptr,
                                DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("Clearing the front buffer failed.\n%s", lastText());
    return false;
  }
  d3dapp.LastError = D3DAppGetSurfaceDesc(d, d3dappi.lpBackBuffer);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError(
        "Failure while getting the surface description of the back buffer before "
        "clearing.\n%s",
        lastText());
    return false;
  }
  d3dapp.LastError = surfaceBlt(d3dappi.lpBackBuffer, nullptr, DdSurface::none, nullptr,
                                DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("Clearing the front buffer failed.\n%s", lastText());
    return false;
  }
  return true;
}

// --- Window geometry -------------------------------------------------------------

bool D3DAppSizeWindow(int w, int h, bool adjust) {
  // bIgnoreWM_SIZE stays set while the window moves, so the size message this causes can be told
  // apart; with adjust, w and h are the client size and the frame's insets are added.
  d3dapp.bIgnoreWM_SIZE = true;
  int outerW = w, outerH = h;
  if (adjust) {
    const Rect insets = nonClientInsets(windowStyle(d3dappi.hwnd));
    outerW += insets.left + insets.right;
    outerH += insets.top + insets.bottom;
  }
  const Rect now = windowRect(d3dappi.hwnd);
  const bool moved = moveWindow(d3dappi.hwnd, now.left, now.top, outerW, outerH);
  // The client origin and size are recorded whether or not the move succeeded; the move's result
  // is returned.
  d3dappi.pClientOnPrimary = clientToScreen(d3dappi.hwnd, {0, 0});
  d3dappi.szClient = {w, h};
  d3dapp.bIgnoreWM_SIZE = false;
  return moved;
}

bool D3DAppGetClientSize(Window hwnd) {
  // In full screen the client is the whole display mode at the origin; in a window an invalid
  // handle returns false and leaves the stored values as they were.
  if (d3dappi.bFullscreen) {
    d3dappi.pClientOnPrimary = {0, 0};
    d3dappi.szClient = {d3dappi.ThisMode.w, d3dappi.ThisMode.h};
    return true;
  }
  if (!isWindow(hwnd)) return false;
  const Rect client = clientRect(hwnd);
  d3dappi.pClientOnPrimary = clientToScreen(hwnd, {0, 0});
  d3dappi.szClient = {client.width(), client.height()};
  return true;
}

// --- Driver and mode choice ---------------------------------------------------------

int D3DAppPickBestDriver(uint32_t depths) {
  // Among drivers that render any of the given depths, hardware beats software, and at equal
  // hardware a driver with bit 0 of dcmColorModel set beats one without; otherwise the first found
  // stays, and D3DAPP_BOGUS means none qualified.
  int best = D3DAPP_BOGUS;
  for (int i = 0; i < d3dappi.NumDrivers; ++i) {
    const D3DAppD3DDriver& d = d3dappi.Driver[i];
    if (!(d.Desc.dwDeviceRenderBitDepth & depths)) continue;
    if (best == D3DAPP_BOGUS) {
      best = i;
      continue;
    }
    const D3DAppD3DDriver& b = d3dappi.Driver[best];
    if (d.bIsHardware && !b.bIsHardware) {
      best = i;
    } else if (d.bIsHardware == b.bIsHardware && (d.Desc.dcmColorModel & 1) &&
               !(b.Desc.dcmColorModel & 1)) {
      best = i;
    }
  }
  return best;
}

int D3DAppPickDefaultMode(int driver) {
  // Takes 640x480x16 when the driver can render it, else the first mode in the table it can
  // render, else D3DAPP_BOGUS.
  if (!driverValid(driver)) return D3DAPP_BOGUS;
  int mode = D3DAPP_BOGUS;
  for (int i = 0; i < d3dappi.NumModes; ++i) {
    const D3DAppMode& m = d3dappi.Mode[i];
    if (!driverRenders(driver, m.bpp)) continue;
    if (mode == D3DAPP_BOGUS) mode = i;
    if (m.w == 640 && m.h == 480 && m.bpp == 16) {
      mode = i;
      break;
    }
  }
  return mode;
}

void D3DAppMarkModes(int driver) {
  // With an invalid driver every mode is marked as not possible.
  for (int i = 0; i < d3dappi.NumModes; ++i)
    d3dappi.Mode[i].bThisDriverCanDo =
        driverValid(driver) && driverRenders(driver, d3dappi.Mode[i].bpp);
}

bool D3DAppVerifyDriverAndMode(int& driverInOut, int& modeInOut) {
  // The desktop mode is read again first, because the window choices depend on its depth.
  if (!D3DAppGetDisplayMode()) return false;
  int driver = driverInOut;
  int mode = modeInOut;
  // Numbers that name no driver or mode leave the choice to the framework.
  if (driver != D3DAPP_YOUDECIDE && !driverValid(driver)) driver = D3DAPP_YOUDECIDE;
  if (mode != D3DAPP_YOUDECIDE && mode != D3DAPP_USEWINDOW && !modeValid(mode))
    mode = D3DAPP_YOUDECIDE;
  const int desktopBpp = d3dapp.WindowsDisplay.bpp;

  if (mode == D3DAPP_USEWINDOW && !d3dappi.bIsPrimary) {
    D3DAppSetError("Cannot render to a window when the DirectDraw device is not the primary.\n");
    return false;
  }
  // The driver is chosen for the depth the mode needs: the desktop's for a window, the mode's own
  // for a fixed mode, and for an open choice any mode's depth plus the desktop's when on the
  // primary.
  if (driver == D3DAPP_YOUDECIDE) {
    if (mode == D3DAPP_USEWINDOW) {
      driver = D3DAppPickBestDriver(depthFlags(desktopBpp));
      if (driver == D3DAPP_BOGUS) {
        D3DAppSetError(
            "Cannot find a D3D device driver which is compatible with the current "
            "display depth.\n");
        return false;
      }
    } else if (mode == D3DAPP_YOUDECIDE) {
      uint32_t depths = d3dappi.bIsPrimary ? depthFlags(desktopBpp) : 0;
      for (int i = 0; i < d3dappi.NumModes; ++i) depths |= depthFlags(d3dappi.Mode[i].bpp);
      driver = D3DAppPickBestDriver(depths);
      if (driver == D3DAPP_BOGUS) {
        D3DAppSetError(
            "Cannot find a D3D device driver which is compatible with the current "
            "display depth or any supported fullscreen mode.\n");
        return false;
      }
    } else {
      driver = D3DAppPickBestDriver(depthFlags(d3dappi.Mode[mode].bpp));
      if (driver == D3DAPP_BOGUS) {
        D3DAppSetError(
            "Cannot find a D3D device driver which is compatible with the specified "
            "fullscreen mode.\n");
        return false;
      }
    }
  }
  // An open mode becomes a window when the device is the primary, windows are allowed and the
  // driver renders the desktop depth; otherwise the driver's default full-screen mode is used.
  if (mode == D3DAPP_YOUDECIDE) {
    if (d3dappi.bIsPrimary && d3dapp.bWindowsAllowed && driverRenders(driver, desktopBpp)) {
      mode = D3DAPP_USEWINDOW;
    } else {
      mode = D3DAppPickDefaultMode(driver);
      if (mode == D3DAPP_BOGUS) {
        D3DAppSetError(
            "The selected D3D device driver is not compatible with the current "
            "display depth or any supported fullscreen modes.\n");
        return false;
      }
    }
  } else {
    const int bpp = mode == D3DAPP_USEWINDOW ? desktopBpp : d3dappi.Mode[mode].bpp;
    // When the given pair does not fit, the driver is kept and only the mode is chosen again; the
    // recursion goes one level deep because an open mode never reaches this branch.
    if (!driverRenders(driver, bpp)) {
      int again = D3DAPP_YOUDECIDE;
      if (!D3DAppVerifyDriverAndMode(driver, again)) return false;
      mode = again;
    }
  }
  // The caller's values change only when the whole choice succeeds.
  driverInOut = driver;
  modeInOut = mode;
  return true;
}

// --- Resizing -------------------------------------------------------------------

bool D3DAppOnResize(Window hwnd, uintptr_t sizeType, intptr_t packedSize) {
  // Minimising is recorded, and neither a minimised window nor full screen rebuilds anything.
  d3dappi.bMinimized = sizeType == SIZE_MINIMIZED;
  if (d3dappi.bMinimized || d3dappi.bFullscreen) return true;
  // Width is in the low 16 bits and height in the high 16 bits, each at least 50: 0x01E00280 gives
  // 640x480.
  const int w = std::max(int(uint32_t(packedSize) & 0xFFFF), 50);
  const int h = std::max(int((uint32_t(packedSize) >> 16) & 0xFFFF), 50);
  // The destroyed callback runs before any rebuild and is matched by callDeviceCreated below, even
  // when no rebuild happens.
  callDeviceDestroyed();
  d3dappi.szClient = {w, h};
  const D3DAppSize have = d3dapp.szBuffers;
  // Buffers are rebuilt when the client outgrows them or shrinks below half on either side: with
  // 800x600 buffers, 400x300 keeps them and 399x300 rebuilds.
  const bool rebuild = w > have.cx || h > have.cy || w < have.cx / 2 || h < have.cy / 2;
  auto fail = [] {
    releaseAllSurfaces();
    return false;
  };
  if (rebuild) {
    // A rebuild runs releaseDevice, frees the surfaces, then makes buffers at the desktop depth,
    // palette, Z-buffer, device and textures; any failed step frees every surface and returns
    // false.
    if (d3dapp.hooks.releaseDevice && !d3dapp.hooks.releaseDevice()) return fail();
    releaseAllSurfaces();
    const int driver = d3dappi.CurrDriver;
    const bool hardware = driverValid(driver) && d3dappi.Driver[driver].bIsHardware;
    if (!D3DAppCreateBuffers(hwnd, w, h, d3dapp.WindowsDisplay.bpp, false, hardware)) return fail();
    if (!D3DAppSetPalette()) return fail();
    if (!D3DAppCreateZBuffer(w, h, driver)) return fail();
    if (d3dapp.hooks.createDevice && !d3dapp.hooks.createDevice(driver)) return fail();
    if (d3dapp.hooks.reloadTextures && !d3dapp.hooks.reloadTextures()) return fail();
  }
  if (!callDeviceCreated(w, h)) return fail();
  // After a resize the whole client counts as dirty, and the message then gets the default
  // processing.
  D3DAppResetDirtyRects();
  defWindowProc(hwnd, WM_SIZE, sizeType, packedSize);
  return true;
}

// --- Dirty rectangles -----------------------------------------------------------

void D3DAppValidateRectList(D3DAppRectList& list) {
  // The list is cleaned up in place: empty rectangles dropped, overlapping ones merged, and the
  // count capped.
  std::vector<Rect> rects = rectsOf(list);
  mergeRects(rects);
  storeRects(list, rects);
}

void D3DAppMergeRectLists(D3DAppRectList& dst, const D3DAppRectList& a, const D3DAppRectList& b) {
  // The union of both lists, merged and written to dst; dst may be one of the sources because both
  // are read first.
  std::vector<Rect> rects = rectsOf(a);
  const std::vector<Rect> more = rectsOf(b);
  rects.insert(rects.end(), more.begin(), more.end());
  mergeRects(rects);
  storeRects(dst, rects);
}

void D3DAppCopyRectList(D3DAppRectList& dst, const D3DAppRectList& src) {
  // A copy capped at D3DAPP_MAXLISTRECTS rectangles.
  storeRects(dst, rectsOf(src));
}

void D3DAppResetDirtyRects() {
  // Each of the three lists holds only the whole client, so the next frame redraws everything.
  for (D3DAppRectList* list : {&d3dapp.LastDirtyList, &d3dapp.CurrDirtyList, &d3dapp.BlitList}) {
    list->count = 1;
    list->rects[0] = wholeClient();
  }
}

const D3DAppRectList& D3DAppFrameDirtyRects() {
  // The blit list covers what changed in either the last frame or the current one.
  D3DAppMergeRectLists(d3dapp.BlitList, d3dapp.LastDirtyList, d3dapp.CurrDirtyList);
  return d3dapp.BlitList;
}

void D3DAppRollDirtyRects() {
  // The current list becomes the last and is then emptied; run after D3DAppFrameDirtyRects,
  // because rolling first would leave out this frame's changes.
  D3DAppCopyRectList(d3dapp.LastDirtyList, d3dapp.CurrDirtyList);
  d3dapp.CurrDirtyList.count = 0;
}
