// zvgdemo: opens a window, draws text, shapes and a picture into a memory
// back buffer and presents what changed, pass by pass, for a few seconds or
// until the window is closed (or Escape is pressed).
//
//   zvgdemo [--back FILE.png] [--fullscreen]
//
// --back writes the back buffer as it was last presented, so a test can
// compare it with the frame the screen showed. --fullscreen registers the
// demo's window for full-screen use and shows the picture in a 640 x 480
// desktop mode through it: the window's own procedure still hears a close.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/events.h"
#include "frontend/gfx/font.h"
#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/os/system.h"
#include "platform/window/window.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/gfx_fixtures/memory_file.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kRunMs = 2000;
constexpr uint32_t kPassMs = 150;
constexpr int kBox = 40;

bool gClosed = false;

intptr_t demoProc(platform::Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == platform::WM_CLOSE) {
    gClosed = true;
    return 0;
  }
  return platform::defWindowProc(w, message, wParam, lParam);
}

int fail(const char* what) {
  std::fprintf(stderr, "zvgdemo: %s (%s)\n", what, ZVG_errorMsg(ZVG_result()));
  ZVG_exit();
  return 1;
}

void fill(int32_t left, int32_t top, int32_t right, int32_t bottom, ZVGColor rgb) {
  ZVG_setColor(rgb);
  ZVG_dc.r.active.fillRect(left, top, right, bottom);
}

// The still parts of the picture.
bool drawScene(ZVGDC* back) {
  ZVG_makeCurrentDC(back);
  ZVG_dc.r.active = ZVG_dc.r.variant[ZVG_VARIANT_SOLID];
  ZVG_selectRenderVariant();
  ZVG_dc.colorMode = 0;
  fill(0, 0, kWidth, kHeight, 0x203048);
  fill(20, 20, 300, 200, 0x406080);
  fill(30, 30, 290, 60, 0xE0E0E0);
  for (int i = 0; i < 8; i++) fill(320 + i * 36, 30, 350 + i * 36, 60, 0x202020u + 0x1C0C04u * i);

  const glyphs::BitmapFont* face = gfxfix::worldFace();
  if (!face) return false;
  const gfxfix::FontSpec desc = gfxfix::faceFont(*face, "Demo", true);
  const gfxfix::Bytes fnt = gfxfix::windowsFont(desc);
  const gfxfix::Bytes jpeg = gfxfix::jpegFile(200, 150, 3, gfxfix::testPictureRGB(200, 150), 90);
  ZVGFont* font = nullptr;
  ZVGBitmap* picture = nullptr;
  {
    gfxfix::ScopedMemoryFileHooks hooks;
    gfxfix::MemoryFile a{fnt.data(), long(fnt.size()), 0};
    font = ZVG_loadFontFile(&a, 0, long(fnt.size()));
    gfxfix::MemoryFile b{jpeg.data(), long(jpeg.size()), 0};
    picture = ZVG_loadJPEG(&b, 0, long(jpeg.size()), 0);
  }
  if (!font || !picture) {
    ZVG_free(font);
    ZVG_free(picture);
    return false;
  }
  ZVG_putBitmap(back, 400, 250, picture, 0);
  ZVG_free(picture);

  ZVGTextSettings ts{0, 0, 2, 1, 1, 1, 1, 1, font};
  ZVG_setTextSettings(&ts);
  ZVG_setColor(0x102030);
  ZVG_drawStrXY(40, 36, "Vorantis graphics library");
  ZVG_setColor(0xFFE070);
  ZVG_drawStrXY(40, 100, "Text, shapes and a picture");
  ZVG_setColor(0xA0FFA0);
  ZVG_drawStrXY(40, 130, "presented by dirty rectangles");

  ZVG_setColor(0xF0C040);
  for (int i = 0; i < 6; i++) ZVG_line(330, 90 + i * 12, 620, 200 - i * 18);

  ZVG_setColor(0xF0F0F0);
  ZVG_swEllipse(40, 230, 160, 110, 0);
  ZVG_setColor(0x3070F0);
  ZVG_swFillEllipse(60, 245, 120, 80, 0);
  ZVG_setColor(0xF04040);
  ZVG_swFillEllipseArc(230, 230, 140, 120, 30, 300, 0);
  ZVG_setColor(0xFFFF00);
  ZVG_swEllipseArc(220, 220, 160, 140, 300, 30, 0);
  ZVG_useFont(nullptr);
  ZVG_free(font);
  return true;
}

// A square that travels along the bottom strip; returns its rectangle.
ZVGRect boxAt(int pass) {
  const int span = kWidth - kBox - 40;
  int x = (pass * 37) % (2 * span);
  if (x > span) x = 2 * span - x;
  return {20 + x, 410, 20 + x + kBox, 410 + kBox};
}

void drawBox(const ZVGRect& r, ZVGColor color) {
  fill(r.left, r.top, r.right, r.bottom, color);
}

bool writeBack(const char* path, ZVGDC* back) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; y++) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(back->surface) +
                                                        size_t(y) * size_t(back->bytesPerLine));
    for (int x = 0; x < kWidth; x++) pixels[size_t(y) * kWidth + x] = row[x] & 0xFFFFFF;
  }
  return platform::writePng(path, kWidth, kHeight, pixels);
}

}  // namespace

int main(int argc, char** argv) {
  const char* backPath = nullptr;
  bool fullScreen = false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--back") == 0 && i + 1 < argc) {
      backPath = argv[++i];
    } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
      fullScreen = true;
    } else {
      std::fprintf(stderr, "usage: zvgdemo [--back FILE.png] [--fullscreen]\n");
      return 2;
    }
  }

  ZVG_installWindowsLayer();
  ZVG_registerPackedDrivers();
  if (!ZVG_initWindows(".")) return fail("cannot start the library");

  const uint32_t style = platform::WS_OVERLAPPEDWINDOW;
  const platform::Rect in = platform::nonClientInsets(style);
  platform::registerWindowClass("ZVGDemo", platform::CS_DBLCLKS, demoProc);
  platform::Window window = platform::createWindow(
      0, "ZVGDemo", "zvgdemo", style, platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
      kWidth + in.left + in.right, kHeight + in.top + in.bottom);
  if (!window) return fail("cannot open a window");
  platform::showWindow(window, platform::SW_SHOW);
  platform::setForegroundWindow(window);

  ZVGDC* win = ZVG_createWindowedDC(reinterpret_cast<ZVGHandle>(window));
  if (!win) return fail("cannot open a windowed DC");
  if (fullScreen) {
    // The windowed DC serves as the full-screen copy target: the start
    // converts the registered window and gives the DC that window's device
    // context again, in the new desktop mode.
    ZVG_registerFullScreenWindow(reinterpret_cast<ZVGHandle>(window));
    platform::releaseDc(window, reinterpret_cast<platform::Dc>(win->hdc));
    win->hdc = 0;
    ZVG_dibStartFullScreen(win);
    if (!ZVG_platformState.fullScreenActive || !win->hdc) {
      return fail("cannot go full screen");
    }
  }
  ZVGDC* back = ZVG_createMemoryDC(kWidth, kHeight, 32, &ZVG_pf32ARGB);
  if (!back) return fail("cannot make the back buffer");
  if (!drawScene(back)) return fail("cannot load the font or the picture");

  // The first pass shows everything; later ones only what moved.
  std::vector<ZVGRect> dirty{{0, 0, kWidth, kHeight}};
  const uint32_t start = platform::tickCountMs();
  ZVGRect box = boxAt(0);
  ZVG_makeCurrentDC(back);
  drawBox(box, 0xFF8000);
  for (int pass = 1; !gClosed; pass++) {
    for (const ZVGRect& r : dirty)
      ZVG_bitBlt(win, back, r.left, r.top, r.right, r.bottom, r.left, r.top, 0);
    dirty.clear();
    ZVGEvent e;
    while (ZVG_getEvent(&e, ZVG_EVT_EVERYEVENT)) {
      if (e.what == ZVG_EVT_KEYDOWN && (e.message & 0xFF) == 27) gClosed = true;
    }
    if (gClosed || platform::tickCountMs() - start >= kRunMs) break;
    platform::sleepMs(kPassMs);
    ZVG_makeCurrentDC(back);
    drawBox(box, 0x203048);
    dirty.push_back(box);
    box = boxAt(pass);
    drawBox(box, 0xFF8000 ^ (uint32_t(pass) * 0x000F13u));
    dirty.push_back(box);
  }
  if (backPath && !writeBack(backPath, back)) {
    std::fprintf(stderr, "zvgdemo: cannot write %s\n", backPath);
    ZVG_exit();
    return 1;
  }
  ZVG_exit();
  platform::destroyWindow(window);
  return 0;
}
