/*
 * Sits between the application and the graphics library. It builds a list of display modes from
 * the registered drivers and the option words, and opens full-screen or windowed displays on a
 * single main window. The display DC, an optional back buffer and the DC that drawing goes to are
 * kept in the shared gState. Presenting copies changed regions from the back buffer to the
 * display, stretching when needed, and flips pages. Library events are dispatched to per-kind
 * callbacks, and window messages are handled here before the application's hook sees them. The
 * application calls GF_setDriverOptions and GF_init, then GF_findModeEntry and GF_setMode.
 */
#include "frontend/ui/game_framework.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/gl_binding.h"
#include "frontend/gfx/region.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/gdi/gdi.h"
#include "platform/os/message_box.h"
#include "platform/os/system.h"

namespace {

// All framework state, shared with callers through GF_state and the pointer GF_init returns.
GFState gState;
// One event callback per kind; a null entry drops that kind of event.
GFEventCallback gCallbacks[GF_CB_COUNT] = {};
GFActivateCallback gActivate = nullptr;
ZVGSuspendAppCallback gSuspend = nullptr;
GFWindowHook gHook = nullptr;
// Runs in registerDrivers after the built-in drivers have been registered.
void (*gRegistrationHook)() = nullptr;

constexpr const char* kClassName = "GameFrameworkWindow";
// Posted as the WM_COMMAND wParam, with lParam 1 or 2, by the window procedure below.
constexpr uintptr_t kFrameworkCommand = 32767;

// Word 10 of the options is the mask that the GF_ALLOW, GF_REQUIRE and GF_WINDOWED_ENTRIES bits
// are tested against.
int32_t mask() {
  return gState.options.words[10];
}

bool offered(int32_t m) {
  // A mode counts as offered when it lies within the library's table and a driver serves it.
  return m >= 0 && m < ZVG_NUM_MODES && ZVG_modeTable()[m].driver != ZVG_NO_DRIVER;
}

bool resolutionOf(int32_t m, int32_t& x, int32_t& y, int32_t& bits) {
  return ZVG_modeResolution(m, &x, &y, &bits);
}

// An offered mode of the library at (x, y), any depth when bits is -1.
bool offeredAt(int32_t x, int32_t y, int32_t bits, uint32_t needFlags = 0) {
  for (int32_t m = 0; m < ZVG_MODE_RESTORE_DESKTOP; m++) {
    int32_t mx, my, mb;
    if (!offered(m) || !resolutionOf(m, mx, my, mb)) continue;
    // Every bit of needFlags must be set in the mode's flags, so 0 matches any mode.
    if (mx == x && my == y && (bits < 0 || mb == bits) &&
        (ZVG_modeFlags(m) & needFlags) == needFlags) {
      return true;
    }
  }
  return false;
}

// The offered mode of (x, y, bits) without flag 0x800, or -1.
int32_t biggerMode(int32_t x, int32_t y, int32_t bits) {
  // Only target sizes up to 800x600 are searched, over modes 11..85; the first match is returned.
  if (x > 800 || y > 600) return -1;
  for (int32_t m = 11; m <= 85; m++) {
    int32_t mx, my, mb;
    if (!offered(m) || !resolutionOf(m, mx, my, mb)) continue;
    if (mx == x && my == y && mb == bits && !(ZVG_modeFlags(m) & 0x800)) return m;
  }
  return -1;
}

int32_t zoomFor(int32_t x, int32_t y) {
  // Small sizes are zoomed in a window: below 512x384, or 320 wide with 400 or 480 lines. So
  // 320x200 and 320x400 give zoom 2, and 640x480 gives 0.
  if ((x < 512 && y < 384) || (x == 320 && (y == 400 || y == 480))) return 2;
  return 0;
}

void addEntry(int32_t mode, int32_t x, int32_t y, int32_t bits, int32_t stretch, bool windowed,
              uint32_t windowFlags) {
  // Entries beyond GF_MAX_MODES are dropped silently. Windowed entries get mode -1, one page and
  // the given flags; full-screen entries take pages, flags and driver name from the library mode.
  if (gState.modeCount >= GF_MAX_MODES) return;
  GFModeEntry& e = gState.modeList[gState.modeCount++];
  e = {};
  e.mode = windowed ? -1 : mode;
  e.xRes = x;
  e.yRes = y;
  e.bits = bits;
  e.pages = windowed ? 1 : ZVG_modePages(mode);
  e.flags = windowed ? windowFlags : ZVG_modeFlags(mode);
  const char* name = windowed ? "windowed" : ZVG_modeDriverName(mode);
  // The entry was zeroed and at most size - 1 bytes are copied, so the name stays terminated.
  if (name) std::strncpy(e.name, name, sizeof e.name - 1);
  e.stretch = stretch;
  e.zoom = zoomFor(x, y);
  // Only full-screen entries count toward fullScreenCount, which decides whether buildPass
  // retries.
  if (!windowed) gState.fullScreenCount++;
}

bool hasEntryAt(int32_t x, int32_t y, uint32_t needFlags) {
  for (int32_t i = 0; i < gState.modeCount; i++) {
    const GFModeEntry& e = gState.modeList[i];
    if (e.xRes == x && e.yRes == y && (e.flags & needFlags) == needFlags) return true;
  }
  return false;
}

void registerDrivers() {
  // Registers drivers once per option set; GF_setDriverOptions and GF_shutdown clear
  // driversRegistered to force it again. Words 0..7 go to the hardware drivers, and word 8 turns
  // on the OpenGL ones.
  if (gState.driversRegistered) return;
  const int32_t* w = gState.options.words;
  ZVG_unregisterAllDrivers();
  ZVG_registerHardwareDrivers(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  if (w[8]) ZVG_registerOpenGLDrivers();
  ZVG_registerPackedDrivers();
  if (gRegistrationHook) gRegistrationHook();
  int32_t driver = -1, mode = -1;
  ZVG_detectGraph(&driver, &mode);
  gState.driversRegistered = true;
}

void buildPass(bool retry) {
  // Rebuilds the list from scratch. For each library mode 11..85 of an allowed depth, it adds the
  // mode itself when offered; mode 6 in place of mode 11 when 6 is 320x200x8; or an offered mode
  // twice as tall (stretch 1) or twice as large (stretch 2).
  gState.modeCount = 0;
  gState.fullScreenCount = 0;
  registerDrivers();
  // firstBits is the depth of the library's first available mode, or -1 when there is none;
  // windowed entries are added only at that depth.
  int32_t firstBits = -1;
  const uint8_t* avail = ZVG_availableModes();
  if (avail && avail[0] != ZVG_NO_DRIVER) {
    int32_t fx, fy;
    resolutionOf(avail[0], fx, fy, firstBits);
  }
  const int32_t mk = mask();
  for (int32_t m = 11; m <= 85; m++) {
    int32_t x, y, bits;
    if (!resolutionOf(m, x, y, bits) || bits < 8) continue;
    const bool allowed = (bits == 8 && (mk & GF_ALLOW_8)) ||
                         ((bits == 15 || bits == 16) && (mk & GF_ALLOW_15_16)) ||
                         (bits == 24 && (mk & GF_ALLOW_24)) || (bits == 32 && (mk & GF_ALLOW_32));
    if (!allowed) continue;
    const uint32_t flags = ZVG_modeFlags(m);
    // With GF_REQUIRE_400, modes lacking flag 0x400 are skipped entirely, windowed entries
    // included.
    if ((mk & GF_REQUIRE_400) && !(flags & 0x400)) continue;
    bool added = false;
    // With GF_REQUIRE_800, only modes carrying flag 0x800 can give full-screen entries.
    if (!(mk & GF_REQUIRE_800) || (flags & 0x800)) {
      int32_t other;
      if (offered(m)) {
        addEntry(m, x, y, bits, 0, false, 0);
        added = true;
      } else if (m == 11 && offered(6) && [] {
                   int32_t vx, vy, vb;
                   return ZVG_modeResolution(6, &vx, &vy, &vb) && vx == 320 && vy == 200 && vb == 8;
                 }()) {
        addEntry(6, x, y, bits, 0, false, 0);
        added = true;
      } else if ((other = biggerMode(x, 2 * y, bits)) >= 0) {
        addEntry(other, x, y, bits, 1, false, 0);
        added = true;
      } else if ((other = biggerMode(2 * x, 2 * y, bits)) >= 0) {
        addEntry(other, x, y, bits, 2, false, 0);
        added = true;
      }
    }
    // A windowed entry is considered only for a size that got no full-screen entry, and only when
    // the mask asks for windowed entries.
    if (added || !(mk & GF_WINDOWED_ENTRIES)) continue;
    // The size must be strictly smaller than the screen in both directions.
    const bool fits = x < gState.screenWidth && y < gState.screenHeight;
    const bool noBigger = biggerMode(x, 2 * y, bits) < 0 && biggerMode(2 * x, 2 * y, bits) < 0;
    if (!(mk & GF_REQUIRE_800)) {
      // The size must not be listed yet, not offered by the library at any depth, and not
      // reachable by a stretched mode.
      if ((firstBits == -1 || firstBits == bits) && !hasEntryAt(x, y, 0) && !offeredAt(x, y, -1) &&
          noBigger && fits) {
        addEntry(-1, x, y, gState.desktopBits, 0, true, 0);
      }
    } else if (ZVG_detectOpenGL() && !hasEntryAt(x, y, 0x800) && !offeredAt(x, y, -1, 0x800) &&
               fits) {
      // An OpenGL window of this size, drawn in the desktop's depth, where no
      // OpenGL mode of the library already offers it.
      addEntry(-1, x, y, gState.desktopBits, 0, true, 0x800);
    }
  }
  // The retry flag limits the recursion to one extra pass, with the low four mask bits set and
  // GF_WINDOWED_ENTRIES kept; the mask is restored afterwards.
  if (gState.fullScreenCount == 0 && !retry) {
    const int32_t saved = gState.options.words[10];
    gState.options.words[10] = (saved & GF_WINDOWED_ENTRIES) | 0xF;
    buildPass(true);
    gState.options.words[10] = saved;
  }
}

void destroyDCs() {
  // The current DC is unselected first, so none stays current once destroyed. drawDC is always
  // backDC or displayDC, so it is only nulled.
  ZVG_makeCurrentDC(nullptr);
  if (gState.backDC) ZVG_destroyDC(gState.backDC);
  if (gState.displayDC) ZVG_destroyDC(gState.displayDC);
  gState.backDC = gState.displayDC = gState.drawDC = nullptr;
}

const ZVGPixelFormat* formatFor(int32_t bits, const ZVGDC* display) {
  // Pixel format for the back buffer: 15 bits has a fixed format, and 24 uses the display's own
  // format when the display is 24-bit, else a BGR layout. 8 bits gets none, and other depths take
  // the display's format.
  switch (bits) {
    case 15:
      return &ZVG_pf15;
    case 24:
      return display && display->bitsPerPixel == 24 ? &display->pf : &ZVG_pf24BGR;
    case 8:
      return nullptr;
    default:
      return display ? &display->pf : nullptr;
  }
}

void centerWindow(platform::Window w) {
  const platform::Rect r = platform::windowRect(w);
  // Centres on the screen, clamped to the top-left corner when the window is larger. The position
  // is remembered for later windowed modes.
  int32_t x = (gState.screenWidth - r.width()) / 2;
  int32_t y = (gState.screenHeight - r.height()) / 2;
  x = std::max(0, x);
  y = std::max(0, y);
  platform::moveWindow(w, x, y, r.width(), r.height());
  gState.windowX = x;
  gState.windowY = y;
}

struct SwapContext {
  ZVGDC* display;
  ZVGDC* back;
  int32_t stretch;
};

void swapRect(void* context, const ZVGRect* r) {
  const auto* c = static_cast<const SwapContext*>(context);
  // Skips empty rectangles. With stretch 1, the rectangle (0,10,320,20) lands on (0,20,320,40);
  // with stretch 2, both axes are doubled.
  if (r->left >= r->right || r->top >= r->bottom) return;
  if (c->stretch == 0) {
    ZVG_bitBlt(c->display, c->back, r->left, r->top, r->right, r->bottom, r->left, r->top, 0);
  } else if (c->stretch == 1) {
    ZVG_stretchBlt(c->display, c->back, r->left, r->top, r->right, r->bottom, r->left, 2 * r->top,
                   r->right, 2 * r->bottom);
  } else {
    ZVG_stretchBlt(c->display, c->back, r->left, r->top, r->right, r->bottom, 2 * r->left,
                   2 * r->top, 2 * r->right, 2 * r->bottom);
  }
}

}  // namespace

GFState& GF_state() {
  return gState;
}

void GF_setDriverOptions(const GFOptions& options) {
  // Equal options change nothing; new ones force driver registration again and rebuild the list.
  if (options == gState.options) return;
  gState.options = options;
  gState.driversRegistered = false;
  GF_buildModeList();
}

void GF_resetState() {
  gState.initialised = false;
  gState.drawDC = gState.displayDC = gState.backDC = nullptr;
  gState.mainWindow = nullptr;
  gState.window = nullptr;
  // A position of -1 means none is remembered, so the next windowed mode centres its window.
  gState.windowX = gState.windowY = -1;
  gState.leave = false;
  gState.active = true;
  gState.minimised = false;
  gState.appActive = true;
  gState.switching = false;
}

GFState* GF_init(const char* title) {
  GF_resetState();
  // The platform is always a 32-bit Windows of our own making.
  gState.oldWindows = false;
  ZVG_installWindowsLayer();
  gState.screenWidth = platform::screenWidth();
  gState.screenHeight = platform::screenHeight();
  platform::Dc screen = platform::getDc(nullptr);
  // The desktop depth is the depth every windowed entry gets.
  gState.desktopBits = platform::getDeviceCaps(screen, platform::BITSPIXEL);
  platform::releaseDc(nullptr, screen);
  ZVG_setAppInstance(reinterpret_cast<ZVGHandle>(&gState));
  std::memset(gState.title, 0, sizeof gState.title);
  if (title) std::strncpy(gState.title, title, sizeof gState.title - 1);
  GF_buildModeList();
  return &gState;
}

void GF_buildModeList() {
  buildPass(false);
}

bool GF_findModeEntry(GFModeEntry* out, int32_t x, int32_t y, int32_t bits) {
  // Returns the first match in list order. bits -1 accepts any depth, and out may be null to only
  // test for a match.
  for (int32_t i = 0; i < gState.modeCount; i++) {
    const GFModeEntry& e = gState.modeList[i];
    if (e.xRes == x && e.yRes == y && (bits == -1 || e.bits == bits)) {
      if (out) *out = e;
      return true;
    }
  }
  return false;
}

bool GF_setMode(const GFModeEntry& entry, bool windowed, int32_t pages, int32_t waitFlag) {
  // The request is recorded first. Full screen fails for windowed-only entries (mode -1).
  gState.currentMode = entry;
  gState.pages = pages;
  gState.waitFlag = waitFlag;
  if (!windowed) {
    if (entry.mode == -1) return false;
    return GF_setFullscreenMode(entry.mode, pages, entry.stretch, waitFlag);
  }
  int32_t w = entry.xRes, h = entry.yRes;
  // Windowed 320-wide sizes open with 240 lines and 640-wide sizes with 480, so 320x200 opens as
  // 320x240 with the entry's zoom.
  if (w == 320 && (h == 200 || h == 400 || h == 480)) {
    h = 240;
  } else if (w == 640) {
    h = 480;
  }
  return GF_setWindowedMode(w, h, entry.zoom);
}

bool GF_createMainWindow() {
  // Existing DCs are destroyed first. The class is registered once, and the library and main
  // window are created only on the first call after a reset; the frame's extra size is outer minus
  // client rectangle. Every call registers the window as the library's full-screen window.
  destroyDCs();
  if (!gState.classRegistered) {
    if (!platform::registerWindowClass(kClassName, platform::CS_DBLCLKS, GF_windowProc)) {
      ZVG_fatalError("Unable to register Window Class!");
    }
    gState.classRegistered = true;
  }
  if (!gState.initialised) {
    GF_buildModeList();
    int32_t driver = -1, mode = -1;
    if (!ZVG_init(&driver, &mode, ".")) return false;
    const uint32_t style = 0x04000000u | 0x02000000u | platform::WS_CAPTION | platform::WS_SYSMENU |
                           platform::WS_MINIMIZEBOX;
    gState.mainWindow = platform::createWindow(0, kClassName, gState.title, style, 0, 0, 320, 200);
    if (!gState.mainWindow) return false;
    const platform::Rect outer = platform::windowRect(gState.mainWindow);
    const platform::Rect inner = platform::clientRect(gState.mainWindow);
    gState.frameExtraWidth = outer.width() - inner.width();
    gState.frameExtraHeight = outer.height() - inner.height();
    gState.initialised = true;
  }
  ZVG_registerFullScreenWindow(reinterpret_cast<ZVGHandle>(gState.mainWindow));
  return true;
}

bool GF_setFullscreenMode(int32_t mode, int32_t pages, int32_t stretch, int32_t forceBack) {
  gState.switching = true;
  gState.fullScreen = true;
  // The window's place is saved before switching, so a later windowed mode returns there; this is
  // skipped while no position is remembered.
  if (gState.mainWindow && gState.windowX != -1) {
    const platform::Rect r = platform::windowRect(gState.mainWindow);
    gState.windowX = r.left;
    gState.windowY = r.top;
  }
  // Every failure clears switching, so WM_DISPLAYCHANGE is handled again.
  auto fail = [] {
    gState.switching = false;
    return false;
  };
  if (!GF_createMainWindow()) return fail();
  // The page count is capped at what the mode has.
  pages = std::min(pages, ZVG_modePages(mode));
  if (!ZVG_setMode(mode)) return fail();
  ZVGDC* dc = ZVG_createDisplayDC(pages);
  if (!dc) return fail();
  ZVG_makeCurrentDC(dc);
  gState.backWidth = ZVG_getMaxX(dc) + 1;
  gState.backHeight = ZVG_getMaxY(dc) + 1;
  // The logical back size is halved on each doubled axis: a 640x400 mode with stretch 2 gives a
  // 320x200 back buffer. Any other stretch code fails and destroys the DC.
  if (stretch == 1) {
    gState.backHeight /= 2;
  } else if (stretch == 2) {
    gState.backWidth /= 2;
    gState.backHeight /= 2;
  } else if (stretch != 0) {
    ZVG_destroyDC(dc);
    return fail();
  }
  gState.stretchCode = stretch;
  ZVG_setSuspendAppCallback(GF_onSuspend);
  // A back buffer is forced whenever stretching, since only the copy from a back buffer stretches.
  if (!GF_createDisplayDCs(dc, stretch != 0 || forceBack)) return fail();
  gState.switching = false;
  return true;
}

bool GF_setWindowedMode(int32_t width, int32_t height, int32_t zoom) {
  gState.switching = true;
  auto fail = [] {
    gState.switching = false;
    return false;
  };
  // A size that is not smaller than the screen becomes the largest client area that fits the
  // screen along with the frame.
  if (width >= gState.screenWidth || height >= gState.screenHeight) {
    width = gState.screenWidth - gState.frameExtraWidth;
    height = gState.screenHeight - gState.frameExtraHeight;
  }
  gState.backWidth = width;
  gState.backHeight = height;
  if (zoom < 0 || zoom > 2) return fail();
  int32_t cw = width, ch = height;
  if (zoom >= 1) ch *= 2;
  if (zoom == 2) cw *= 2;
  // When the zoomed window would not fit, zoom is dropped; for example, 320x240 at zoom 2 needs
  // 640x480 plus the frame.
  if (cw + gState.frameExtraWidth > gState.screenWidth ||
      ch + gState.frameExtraHeight > gState.screenHeight) {
    zoom = 0;
    cw = width;
    ch = height;
  }
  gState.clientWidth = cw;
  gState.clientHeight = ch;
  gState.stretchCode = zoom;
  gState.fullScreen = false;
  if (!GF_createMainWindow()) return fail();
  // The desktop mode is restored before the window is sized and shown.
  ZVG_setMode(ZVG_MODE_RESTORE_DESKTOP);
  platform::Window w = gState.mainWindow;
  const int32_t ow = cw + gState.frameExtraWidth, oh = ch + gState.frameExtraHeight;
  // With no remembered position, the window is first sized at the origin and then centred.
  if (gState.windowX == -1) {
    platform::moveWindow(w, 0, 0, ow, oh);
    centerWindow(w);
  } else {
    platform::moveWindow(w, gState.windowX, gState.windowY, ow, oh);
  }
  platform::showWindow(w, platform::SW_SHOW);
  platform::setActiveWindow(w);
  platform::setForegroundWindow(w);
  ZVGDC* dc = ZVG_createWindowedDC(reinterpret_cast<ZVGHandle>(w));
  if (!dc) return fail();
  // A windowed display always gets a back buffer.
  if (!GF_createDisplayDCs(dc, true)) return fail();
  ZVG_activatePalette(dc, true);
  gState.switching = false;
  return true;
}

int32_t GF_backBufferBits(int32_t displayBits, int32_t mk, bool windowed, bool oldWindows) {
  // Walks the display depth down until the mask allows it. For example, 32 bits with only
  // GF_ALLOW_15_16 set goes to 24 and then 15; with GF_ALLOW_15_16 also missing, any high depth
  // becomes 8.
  if (oldWindows && windowed) return 8;
  int32_t b = displayBits;
  if (b == 24 && !(mk & GF_ALLOW_24)) b = 15;
  if (b == 32) {
    if (!(mk & GF_ALLOW_32)) b = 24;
    if (!(mk & GF_ALLOW_24)) b = 15;
  }
  if ((b == 15 || b == 16 || b == 24 || b == 32) && !(mk & GF_ALLOW_15_16)) b = 8;
  return b;
}

bool GF_createDisplayDCs(ZVGDC* dc, bool forceBack) {
  gState.displayDC = dc;
  // Draws straight to the display when it has a second page, double-buffers itself, and no back
  // buffer is forced. Otherwise a memory DC of the logical size is made, with 15 bits stored as 16
  // per pixel, and drawing goes there.
  if (!forceBack && ZVG_getMaxPage(dc) > 0 && ZVG_doubleBufferCaps(dc)) {
    gState.drawDC = dc;
    gState.backDC = nullptr;
  } else {
    const int32_t bits =
        GF_backBufferBits(ZVG_getBitsPerPixel(dc), mask(), !gState.fullScreen, gState.oldWindows);
    ZVGDC* back = ZVG_createMemoryDC(gState.backWidth, gState.backHeight, bits == 15 ? 16 : bits,
                                     formatFor(bits, dc));
    if (!back) return false;
    gState.backDC = gState.drawDC = back;
    ZVG_makeCurrentDC(back);
  }
  // A paged display starts with page 1 active and page 0 visible. The display is cleared once, and
  // the previously current DC is then restored.
  if (ZVG_getMaxPage(dc) > 0) {
    gState.activePage = 1;
    gState.visualPage = 0;
    ZVG_setActivePage(dc, 1);
    ZVG_setVisualPage(dc, 0, 0);
    ZVGDC* was = ZVG_makeCurrentDC(dc);
    ZVG_clearDevice();
    ZVG_makeCurrentDC(was);
  }
  return true;
}

void GF_swapBuffers(const ZVGRegion* region, int32_t waitFlag) {
  if (gState.backDC && gState.displayDC && region) {
    SwapContext c{gState.displayDC, gState.backDC, gState.stretchCode};
    // Every copy to the screen is a present of its own. A region cut into
    // many bands (a whole new screen) goes as its bounding box in one copy:
    // the back buffer holds the whole frame, so the extra area is unchanged.
    std::vector<ZVGRect> rects;
    ZVG_traverseRegionContext(region, &rects, [](void* out, const ZVGRect* r) {
      static_cast<std::vector<ZVGRect>*>(out)->push_back(*r);
    });
    // More than 8 rectangles are replaced by their single bounding box.
    if (rects.size() > 8) {
      ZVGRect box = rects.front();
      for (const ZVGRect& r : rects) {
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
      }
      rects.assign(1, box);
    }
    for (const ZVGRect& r : rects) swapRect(&c, &r);
  }
  // The page flip runs even when there is no back buffer or region.
  gState.waitFlag = waitFlag;
  GF_flipPages();
}

void GF_flipPages() {
  ZVGDC* dc = gState.displayDC;
  if (!dc || ZVG_getMaxPage(dc) < 1) return;
  // Shows the page just drawn and moves drawing to the next one, wrapping: with pages 0..1, active
  // page 1 becomes visible and 0 becomes active.
  gState.visualPage = gState.activePage;
  gState.activePage = (gState.activePage + 1) % (ZVG_getMaxPage(dc) + 1);
  ZVG_setActivePage(dc, gState.activePage);
  ZVG_setVisualPage(dc, gState.visualPage, gState.waitFlag);
}

void GF_setPalette(ZVGPaletteEntry* entries, int32_t count, int32_t first) {
  // The palette goes to both DCs, so the back buffer and the display agree.
  if (gState.displayDC) ZVG_setPalette(gState.displayDC, entries, count, first);
  if (gState.backDC) ZVG_setPalette(gState.backDC, entries, count, first);
}

void GF_realizePalette(int32_t count, int32_t first, int32_t waitFlag) {
  if (gState.displayDC) ZVG_realizePalette(gState.displayDC, count, first, waitFlag);
  if (gState.backDC) ZVG_realizePalette(gState.backDC, count, first, waitFlag);
}

void GF_pollEvents() {
  ZVGEvent e;
  // Drains every pending event. Unlisted kinds go to the GF_CB_OTHER slot, and a kind with no
  // callback is dropped.
  while (ZVG_getEvent(&e, ZVG_EVT_EVERYEVENT)) {
    GFCallbackKind kind;
    switch (e.what) {
      case ZVG_EVT_KEYDOWN:
        kind = GF_CB_KEYDOWN;
        break;
      case ZVG_EVT_KEYREPEAT:
        kind = GF_CB_KEYREPEAT;
        break;
      case ZVG_EVT_KEYUP:
        kind = GF_CB_KEYUP;
        break;
      case ZVG_EVT_MOUSEDOWN:
        kind = GF_CB_MOUSEDOWN;
        break;
      case ZVG_EVT_MOUSEUP:
        kind = GF_CB_MOUSEUP;
        break;
      case ZVG_EVT_MOUSEMOVE:
        kind = GF_CB_MOUSEMOVE;
        break;
      default:
        kind = GF_CB_OTHER;
        break;
    }
    if (gCallbacks[kind]) gCallbacks[kind](e);
  }
}

void GF_requestQuit() {
  // Only sets a flag; PumpLoop checks it after each pass.
  gState.leave = true;
}

bool GF_quitRequested() {
  return gState.leave;
}

void GF_clearQuit() {
  gState.leave = false;
}

void GF_shutdown() {
  // DCs are forgotten, not destroyed, before the library exits. Messages are pumped after the
  // window goes, and drivers will be registered again next time.
  gState.drawDC = gState.displayDC = gState.backDC = nullptr;
  ZVG_exit();
  if (gState.mainWindow && platform::isWindow(gState.mainWindow)) {
    platform::destroyWindow(gState.mainWindow);
  }
  ZVG_pumpMessages();
  gState.driversRegistered = false;
  GF_resetState();
}

void GF_setCallback(GFCallbackKind kind, GFEventCallback callback) {
  // Kinds outside the table are ignored.
  if (kind >= 0 && kind < GF_CB_COUNT) gCallbacks[kind] = callback;
}

void GF_setActivateCallback(GFActivateCallback callback) {
  gActivate = callback;
}

void GF_setSuspendCallback(ZVGSuspendAppCallback callback) {
  gSuspend = callback;
}

void GF_setWindowHook(GFWindowHook hook) {
  gHook = hook;
}

void GF_setDriverRegistrationHook(void (*hook)()) {
  gRegistrationHook = hook;
}

int32_t GF_onSuspend(ZVGDC* dc, int32_t code) {
  // Codes other than deactivate and reactivate return 1 without reaching the application. For
  // those two, appActive follows the code and the application's callback decides.
  if (code != ZVG_DEACTIVATE && code != ZVG_REACTIVATE) return 1;
  gState.appActive = code == ZVG_REACTIVATE;
  return gSuspend ? gSuspend(dc, code) : ZVG_NO_SUSPEND_BLOCK;
}

intptr_t GF_windowProc(platform::Window window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
  // Messages that break out of the switch go on to the application's hook or the default
  // procedure; those that return here skip both.
  switch (message) {
    case platform::WM_ACTIVATE: {
      // The high word of wParam gives the minimised state and the low word the activation.
      gState.minimised = (wParam >> 16) & 0xFFFF;
      const bool active = (wParam & 0xFFFF) != 0;
      gState.active = active;
      // Full screen, activation changes nothing beyond the two flags.
      if (gState.fullScreen) break;
      if (gState.displayDC) {
        platform::Dc screen = platform::getDc(nullptr);
        platform::setSystemPaletteUse(screen, platform::SYSPAL_STATIC);
        platform::releaseDc(nullptr, screen);
        ZVG_activatePalette(gState.displayDC, active);
      }
      if (gActivate) gActivate(active);
      break;
    }
    case platform::WM_DESTROY:
      // Destroying the window ends the pump only in windowed mode.
      if (!gState.fullScreen) GF_requestQuit();
      break;
    case platform::WM_PAINT:
      // Goes on to the application's hook, which repaints the whole screen;
      // the default procedure it ends in validates the window.
      break;
    case platform::WM_CLOSE: {
      // A quit from the system (a signal, the session ending) closes without
      // asking: nobody may be there to answer. One that comes while the box
      // is up ends the question the same way. A full-screen window can be
      // closed too (its window manager, a key): it asks the same question,
      // and the main loop ends instead of the window going.
      const bool quit =
          platform::systemQuitRequested() ||
          platform::messageBox("Are you sure you want to quit?", "Confirm Exit",
                               platform::MessageBoxButtons::YesNo,
                               platform::MessageBoxIcon::Question) == platform::kIdYes ||
          platform::systemQuitRequested();
      if (quit) {
        if (gState.fullScreen) {
          GF_requestQuit();
        } else {
          platform::destroyWindow(window);
        }
      }
      // Returns without the hook or default procedure, so the window goes only when the code above
      // decides so.
      return 1;
    }
    case platform::WM_DISPLAYCHANGE:
      // A desktop change while windowed, with a display and no switch under way, posts the
      // framework command with 2.
      if (!gState.switching && !gState.fullScreen && gState.displayDC) {
        platform::postMessage(window, platform::WM_COMMAND, kFrameworkCommand, 2);
      }
      break;
    case platform::WM_SYSKEYDOWN:
      // Return with that lParam bit set posts the framework command with 1. Every system key
      // message is swallowed.
      if ((lParam & 0x20000000) && wParam == uintptr_t(platform::VK_RETURN) && gState.displayDC) {
        platform::postMessage(window, platform::WM_COMMAND, kFrameworkCommand, 1);
      }
      return 0;
    case platform::WM_SYSKEYUP:
    case platform::WM_SYSCHAR:
      return 0;
    case platform::WM_SYSCOMMAND:
      // Maximise is replaced by posting the framework command with 1.
      if ((wParam & 0xFFF0) == platform::SC_MAXIMIZE) {
        if (gState.displayDC) {
          platform::postMessage(window, platform::WM_COMMAND, kFrameworkCommand, 1);
        }
        return 0;
      }
      break;
    case platform::WM_QUERYNEWPALETTE:
    case platform::WM_PALETTECHANGED:
      // A palette change this window caused itself is ignored.
      if (message == platform::WM_PALETTECHANGED &&
          reinterpret_cast<platform::Window>(wParam) == window) {
        break;
      }
      if (!gState.fullScreen && gState.displayDC) {
        // A result of zero or less means no colours were realized, and nothing is repainted.
        if (ZVG_realizeWindowPalette(gState.displayDC, false) <= 0) return 0;
        // The screen's colours moved under the picture: the whole window is
        // painted again, once however many palette messages come in a row.
        platform::invalidateWindow(window);
        return 1;
      }
      break;
    default:
      break;
  }
  if (gHook) return gHook(window, message, wParam, lParam);
  return platform::defWindowProc(window, message, wParam, lParam);
}
