/*
 * Builds, switches and tears down the Direct3D side of the framework: the DirectDraw object, the
 * driver and texture-format lists, and the buffers, Z-buffer, device, textures and view for one
 * driver and mode. D3DAppCreate runs createDirectDraw, the display-mode list, the Direct3D object
 * and the driver list, then buildForMode; the switch functions tear the view down with
 * tearDownForRebuild and call buildForMode again. All state lives in the globals d3dapp, d3dappi
 * and d3dappd. d3dappd.bViewMade records that the device-created callback ran, so the
 * device-destroyed callback is paired with it. The release helpers set every handle back to none,
 * so they can run again on what is already gone.
 */
#include "client/render/d3dapp_device.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include "client/render/d3dapp.h"
#include "client/render/d3dapp_ddraw.h"
#include "client/render/d3dapp_error_text.h"
#include "client/render/d3dapp_textures.h"
#include "client/render/d3dapp_overlay.h"
#include "platform/gdi/gdi.h"

using namespace platform;

// Device-side state shared by every function below: the Direct3D object, device and viewport,
// texture formats and handles, the saved window size and the bViewMade and bCreated flags.
D3DAppDeviceInfo d3dappd;

namespace {

// Reads d3dapp.LastError, so it must be called only after the failing call's result has been
// stored there.
const char* lastText() {
  return D3DAppErrorText(d3dapp.LastError);
}

// True only for an index into the drivers listed so far, 0 to NumDrivers-1.
bool driverValid(int driver) {
  return driver >= 0 && driver < d3dappi.NumDrivers;
}

// Copies the screen's system palette into d3dapp.wPalette. Entries the call did not return are
// zeroed, so all 256 are always defined: if it returns 20, entries 20 to 255 become empty entries.
void readSystemPalette() {
  PaletteEntry entries[256];
  Dc screen = getDc(nullptr);
  const int n = getSystemPaletteEntries(screen, 0, 256, entries);
  releaseDc(nullptr, screen);
  for (int i = 0; i < 256; ++i) {
    d3dapp.wPalette[i] = i < n
                             ? DdPaletteEntry{entries[i].red, entries[i].green, entries[i].blue, 0}
                             : DdPaletteEntry{};
  }
}

// --- Releases, each safe on what was never made --------------------------------

void releaseViewport() {
  // While the device still exists, the viewport is removed from it before its own release; without
  // a device it is only released.
  if (d3dappd.lpD3DViewport != D3dViewport::none) {
    if (d3dappd.lpD3DDevice != D3dDevice::none)
      deviceDeleteViewport(d3dappd.lpD3DDevice, d3dappd.lpD3DViewport);
    viewportRelease(d3dappd.lpD3DViewport);
  }
  // Cleared in every case, so a second call does nothing.
  d3dappd.lpD3DViewport = D3dViewport::none;
}

void releaseDevice() {
  // The viewport goes first because it belongs to the device.
  releaseViewport();
  if (d3dappd.lpD3DDevice != D3dDevice::none) deviceRelease(d3dappd.lpD3DDevice);
  d3dappd.lpD3DDevice = D3dDevice::none;
}

void releaseZBuffer() {
  if (d3dappi.lpZBuffer == DdSurface::none) return;
  // The Z-buffer is detached from the back buffer, if one is left, before it is released.
  if (d3dappi.lpBackBuffer != DdSurface::none)
    surfaceDeleteAttached(d3dappi.lpBackBuffer, d3dappi.lpZBuffer);
  surfaceRelease(d3dappi.lpZBuffer);
  d3dappi.lpZBuffer = DdSurface::none;
}

void releaseSurfaces() {
  // The Z-buffer goes first because detaching it needs the back buffer, which is released before
  // the front buffer.
  releaseZBuffer();
  if (d3dappi.lpPalette != DdPalette::none) paletteRelease(d3dappi.lpPalette);
  d3dappi.lpPalette = DdPalette::none;
  if (d3dappi.lpClipper != DdClipper::none) clipperRelease(d3dappi.lpClipper);
  d3dappi.lpClipper = DdClipper::none;
  if (d3dappi.lpBackBuffer != DdSurface::none) surfaceRelease(d3dappi.lpBackBuffer);
  d3dappi.lpBackBuffer = DdSurface::none;
  if (d3dappi.lpFrontBuffer != DdSurface::none) surfaceRelease(d3dappi.lpFrontBuffer);
  d3dappi.lpFrontBuffer = DdSurface::none;
}

// The display mode and the normal level back, when full screen took them.
void leaveFullscreen() {
  // Does nothing unless full screen is on and DirectDraw still exists; it needs lpDD, so it must
  // run before lpDD is released.
  if (!d3dappi.bFullscreen || d3dappi.lpDD == DirectDraw::none) return;
  ddRestoreDisplayMode(d3dappi.lpDD);
  ddSetCooperativeLevel(d3dappi.lpDD, d3dappi.hwnd, DDSCL_NORMAL);
  d3dappi.bFullscreen = false;
}

// Everything down to DirectDraw itself; the error text stays.
void releaseEverything() {
  // Order: textures, device, surfaces, display mode, Direct3D, then DirectDraw. The counts are
  // zeroed so the lists read as empty, and CurrTextureFormat -1 means no format.
  D3DAppReleaseAllTextures();
  releaseDevice();
  releaseSurfaces();
  leaveFullscreen();
  if (d3dappd.lpD3D != Direct3D::none) d3dRelease(d3dappd.lpD3D);
  d3dappd.lpD3D = Direct3D::none;
  if (d3dappi.lpDD != DirectDraw::none) ddRelease(d3dappi.lpDD);
  d3dappi.lpDD = DirectDraw::none;
  d3dappi.NumDrivers = 0;
  d3dappi.NumModes = 0;
  d3dappd.NumTextureFormats = 0;
  d3dappd.CurrTextureFormat = -1;
  d3dappi.bRenderingIsOK = false;
  d3dappd.bCreated = false;
}

void callDeviceDestroyed() {
  // The flag is cleared first, so the destroyed callback is not run twice for one view; the
  // callback itself is optional.
  d3dappd.bViewMade = false;
  if (d3dapp.DeviceDestroyedCallback) d3dapp.DeviceDestroyedCallback(d3dapp.DeviceDestroyedContext);
}

// What the view of a device is torn down with before a rebuild.
void tearDownForRebuild() {
  // Textures go before the callback, and the callback runs while the device still exists.
  // DirectDraw, Direct3D and the display mode stay for the rebuild.
  D3DAppReleaseAllTextures();
  callDeviceDestroyed();
  releaseDevice();
  releaseSurfaces();
}

// Picks DirectDraw for the requested display driver: from that position of
// the enumeration on, the first driver whose hardware does 3D; else the
// primary display driver.
bool createDirectDraw() {
  // Cleared so the enumeration callback alone decides whether a 3D driver was found.
  d3dappi.lpDD = DirectDraw::none;
  if (!d3dappi.bOnlyEmulation) {
    int position = 0;
    const int wanted = gD3DAppRequested.driver;
    d3dapp.LastError =
        directDrawEnumerate([&](const DdGuid* guid, std::string_view, std::string_view) {
          // Skips the first `wanted` entries: with wanted 2, positions 0 and 1 are passed over and
          // the search starts at position 2.
          if (position++ < wanted) return true;
          DirectDraw dd = DirectDraw::none;
          // A driver that cannot be created is skipped, and the search goes on.
          if (ddFailed(directDrawCreate(guid, dd))) return true;
          DdCaps hardware;
          if (!ddFailed(ddGetCaps(dd, &hardware, nullptr)) && (hardware.caps & DDCAPS_3D)) {
            d3dappi.lpDD = dd;
            d3dappi.bIsPrimary = false;
            // Returning false ends the enumeration and keeps this object.
            return false;
          }
          ddRelease(dd);
          return true;
        });
    if (ddFailed(d3dapp.LastError)) {
      if (d3dappi.lpDD != DirectDraw::none) ddRelease(d3dappi.lpDD);
      d3dappi.lpDD = DirectDraw::none;
      D3DAppSetError("DirectDrawEnumerate failed.\n%s", lastText());
      return false;
    }
  }
  // With emulation only, or no 3D hardware found, the primary display driver is used; only that
  // one can later draw in a window (see bCanDoWindow and D3DAppWindow).
  if (d3dappi.lpDD == DirectDraw::none) {
    d3dapp.LastError = directDrawCreate(nullptr, d3dappi.lpDD);
    if (ddFailed(d3dapp.LastError)) {
      d3dappi.lpDD = DirectDraw::none;
      D3DAppSetError("DirectDrawCreate failed.\n%s", lastText());
      return false;
    }
    d3dappi.bIsPrimary = true;
  }
  readSystemPalette();
  return true;
}

// The index of the mode that matches all three values, or D3DAPP_YOUDECIDE, which leaves the
// choice to D3DAppVerifyDriverAndMode.
int findMode(int w, int h, int bpp) {
  for (int i = 0; i < d3dappi.NumModes; ++i) {
    const D3DAppMode& m = d3dappi.Mode[i];
    if (m.w == w && m.h == h && m.bpp == bpp) return i;
  }
  return D3DAPP_YOUDECIDE;
}

// Buffers, palette, Z-buffer, device, textures and the view for the
// current driver and mode (or the window's client size).
bool buildForMode(int driver, int mode) {
  // Expects a verified driver index and a mode index or D3DAPP_USEWINDOW.
  const bool hardware = d3dappi.Driver[driver].bIsHardware;
  // In a window, the buffers take the client size and the desktop's depth.
  if (mode == D3DAPP_USEWINDOW) {
    if (!D3DAppSetCoopLevel(d3dappi.hwnd, false)) return false;
    if (!D3DAppGetClientSize(d3dappi.hwnd)) {
      D3DAppSetError("Getting the window's client size failed.\n");
      return false;
    }
    if (!D3DAppCreateBuffers(d3dappi.hwnd, d3dappi.szClient.cx, d3dappi.szClient.cy,
                             d3dapp.WindowsDisplay.bpp, false, hardware))
      return false;
    // A driver that cannot draw at the desktop's depth keeps a mode it can
    // for a later switch to full screen.
    if (!(d3dappi.Driver[driver].Desc.dwDeviceRenderBitDepth &
          uint32_t(std::max(D3DAppDepthToFlag(d3dapp.WindowsDisplay.bpp), 0)))) {
      // std::max turns a negative depth flag into an empty mask, so such a depth counts as not
      // renderable and a default mode is kept.
      const int m = D3DAppPickDefaultMode(driver);
      if (m != D3DAPP_BOGUS) d3dappi.CurrMode = m;
    }
  } else {
    // Saved only once per create, so later full-screen switches keep the size the window had
    // before the first one; D3DAppWindow goes back to it.
    if (!d3dappd.bWindowSaved) {
      const Rect r = clientRect(d3dappi.hwnd);
      d3dappd.szWindowSaved = {r.width(), r.height()};
      d3dappd.bWindowSaved = true;
    }
    const D3DAppMode m = d3dappi.Mode[mode];
    if (!D3DAppSetCoopLevel(d3dappi.hwnd, true)) return false;
    if (!D3DAppSetDisplayMode(m.w, m.h, m.bpp)) return false;
    d3dappi.CurrMode = mode;
    d3dappi.ThisMode = m;
    // The client size is read again after the mode change; the Z-buffer and the callback use it.
    // The result is not checked.
    D3DAppGetClientSize(d3dappi.hwnd);
    if (!D3DAppCreateBuffers(d3dappi.hwnd, m.w, m.h, m.bpp, true, hardware)) return false;
  }
  // The order matters: the Z-buffer is sized to the client area, the device is made on the back
  // buffer, textures need the device, and the render state needs the viewport that the callback
  // makes.
  if (!D3DAppSetPalette()) return false;
  if (!D3DAppCreateZBuffer(d3dappi.szClient.cx, d3dappi.szClient.cy, driver)) return false;
  if (!D3DAppCreateDevice(driver)) return false;
  if (!D3DAppLoadAllTextures()) return false;
  D3DAppMarkModes(driver);
  if (d3dapp.DeviceCreatedCallback) {
    // Set before the call: a callback that fails half way has made things
    // too.
    d3dappd.bViewMade = true;
    if (!d3dapp.DeviceCreatedCallback(d3dappi.szClient.cx, d3dappi.szClient.cy,
                                      d3dapp.DeviceCreatedContext))
      return false;
  }
  if (!D3DAppSetRenderState()) return false;
  // The dirty lists are reset to the whole client area of the new buffers.
  D3DAppResetDirtyRects();
  // Set only after every step has succeeded; any failure leaves it false.
  d3dappi.bRenderingIsOK = true;
  return true;
}

// The whole back buffer; clip space x from -1 with width 2, y scaled by the
// aspect of the buffer.
bool createViewport(int width, int height) {
  // Replaces any earlier viewport.
  releaseViewport();
  d3dapp.LastError = d3dCreateViewport(d3dappd.lpD3D, d3dappd.lpD3DViewport);
  if (ddFailed(d3dapp.LastError)) {
    d3dappd.lpD3DViewport = D3dViewport::none;
    D3DAppSetError("Create D3D viewport failed.\n%s", lastText());
    return false;
  }
  d3dapp.LastError = deviceAddViewport(d3dappd.lpD3DDevice, d3dappd.lpD3DViewport);
  if (ddFailed(d3dapp.LastError)) {
    releaseViewport();
    D3DAppSetError("Add D3D viewport failed.\n%s", lastText());
    return false;
  }
  // For 640x480 the aspect is 0.75: x spans -1 to 1, and y spans 0.75 down to -0.75 (clipHeight
  // 1.5). A zero width gives aspect 1.
  const float aspect = width > 0 ? float(height) / float(width) : 1.0f;
  D3dViewportDesc v;
  v.x = 0;
  v.y = 0;
  v.width = width;
  v.height = height;
  v.clipX = -1.0f;
  v.clipWidth = 2.0f;
  v.clipY = aspect;
  v.clipHeight = 2.0f * aspect;
  v.minZ = 0.0f;
  v.maxZ = 1.0f;
  d3dapp.LastError = viewportSetViewport2(d3dappd.lpD3DViewport, v);
  if (ddFailed(d3dapp.LastError)) {
    releaseViewport();
    D3DAppSetError("SetViewport failed.\n%s", lastText());
    return false;
  }
  return true;
}

// Adapts releaseDevice to the bool hook in d3dapp.hooks; this hook never fails.
bool hookReleaseDevice() {
  releaseDevice();
  return true;
}

bool hookReloadTextures() {
  return D3DAppLoadAllTextures();
}

}  // namespace

// --- Creation ----------------------------------------------------------------------

bool D3DAppCreate(uint32_t flags, Window hwnd, D3DAppDeviceCreatedCallback created,
                  void* createdContext, D3DAppDeviceDestroyedCallback destroyed,
                  void* destroyedContext, D3DAppInfo** info) {
  // A second create starts from nothing, like the first.
  D3DAppReleaseAll();
  // Runs after the release; d3dappd is value-initialised, so bWindowSaved, bViewMade and bCreated
  // start false.
  D3DAppResetState();
  d3dappd = D3DAppDeviceInfo{};
  d3dapp.hooks.releaseDevice = hookReleaseDevice;
  d3dapp.hooks.createDevice = D3DAppCreateDevice;
  d3dapp.hooks.reloadTextures = hookReloadTextures;
  // System memory only also means emulation only.
  if (flags & D3DAPP_ONLYSYSTEMMEMORY) {
    d3dappi.bOnlySystemMemory = true;
    d3dappi.bOnlyEmulation = true;
  }
  if (flags & D3DAPP_ONLYD3DEMULATION) d3dappi.bOnlyEmulation = true;

  // The error text stays for the caller after the release.
  auto fail = [] {
    releaseEverything();
    return false;
  };
  // Set before anything else, because the build and leaveFullscreen use it.
  d3dappi.hwnd = hwnd;
  if (!createDirectDraw()) return fail();
  // The display mode is read first: D3DAppListDrivers uses WindowsDisplay.bpp for bCanDoWindow,
  // and the Direct3D object needs lpDD.
  if (!D3DAppGetDisplayMode() || !D3DAppEnumDisplayModes() || !D3DAppCreateD3DObject() ||
      !D3DAppListDrivers())
    return fail();

  // Stored before the build, which calls the created callback.
  d3dapp.DeviceCreatedCallback = created;
  d3dapp.DeviceCreatedContext = createdContext;
  d3dapp.DeviceDestroyedCallback = destroyed;
  d3dapp.DeviceDestroyedContext = destroyedContext;

  int driver = gD3DAppRequested.driver;
  // An unlisted requested mode becomes D3DAPP_YOUDECIDE.
  int mode = findMode(gD3DAppRequested.width, gD3DAppRequested.height, gD3DAppRequested.bpp);
  if (!D3DAppVerifyDriverAndMode(driver, mode)) return fail();
  d3dappi.CurrDriver = driver;
  if (!buildForMode(driver, mode)) {
    // What the device-created callback made goes before the device does.
    if (d3dappd.bViewMade) callDeviceDestroyed();
    return fail();
  }
  d3dappd.bCreated = true;
  // The window was activated before the framework listened for it.
  d3dappi.bAppActive = activeWindow() == hwnd;
  // Points the caller at the live d3dappi, which later switches change.
  if (info) *info = &d3dappi;
  return true;
}

// --- Direct3D object, drivers, texture formats ----------------------------------------

bool D3DAppCreateD3DObject() {
  d3dapp.LastError = d3dCreate(d3dappi.lpDD, d3dappd.lpD3D);
  if (ddFailed(d3dapp.LastError)) {
    d3dappd.lpD3D = Direct3D::none;
    D3DAppSetError("Creation of IDirect3D failed.\n%s", lastText());
    return false;
  }
  return true;
}

bool D3DAppListDrivers() {
  d3dappi.NumDrivers = 0;
  bool first = true;
  d3dapp.LastError =
      d3dEnumDevices(d3dappd.lpD3D, [&first](const DdGuid& guid, std::string_view description,
                                             std::string_view name, const D3dDeviceDesc& hardware,
                                             const D3dDeviceDesc& software) {
        // The first device the enumeration reports is never offered.
        if (first) {
          first = false;
          return true;
        }
        // A hardware description with a non-zero colour model marks a hardware driver; its
        // description is then used, otherwise the software one.
        const bool isHardware = hardware.colorModel != 0;
        if (isHardware && d3dappi.bOnlyEmulation) return true;
        const D3dDeviceDesc& desc = isHardware ? hardware : software;
        D3DAppD3DDriver& d = d3dappi.Driver[d3dappi.NumDrivers++];
        d = D3DAppD3DDriver{};
        d.Name = std::string(name);
        d.About = std::string(description);
        d.Guid = guid;
        d.Desc = {desc.colorModel, desc.renderBitDepths, desc.zBufferBitDepths, desc.textureCaps};
        d.bIsHardware = isHardware;
        d.bDoesTextures = (desc.textureCaps & D3DPTEXTURECAPS_PERSPECTIVE) != 0;
        d.bDoesZBuffer = desc.zBufferBitDepths != 0;
        // Only a primary DirectDraw driver that renders at the desktop's depth can draw in a
        // window.
        d.bCanDoWindow = d3dappi.bIsPrimary &&
                         (desc.renderBitDepths &
                          uint32_t(std::max(D3DAppDepthToFlag(d3dapp.WindowsDisplay.bpp), 0))) != 0;
        // Returning false once the table is full ends the enumeration, so no more than
        // D3DAPP_MAXD3DDRIVERS entries are written.
        return d3dappi.NumDrivers < D3DAPP_MAXD3DDRIVERS;
      });
  if (ddFailed(d3dapp.LastError)) {
    d3dappi.NumDrivers = 0;
    D3DAppSetError("Enumeration of drivers failed.\n%s", lastText());
    return false;
  }
  // Reset to 0 even when no driver was listed.
  d3dappi.CurrDriver = 0;
  return true;
}

bool D3DAppListTextureFormats() {
  d3dappd.NumTextureFormats = 0;
  int chosen = -1;
  d3dapp.LastError =
      deviceEnumTextureFormats(d3dappd.lpD3DDevice, [&chosen](const DdSurfaceDesc& format) {
        const DdPixelFormat& pf = format.pixelFormat;
        D3DAppTextureFormat f;
        f.ddsd = format;
        // 8-bit indexing is tested before 4-bit, so a format with both flags counts as 8-bit.
        if (pf.flags & DDPF_PALETTEINDEXED8) {
          f.bPalettized = true;
          f.IndexBPP = 8;
        } else if (pf.flags & DDPF_PALETTEINDEXED4) {
          f.bPalettized = true;
          f.IndexBPP = 4;
        } else if (pf.flags & DDPF_ALPHAPIXELS) {
          // Formats with alpha are not listed.
          return true;
        } else {
          // Bit counts of the masks: masks 0xF800, 0x07E0 and 0x001F give 5, 6 and 5 bits.
          f.RedBPP = std::popcount(pf.redMask);
          f.GreenBPP = std::popcount(pf.greenMask);
          f.BlueBPP = std::popcount(pf.blueMask);
        }
        const int index = d3dappd.NumTextureFormats++;
        d3dappd.TextureFormat[index] = f;
        // The first format, unless a palettized one comes later: the last
        // palettized one wins.
        if (chosen < 0 || f.bPalettized) chosen = index;
        return d3dappd.NumTextureFormats < D3DAPP_MAXTEXTUREFORMATS;
      });
  if (ddFailed(d3dapp.LastError)) {
    d3dappd.NumTextureFormats = 0;
    d3dappd.CurrTextureFormat = -1;
    D3DAppSetError("Enumeration of texture formats failed.\n%s", lastText());
    return false;
  }
  // With no format listed, chosen stays -1 and ThisTextureFormat is empty.
  d3dappd.CurrTextureFormat = chosen;
  d3dappd.ThisTextureFormat = chosen >= 0 ? d3dappd.TextureFormat[chosen] : D3DAppTextureFormat{};
  return true;
}

bool D3DAppCreateDevice(int driver) {
  if (!driverValid(driver)) {
    D3DAppSetError("Create D3D device failed.\n%s", D3DAppErrorText(DDERR_INVALIDPARAMS));
    return false;
  }
  const D3DAppD3DDriver& d = d3dappi.Driver[driver];
  // bBackBufferInVideo is set when the buffers are made; a hardware driver is refused without it.
  if (d.bIsHardware && !d3dappi.bBackBufferInVideo) {
    D3DAppSetError(
        "Could not fit the rendering surfaces in video memory for this hardware device.\n");
    return false;
  }
  releaseDevice();
  d3dapp.LastError =
      d3dCreateDevice(d3dappd.lpD3D, d.Guid, d3dappi.lpBackBuffer, d3dappd.lpD3DDevice);
  if (ddFailed(d3dapp.LastError)) {
    d3dappd.lpD3DDevice = D3dDevice::none;
    D3DAppSetError("Create D3D device failed.\n%s", lastText());
    return false;
  }
  d3dappi.CurrDriver = driver;
  d3dappd.NumTextureFormats = 0;
  d3dappd.CurrTextureFormat = -1;
  // Texture formats are listed only for drivers that do perspective-correct textures; otherwise
  // CurrTextureFormat stays -1.
  if (d.bDoesTextures && !D3DAppListTextureFormats()) return false;
  return true;
}

bool D3DAppSetRenderState() {
  // Before the created callback has made a viewport there is nothing to set, and that counts as
  // success.
  if (d3dappd.lpD3DViewport == D3dViewport::none) return true;
  const D3dDevice dev = d3dappd.lpD3DDevice;
  const D3DAppRenderState& r = d3dapp.rstate;
  d3dapp.LastError = deviceBeginScene(dev);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("BeginScene failed in SetRenderState.\n%s", lastText());
    return false;
  }
  d3dapp.LastError = deviceSetCurrentViewport(dev, d3dappd.lpD3DViewport);
  if (ddFailed(d3dapp.LastError)) {
    // Closes the scene opened above before failing.
    deviceEndScene(dev);
    D3DAppSetError("SetViewport failed in SetRenderState.\n%s", lastText());
    return false;
  }
  // Depth testing needs a Z-buffer, while depth writing follows bZBufferOn alone.
  const bool zOn = r.bZBufferOn && d3dappi.lpZBuffer != DdSurface::none;
  const std::pair<D3dRenderState, uint32_t> states[] = {
      {D3DRENDERSTATE_SHADEMODE, uint32_t(r.ShadeMode)},
      {D3DRENDERSTATE_TEXTUREPERSPECTIVE, uint32_t(r.bPerspCorrect)},
      {D3DRENDERSTATE_ZENABLE, zOn ? 1u : 0u},
      {D3DRENDERSTATE_ZWRITEENABLE, uint32_t(r.bZBufferOn)},
      {D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL},
      {D3DRENDERSTATE_TEXTUREMAG, uint32_t(r.TextureFilter)},
      {D3DRENDERSTATE_TEXTUREMIN, uint32_t(r.TextureFilter)},
      {D3DRENDERSTATE_TEXTUREMAPBLEND, uint32_t(r.TextureBlend)},
      {D3DRENDERSTATE_FILLMODE, uint32_t(r.FillMode)},
      {D3DRENDERSTATE_DITHERENABLE, uint32_t(r.bDithering)},
      {D3DRENDERSTATE_SPECULARENABLE, uint32_t(r.bSpecular)},
      {D3DRENDERSTATE_ANTIALIAS, uint32_t(r.bAntialiasing)},
      {D3DRENDERSTATE_FOGENABLE, uint32_t(r.bFogEnabled)},
      {D3DRENDERSTATE_FOGCOLOR, r.FogColor},
  };
  for (const auto& [state, value] : states) deviceSetRenderState(dev, state, value);
  // The fog mode is forced to D3DFOG_NONE when fog is off.
  deviceSetLightState(dev, D3DLIGHTSTATE_FOGMODE,
                      r.bFogEnabled ? uint32_t(r.FogMode) : D3DFOG_NONE);
  deviceSetLightState(dev, D3DLIGHTSTATE_FOGSTART, d3dFloat(r.FogStart));
  deviceSetLightState(dev, D3DLIGHTSTATE_FOGEND, d3dFloat(r.FogEnd));
  d3dapp.LastError = deviceEndScene(dev);
  if (ddFailed(d3dapp.LastError)) {
    D3DAppSetError("EndScene failed in SetRenderState.\n%s", lastText());
    return false;
  }
  return true;
}

bool D3DAppSetTexturesOff(bool off) {
  // Does nothing when the state is already the one asked for.
  if (d3dappd.bTexturesDisabled == off) return true;
  d3dappd.bTexturesDisabled = off;
  // Off draws untextured; on gives the kept device handles back.
  for (int i = 0; i < d3dappd.NumTextures && i < D3DAPP_MAXTEXTURES; ++i)
    d3dappd.OfferedTextureHandle[i] = off ? 0 : d3dappd.TextureHandle[i];
  return true;
}

bool D3DAppReadRenderState(D3DAppRenderState* out) {
  // A null out pointer is accepted.
  if (out) *out = d3dapp.rstate;
  return true;
}

bool D3DAppChangeRenderState(const D3DAppRenderState& state) {
  // The new state is stored even when applying it fails; it is applied only once a viewport
  // exists.
  d3dapp.rstate = state;
  return D3DAppSetRenderState();
}

int D3DAppCurrentTextureFormat() {
  return d3dappd.CurrTextureFormat;
}

// --- Switching -------------------------------------------------------------------------

bool D3DAppEnterFullscreen(int mode) {
  d3dappi.bRenderingIsOK = false;
  int driver = d3dappi.CurrDriver;
  // Verification may turn the mode into D3DAPP_USEWINDOW, which goes to windowed mode at the
  // default size.
  if (!D3DAppVerifyDriverAndMode(driver, mode)) return false;
  if (mode == D3DAPP_USEWINDOW) return D3DAppWindow(D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE);
  tearDownForRebuild();
  d3dappi.CurrDriver = driver;
  if (!buildForMode(driver, mode)) {
    // On failure the view is torn down and the desktop mode comes back, while DirectDraw and
    // Direct3D stay; bRenderingIsOK stays false.
    tearDownForRebuild();
    leaveFullscreen();
    return false;
  }
  return true;
}

bool D3DAppWindow(int width, int height) {
  // Only a primary DirectDraw driver can draw in a window.
  if (!d3dappi.bIsPrimary) {
    D3DAppSetError(
        "It is not possible to create a D3D window with a hardware DirectDraw device.  Check "
        "the bIsPrimary flag before calling D3DAppWindow.");
    return false;
  }
  d3dappi.bRenderingIsOK = false;
  const bool wasFullscreen = d3dappi.bFullscreen;
  if (width == D3DAPP_YOUDECIDE)
    width = wasFullscreen && d3dappd.bWindowSaved ? d3dappd.szWindowSaved.cx : 320;
  if (height == D3DAPP_YOUDECIDE)
    height = wasFullscreen && d3dappd.bWindowSaved ? d3dappd.szWindowSaved.cy : 320;
  tearDownForRebuild();
  leaveFullscreen();
  int driver = d3dappi.CurrDriver;
  int mode = D3DAPP_USEWINDOW;
  auto fail = [] {
    tearDownForRebuild();
    return false;
  };
  if (!D3DAppVerifyDriverAndMode(driver, mode)) return fail();
  // Verification may choose a full-screen mode instead, and that path takes over.
  if (mode != D3DAPP_USEWINDOW) return D3DAppEnterFullscreen(mode);
  d3dappi.CurrDriver = driver;
  if (!D3DAppSetCoopLevel(d3dappi.hwnd, false)) return fail();
  // The result is not checked; the client size is read again in buildForMode.
  D3DAppSizeWindow(width, height, true);
  if (!buildForMode(driver, D3DAPP_USEWINDOW)) return fail();
  return true;
}

bool D3DAppSelectDriver(int driver, uint32_t) {
  // A full-screen app keeps its current mode, and a windowed one stays in the window.
  int mode = d3dappi.bFullscreen ? d3dappi.CurrMode : D3DAPP_USEWINDOW;
  d3dappi.bRenderingIsOK = false;
  if (!D3DAppVerifyDriverAndMode(driver, mode)) return false;
  if (mode != D3DAPP_USEWINDOW) {
    // Set before the call, because D3DAppEnterFullscreen reads CurrDriver.
    d3dappi.CurrDriver = driver;
    return D3DAppEnterFullscreen(mode);
  }
  tearDownForRebuild();
  d3dappi.CurrDriver = driver;
  if (!buildForMode(driver, D3DAPP_USEWINDOW)) {
    tearDownForRebuild();
    return false;
  }
  return true;
}

bool D3DAppSelectTextureFormat(int format) {
  // Only an index from the current device's list is accepted.
  if (format < 0 || format >= d3dappd.NumTextureFormats) {
    D3DAppSetError("There is no texture format %d.\n", format);
    return false;
  }
  d3dappi.bRenderingIsOK = false;
  D3DAppReleaseAllTextures();
  d3dappd.CurrTextureFormat = format;
  d3dappd.ThisTextureFormat = d3dappd.TextureFormat[format];
  // Textures are reloaded in the new format; rendering is marked OK again only after that
  // succeeds.
  if (!D3DAppLoadAllTextures()) return false;
  d3dappi.bRenderingIsOK = true;
  return true;
}

// --- Release ----------------------------------------------------------------------------

bool D3DAppReleaseAll() {
  const bool had = d3dappi.lpDD != DirectDraw::none || d3dappd.lpD3D != Direct3D::none;
  d3dappi.bRenderingIsOK = false;
  // With nothing made, only the rendering flag is cleared.
  if (!had) return true;
  D3DAppReleaseAllTextures();
  // Also in the middle of a create, when the device-created callback quits.
  if (d3dappd.bCreated || d3dappd.bViewMade) callDeviceDestroyed();
  releaseEverything();
  // Cleared so a later D3DAppCreate starts with the window it is given.
  d3dappi.hwnd = nullptr;
  return true;
}

// --- The client's device callbacks ---------------------------------------------------------

bool D3DAppDeviceCreated(int width, int height, void*) {
  // A device-created callback for the client: it makes the viewport at the buffer size, and on
  // failure shows the error and quits.
  if (!createViewport(width, height)) {
    D3DAppShowLastError();
    D3DAppQuit();
    return false;
  }
  // No menu bar: the texture formats get no menu items.
  StatsInitBuffers();
  return D3DAppInitView();
}

bool D3DAppDeviceDestroyed(void*) {
  // The destroyed counterpart: stats buffers, then the scene's textures through the optional hook,
  // then the viewport.
  StatsReleaseBuffers();
  if (const auto release = D3DAppGetSceneHooks().releaseTextures) release();
  releaseViewport();
  return true;
}
