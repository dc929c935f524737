// zvgshow: shows a display driver (or, without one, a windowed DC with a
// memory back buffer) drawing a 2D or a 3D scene for a few frames.
//
//   zvgshow [--driver NAME] [--mode N] [--pages P] [--refresh HZ]
//           [--format 8|555|565|rgb|bgr|argb|abgr|rgba|bgra] [--scene 2d|3d]
//           [--frames N] [--reference FILE.png]
//
// Without --driver: a 640 x 480 window whose back buffer has the --format
// layout. With one: every compiled-in driver is registered and detected,
// mode N opens full screen with P pages, each frame is drawn on the hidden
// page and flipped in (one page: drawn into a back buffer and copied).
// --reference writes the last frame's scene drawn into a memory DC of the
// display's format (windowed: the back buffer's) as PNG.
//
// OpenGL drivers: on OPENGL a context is made through the bound entries
// and the 2d scene's rectangles and picture are drawn with OpenGL calls;
// on FSOGL the library draws the 2d scene on the board and OpenGL adds
// rectangles. The reference is the same picture drawn by the library.
//
// Exit: 0 done; 2 bad arguments; 3 the driver is absent or lacks the mode;
// 1 anything else.
#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/drivers/vga_palette.h"
#include "frontend/gfx/events.h"
#include "frontend/gfx/fix_point.h"
#include "frontend/gfx/font.h"
#include "frontend/gfx/gl_binding.h"
#include "frontend/gfx/gl_calls.h"
#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/display/display.h"
#include "platform/gl/gl.h"
#include "platform/os/system.h"
#include "platform/window/window.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/gfx_fixtures/memory_file.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kFrameMs = 60;

struct Options {
  std::string driver;
  int32_t mode = -1;
  int32_t pages = 2;
  int32_t refresh = 0;
  std::string format = "argb";
  bool scene3d = false;
  int32_t frames = 4;
  const char* reference = nullptr;
};

bool gClosed = false;
// The display's DAC keeps 6 bits of each palette component (the VGA
// drivers): the reference widens them back as the screen does.
bool gDac6 = false;

intptr_t showProc(platform::Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == platform::WM_CLOSE) {
    gClosed = true;
    return 0;
  }
  return platform::defWindowProc(w, message, wParam, lParam);
}

int usage() {
  std::fprintf(stderr,
               "usage: zvgshow [--driver NAME] [--mode N] [--pages P] [--refresh HZ]\n"
               "               [--format 8|555|565|rgb|bgr|argb|abgr|rgba|bgra] [--scene 2d|3d]\n"
               "               [--frames N] [--reference FILE.png]\n");
  return 2;
}

bool number(const char* s, int32_t lo, int32_t hi, int32_t* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end || v < lo || v > hi) return false;
  *out = int32_t(v);
  return true;
}

// Bits and pixel format of a --format name; false when unknown.
bool formatOf(const std::string& name, int32_t* bits, const ZVGPixelFormat** pf) {
  struct Named {
    const char* name;
    int32_t bits;
    const ZVGPixelFormat* pf;
  };
  const Named table[] = {
      {"8", 8, nullptr},           {"555", 15, &ZVG_pf15},      {"565", 16, &ZVG_pf16},
      {"rgb", 24, &ZVG_pf24BGR},   {"bgr", 24, &ZVG_pf24RGB},   {"argb", 32, &ZVG_pf32ARGB},
      {"abgr", 32, &ZVG_pf32ABGR}, {"rgba", 32, &ZVG_pf32RGBA}, {"bgra", 32, &ZVG_pf32BGRA},
  };
  for (const Named& n : table) {
    if (name == n.name) {
      *bits = n.bits;
      *pf = n.pf;
      return true;
    }
  }
  return false;
}

// The hardware flags that register a driver's own family; names of no
// hardware family (the OpenGL drivers) register every family.
ZVGHardwareFlags familyFlags(const std::string& driver) {
  auto is = [&](const char* prefix) {
    return strncasecmp(driver.c_str(), prefix, std::strlen(prefix)) == 0;
  };
  if (is("LINEAR")) return {1, 1, 1, 1, 1, 1, 0, 1};
  if (is("FDIB")) return {1, 0, 1, 1, 0, 0, 0, 1};
  if (is("DDRAW")) return {1, 1, 1, 1, 0, 0, 0, 0};
  return {1, 1, 1, 1, 1, 1, 1, 1};
}

// Font and picture, made once from the fixture writers.
struct Assets {
  ZVGFont* font = nullptr;
  ZVGBitmap* picture = nullptr;
  ~Assets() {
    ZVG_free(font);
    ZVG_free(picture);
  }
  bool load(int32_t bits) {
    const glyphs::BitmapFont* face = gfxfix::worldFace();
    if (!face) return false;
    const gfxfix::Bytes fnt = gfxfix::windowsFont(gfxfix::faceFont(*face, "Show", true));
    const gfxfix::Bytes jpeg = gfxfix::jpegFile(160, 120, 3, gfxfix::testPictureRGB(160, 120), 90);
    gfxfix::ScopedMemoryFileHooks hooks;
    gfxfix::MemoryFile a{fnt.data(), long(fnt.size()), 0};
    font = ZVG_loadFontFile(&a, 0, long(fnt.size()));
    gfxfix::MemoryFile b{jpeg.data(), long(jpeg.size()), 0};
    // Palette displays get a picture with a palette of its own, put by
    // nearest colours: nothing is dithered in the 2D scene.
    picture = ZVG_loadJPEG(&b, 0, long(jpeg.size()), bits <= 8 ? 64 : 0);
    return font && picture;
  }
};

// A pixel value of the current DC's format (a palette index at 8 bits and
// fewer).
ZVGColor px(int32_t r, int32_t g, int32_t b) {
  return ZVG_rgbColor(ZVG_currentDC, r, g, b);
}

// A rectangle through the fill entry, cut to the DC (the 320-pixel modes
// are smaller than the scene).
void fill(int32_t l, int32_t t, int32_t r, int32_t b, ZVGColor c) {
  ZVG_setColor(c);
  r = std::min(r, ZVG_dc.maxX + 1);
  b = std::min(b, ZVG_dc.maxY + 1);
  if (l < r && t < b) ZVG_dc.r.active.fillRect(l, t, r, b);
}

void prepare(ZVGDC* dc) {
  ZVG_makeCurrentDC(dc);
  ZVG_dc.colorMode = 0;
  ZVG_selectRenderVariant();
}

void scene2d(ZVGDC* dc, ZVGDC* sprite, const Assets& assets, int32_t frame) {
  prepare(dc);
  const int32_t w = dc->maxX + 1, h = dc->maxY + 1;
  fill(0, 0, w, h, px(32, 48, 72));
  fill(20, 20, 300, 200, px(64, 96, 128));
  fill(30, 30, 290, 60, px(224, 224, 224));
  for (int32_t i = 0; i < 8; i++)
    fill(320 + i * 36, 30, 350 + i * 36, 60, px(32 + 28 * i, 32 + 12 * i, 32 + 4 * i));
  ZVG_setColor(px(240, 192, 64));
  for (int32_t i = 0; i < 6; i++) ZVG_line(330, 90 + i * 12, 620, 200 - i * 18);
  ZVG_setColor(px(240, 240, 240));
  ZVG_ellipse(40, 230, 200, 340);
  ZVG_setColor(px(48, 112, 240));
  ZVG_fillEllipse(60, 245, 180, 325);
  const int32_t star[] = {300, 240, 330, 330, 250, 275, 350, 275, 270, 330};
  ZVG_setColor(px(240, 64, 64));
  ZVG_fillPolygon(5, star, 0, 0);
  ZVG_putBitmap(dc, 440, 240, assets.picture, 0);
  ZVGTextSettings ts{0, 0, 2, 1, 1, 1, 1, 1, assets.font};
  ZVG_setTextSettings(&ts);
  ZVG_setColor(px(16, 32, 48));
  ZVG_drawStrXY(40, 36, "zvgshow 2d");
  ZVG_setColor(px(255, 224, 112));
  ZVG_drawStrXY(40, 100, "rectangles, lines, text");
  ZVG_useFont(nullptr);
  prepare(dc);
  // The sprite's black pixels are its colour key.
  if (w >= 428 && h >= 408)
    dc->r.srcTransBlt(dc, sprite, 0, 0, 48, 48, 380, 360, 0, ZVG_rgbColor(sprite, 0, 0, 0));
  const int32_t span = w - 80;
  int32_t x = (frame * 37) % (2 * span);
  if (x > span) x = 2 * span - x;
  fill(20 + x, 420, 60 + x, 460, px(255, 128, 0));
}

// A pixel of dc's format as 8-bit channels, widened as the display widens
// them.
void channels(ZVGDC* dc, ZVGColor p, uint8_t rgb[3]);

// The 2d scene's rectangles and picture: drawn by the library into dc, or
// (gl) by OpenGL into the current context, pixel for pixel the same.
struct Rect {
  int32_t l, t, r, b;
  int32_t red, green, blue;
};
std::vector<Rect> glRectangles(int32_t w, int32_t h, int32_t frame) {
  std::vector<Rect> out = {{0, 0, w, h, 32, 48, 72}, {20, 20, 300, 200, 64, 96, 128},
                           {30, 30, 290, 60, 224, 224, 224}};
  for (int32_t i = 0; i < 8; i++)
    out.push_back({320 + i * 36, 30, 350 + i * 36, 60, 32 + 28 * i, 32 + 12 * i, 32 + 4 * i});
  const int32_t span = w - 80;
  int32_t x = (frame * 37) % (2 * span);
  if (x > span) x = 2 * span - x;
  out.push_back({20 + x, 420, 60 + x, 460, 255, 128, 0});
  return out;
}

// Rectangles OpenGL adds over the library's scene on the board.
std::vector<Rect> boardRectangles(int32_t frame) {
  return {{500, 100 + 10 * (frame % 4), 620, 140 + 10 * (frame % 4), 200, 40, 160},
          {60, 380, 140, 410, 40, 200, 90}};
}

void glFill(ZVGDC* dc, const Rect& r) {
  uint8_t c[3];
  channels(dc, ZVG_rgbColor(dc, r.red, r.green, r.blue), c);
  glColor3ub(c[0], c[1], c[2]);
  glRecti(r.l, r.t, r.r, r.b);
}

void libraryFill(ZVGDC* dc, const Rect& r) {
  prepare(dc);
  fill(r.l, r.t, r.r, r.b, px(r.red, r.green, r.blue));
}

// The picture as OpenGL takes it: bottom row first, 0xAARRGGBB.
std::vector<uint32_t> glPicture(const ZVGBitmap* picture) {
  const int32_t w = picture->width, h = picture->height;
  ZVGDC* mem = ZVG_createMemoryDC(w, h, 32, &ZVG_pf32ARGB);
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  if (!mem) return out;
  ZVG_putBitmap(mem, 0, 0, picture, 0);
  for (int32_t y = 0; y < h; y++) {
    std::memcpy(&out[size_t(h - 1 - y) * size_t(w)],
                static_cast<const uint8_t*>(mem->surface) + size_t(y) * size_t(mem->bytesPerLine),
                size_t(w) * 4);
  }
  ZVG_destroyDC(mem);
  return out;
}

void glScene(ZVGDC* dc, const std::vector<uint32_t>& picture, const ZVGBitmap* bitmap,
             int32_t frame) {
  const int32_t w = dc->maxX + 1, h = dc->maxY + 1;
  glViewport(0, 0, w, h);
  glMatrixMode(ZVG_GL_PROJECTION);
  glLoadIdentity();
  // Pixel-aligned, y down as the library counts it.
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(ZVG_GL_MODELVIEW);
  glLoadIdentity();
  glDisable(ZVG_GL_DEPTH_TEST);
  glDisable(ZVG_GL_DITHER);
  for (const Rect& r : glRectangles(w, h, frame)) glFill(dc, r);
  glWindowPos4fMESA(440.0f, float(h - 240 - bitmap->height), 0.0f, 1.0f);
  glDrawPixels(bitmap->width, bitmap->height, ZVG_GL_BGRA, ZVG_GL_UNSIGNED_BYTE, picture.data());
}

void libraryGlScene(ZVGDC* dc, const ZVGBitmap* bitmap, int32_t frame) {
  for (const Rect& r : glRectangles(dc->maxX + 1, dc->maxY + 1, frame)) libraryFill(dc, r);
  ZVG_putBitmap(dc, 440, 240, bitmap, 0);
}

// Flat, RGB-shaded and z-buffered shapes that pass through each other,
// turning with the frame number.
void scene3d(ZVGDC* dc, int32_t frame) {
  prepare(dc);
  const int32_t w = dc->maxX + 1, h = dc->maxY + 1;
  fill(0, 0, w, h, px(16, 16, 32));
  ZVG_dc.r.zActive.zClear(&ZVG_dc, 0, 0, w, h, 0);
  auto fx = [](double v) { return ZVGFix(std::lround(v * 65536.0)); };
  const double cx = w / 2.0, cy = h / 2.0;
  const double a = frame * 0.15;
  // Two big triangles crossing in depth: one leans back left to right, the
  // other right to left.
  for (int32_t k = 0; k < 2; k++) {
    double s = k ? -1 : 1;
    ZVGFixPointRGBZ v[3];
    for (int32_t i = 0; i < 3; i++) {
      double t = a * s + i * 2.0944 + k * 0.5;
      double x = cx + std::cos(t) * 200, y = cy + std::sin(t) * 170;
      double depth = 0.5 + 0.4 * s * (x - cx) / 200.0;
      v[i] = {fx(i == 0 ? 255 : 40),
              fx(i == 1 ? 255 : 40 + 100 * k),
              fx(i == 2 ? 255 : 40),
              fx(x),
              fx(y),
              ZVGFix(depth * 0x7FFFFFFF)};
    }
    ZVG_dc.r.zActive.zRGBTriangle(&v[0], &v[1], &v[2], 0, 0, 0);
  }
  // A shaded quad standing through both.
  {
    double dx = std::cos(a) * 150, dy = std::sin(a) * 40;
    ZVGFixPointRGBZ q[4] = {
        {fx(250), fx(250), fx(60), fx(cx - dx), fx(cy - 120 - dy), 0x30000000},
        {fx(60), fx(250), fx(250), fx(cx + dx), fx(cy - 120 + dy), 0x60000000},
        {fx(250), fx(60), fx(250), fx(cx + dx), fx(cy + 120 + dy), 0x60000000},
        {fx(250), fx(250), fx(250), fx(cx - dx), fx(cy + 120 - dy), 0x30000000},
    };
    ZVG_dc.r.zActive.zRGBQuad(&q[0], &q[1], &q[2], &q[3], 0, 0, 0);
  }
  // A flat z-buffered triangle through the middle.
  {
    ZVG_setColor(px(200, 200, 64));
    ZVGFixPointZ t[3] = {{fx(cx - 260), fx(cy + 20), 0x58000000},
                         {fx(cx + 260), fx(cy - 10), 0x20000000},
                         {fx(cx), fx(cy + 60 + 30 * std::sin(a)), 0x40000000}};
    ZVG_dc.r.zActive.zTriangle(&t[0], &t[1], &t[2], 0, 0, 0);
  }
  // Shaded z lines fanning across, and an unbuffered flat and shaded pair.
  for (int32_t i = 0; i < 12; i++) {
    double t = a + i * 0.26;
    ZVGFixPointRGBZ p{fx(255), fx(20 * i), fx(0), fx(40), fx(60 + 30 * i), 0x10000000};
    ZVGFixPointRGBZ q{fx(0),      fx(255 - 20 * i),           fx(255),
                      fx(w - 40), fx(cy + std::sin(t) * 200), 0x7F000000};
    ZVG_dc.r.zActive.zRGBLine(&p, &q);
  }
  ZVG_setColor(px(90, 200, 120));
  ZVGFixPoint f[3] = {{fx(20), fx(20)}, {fx(140), fx(30)}, {fx(60), fx(110)}};
  ZVG_dc.r.triangle(&f[0], &f[1], &f[2], 0, 0);
  ZVGFixPointRGB g[3] = {{fx(255), 0, 0, fx(w - 150), fx(h - 110)},
                         {0, fx(255), 0, fx(w - 20), fx(h - 100)},
                         {0, 0, fx(255), fx(w - 90), fx(h - 20)}};
  ZVG_dc.r.rgbTriangle(&g[0], &g[1], &g[2], 0, 0);
}

// The palette of a palette display: the halftone cube at 8 bits, the 16
// VGA colours at 4.
std::vector<ZVGPaletteEntry> showPalette(int32_t bits) {
  if (bits == 4) {
    std::vector<ZVGPaletteEntry> pal(ZVG_vgaDefaultPalette16(), ZVG_vgaDefaultPalette16() + 16);
    pal.resize(256);
    return pal;
  }
  return std::vector<ZVGPaletteEntry>(ZVG_halftonePalette(), ZVG_halftonePalette() + 256);
}

// A memory DC of the given format; 8 bits get the halftone palette, 4 bits
// the 16 VGA colours.
ZVGDC* memoryDC(int32_t w, int32_t h, int32_t bits, const ZVGPixelFormat* pf, bool zbuffer) {
  ZVGDC* dc = ZVG_createMemoryDC(w, h, bits, pf);
  if (!dc) return nullptr;
  if (bits == 8 || bits == 4) {
    std::vector<ZVGPaletteEntry> pal = showPalette(bits);
    ZVG_setPalette(dc, pal.data(), bits == 4 ? 16 : 256, 0);
    ZVG_realizePalette(dc, bits == 4 ? 16 : 256, 0, 0);
  }
  if (zbuffer && dc->r.zbufferAlloc(dc, 16) != 1) {
    ZVG_destroyDC(dc);
    return nullptr;
  }
  return dc;
}

ZVGDC* makeSprite(int32_t bits, const ZVGPixelFormat* pf) {
  ZVGDC* s = memoryDC(48, 48, bits, pf, false);
  if (!s) return nullptr;
  prepare(s);
  fill(0, 0, 48, 48, px(0, 0, 0));
  ZVG_setColor(px(255, 255, 255));
  ZVG_fillEllipse(4, 4, 44, 44);
  fill(16, 16, 32, 32, px(255, 0, 255));
  return s;
}

// A channel of fewer than 8 bits widened as the display widens it: its top
// bits repeated below it.
uint32_t widen(uint32_t v, int32_t size) {
  uint32_t out = v << (8 - size);
  for (int32_t shift = size; shift < 8; shift += size) out |= out >> shift;
  return out & 0xFF;
}

void channels(ZVGDC* dc, ZVGColor p, uint8_t rgb[3]) {
  if (dc->bitsPerPixel <= 8) {
    const ZVGPaletteEntry& e = dc->palette[p & 0xFF];
    rgb[0] = e.red;
    rgb[1] = e.green;
    rgb[2] = e.blue;
    return;
  }
  const ZVGPixelFormat& f = dc->pf;
  auto one = [&](int32_t pos, uint32_t mask) {
    int32_t size = 0;
    while (size < 8 && (mask >> size) & 1) size++;
    return uint8_t(widen((p >> pos) & mask, size));
  };
  rgb[0] = one(f.redPos, f.redMask);
  rgb[1] = one(f.greenPos, f.greenMask);
  rgb[2] = one(f.bluePos, f.blueMask);
}

// The frame of dc as 0x00RRGGBB.
bool writeReference(const char* path, ZVGDC* dc) {
  const int32_t w = dc->maxX + 1, h = dc->maxY + 1;
  const int32_t bytes = dc->bitsPerPixel == 15 ? 2 : dc->bitsPerPixel / 8;
  const ZVGPixelFormat& f = dc->pf;
  auto channel = [](uint32_t p, int32_t pos, int32_t mask) {
    int32_t size = 0;
    while (size < 8 && (mask >> size) & 1) size++;
    return widen((p >> pos) & uint32_t(mask), size);
  };
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; y++) {
    const auto* row = static_cast<const uint8_t*>(dc->surface) + size_t(y) * dc->bytesPerLine;
    for (int32_t x = 0; x < w; x++) {
      uint32_t p = 0;
      if (dc->bitsPerPixel == 4)
        p = (x & 1) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
      else
        std::memcpy(&p, row + size_t(x) * bytes, size_t(bytes));
      uint32_t rgb;
      if (bytes <= 1) {
        const ZVGPaletteEntry& e = dc->palette[p];
        auto dac = [](uint8_t v) -> uint32_t {
          return gDac6 ? uint32_t(((v >> 2) << 2) | (v >> 6)) : v;
        };
        rgb = dac(e.red) << 16 | dac(e.green) << 8 | dac(e.blue);
      } else {
        rgb = channel(p, f.redPos, f.redMask) << 16 | channel(p, f.greenPos, f.greenMask) << 8 |
              channel(p, f.bluePos, f.blueMask);
      }
      pixels[size_t(y) * w + x] = rgb;
    }
  }
  return platform::writePng(path, w, h, pixels);
}

void pump() {
  ZVGEvent e;
  while (ZVG_getEvent(&e, ZVG_EVT_EVERYEVENT)) {
    if (e.what == ZVG_EVT_KEYDOWN && (e.message & 0xFF) == 27) gClosed = true;
  }
}

struct Show {
  Options o;
  int32_t bits = 32;
  const ZVGPixelFormat* pf = nullptr;
  Assets assets;
  ZVGDC* sprite = nullptr;

  // OPENGL: only the rectangles and picture; FSOGL: the 2d scene and the
  // board's rectangles (gl false: the library draws all of it).
  enum class GlScene { none, opengl, board } glKind = GlScene::none;
  std::vector<uint32_t> glPixels;

  void draw(ZVGDC* dc, int32_t frame) {
    if (glKind == GlScene::opengl) {
      libraryGlScene(dc, assets.picture, frame);
      return;
    }
    if (glKind == GlScene::board) {
      scene2d(dc, sprite, assets, frame);
      for (const Rect& r : boardRectangles(frame)) libraryFill(dc, r);
      return;
    }
    if (o.scene3d)
      scene3d(dc, frame);
    else
      scene2d(dc, sprite, assets, frame);
  }

  int fail(const char* what) {
    std::fprintf(stderr, "zvgshow: %s (%s)\n", what, ZVG_errorMsg(ZVG_result()));
    ZVG_exit();
    return 1;
  }

  // The last frame drawn again into a fresh memory DC of the format.
  int reference(int32_t w, int32_t h, int32_t lastFrame) {
    if (!o.reference) return 0;
    ZVGDC* ref = memoryDC(w, h, bits, pf, o.scene3d);
    if (!ref) return fail("cannot make the reference DC");
    draw(ref, lastFrame);
    if (!writeReference(o.reference, ref)) {
      std::fprintf(stderr, "zvgshow: cannot write %s\n", o.reference);
      ZVG_exit();
      return 1;
    }
    ZVG_destroyDC(ref);
    return 0;
  }

  int windowed() {
    if (!ZVG_initWindows(".")) return fail("cannot start the library");
    const uint32_t style = platform::WS_OVERLAPPEDWINDOW;
    const platform::Rect in = platform::nonClientInsets(style);
    platform::registerWindowClass("ZVGShow", platform::CS_DBLCLKS, showProc);
    platform::Window window = platform::createWindow(
        0, "ZVGShow", "zvgshow", style, platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
        kWidth + in.left + in.right, kHeight + in.top + in.bottom);
    if (!window) return fail("cannot open a window");
    platform::showWindow(window, platform::SW_SHOW);
    ZVGDC* win = ZVG_createWindowedDC(reinterpret_cast<ZVGHandle>(window));
    if (!win) return fail("cannot open a windowed DC");
    ZVGDC* back = memoryDC(kWidth, kHeight, bits, pf, o.scene3d);
    if (!back) return fail("cannot make the back buffer");
    if (!assets.load(bits)) return fail("cannot make the font or the picture");
    if (!(sprite = makeSprite(bits, pf))) return fail("cannot make the sprite");
    std::printf("zvgshow: windowed, %dx%d, %d bits, 1 page\n", kWidth, kHeight,
                bits == 15 ? 15 : bits);
    std::fflush(stdout);
    int32_t frame = 0;
    for (; frame < o.frames && !gClosed; frame++) {
      draw(back, frame);
      ZVG_bitBlt(win, back, 0, 0, kWidth, kHeight, 0, 0, 0);
      pump();
      if (frame + 1 < o.frames) platform::sleepMs(kFrameMs);
    }
    int rc = reference(kWidth, kHeight, std::max(frame - 1, 0));
    if (rc) return rc;
    ZVG_exit();
    platform::destroyWindow(window);
    return 0;
  }

  // Whether the registered driver row names the driver asked for (with or
  // without its file extension).
  bool sameDriver(const char* registered) const {
    std::string a = registered, b = o.driver;
    auto strip = [](std::string& s) {
      if (s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".DRV") == 0) s.resize(s.size() - 4);
    };
    strip(a);
    strip(b);
    return strcasecmp(a.c_str(), b.c_str()) == 0;
  }

  // A context through the bound entries on dc, counted as live.
  bool makeContext(ZVGDC* dc) {
    ZVG_loadOpenGL(dc);
    auto draw = reinterpret_cast<platform::Dc>(ZVG_glGetDrawDC(dc));
    if (!draw) return false;
    platform::gl::PixelFormatDescriptor want;
    want.flags = platform::gl::PFD_SUPPORT_OPENGL | platform::gl::PFD_DOUBLEBUFFER;
    want.colorBits = 32;
    const int32_t format = ZVG_glEntries.choosePixelFormat(draw, &want);
    if (format < 1 || !ZVG_glEntries.setPixelFormat(draw, format, &want)) return false;
    platform::gl::Context context = ZVG_glEntries.wglCreateContext(draw);
    if (!context) return false;
    ZVG_glContextOf(dc) = reinterpret_cast<intptr_t>(context);
    ZVG_gl.liveContexts++;
    ZVG_glMakeCurrent(dc);
    return true;
  }

  void glFrame(ZVGDC* dc, int32_t frame) {
    if (glKind == GlScene::opengl) {
      glScene(dc, glPixels, assets.picture, frame);
    } else {
      scene2d(dc, sprite, assets, frame);
      const int32_t w = dc->maxX + 1, h = dc->maxY + 1;
      glViewport(0, 0, w, h);
      glMatrixMode(ZVG_GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, w, h, 0, -1, 1);
      glMatrixMode(ZVG_GL_MODELVIEW);
      glLoadIdentity();
      glDisable(ZVG_GL_DEPTH_TEST);
      glDisable(ZVG_GL_DITHER);
      for (const Rect& r : boardRectangles(frame)) glFill(dc, r);
    }
    ZVG_glSwapBuffers(dc, 1);
  }

  int driver() {
    ZVG_installWindowsLayer();
    platform::gl::registerGlLibraries();
    // Families later in the driver table claim the mode numbers of earlier
    // ones (the linear and accelerated drivers those of DirectDraw and the
    // full-screen DIB drivers, the accelerated ones those of the linear
    // drivers): only the asked driver's family is registered.
    const ZVGHardwareFlags f = familyFlags(o.driver);
    ZVG_registerHardwareDrivers(f.useFullDirect, f.useDirectDraw, f.useVGA, f.useVGAX, f.useVBE,
                                f.useLinear, f.useAccel, f.useDIB);
    // The OpenGL drivers offer every mode DirectDraw lists and would take
    // them from the others: registered only when asked for.
    if (strncasecmp(o.driver.c_str(), "OPENGL", 6) == 0 ||
        strncasecmp(o.driver.c_str(), "FSOGL", 5) == 0) {
      ZVG_registerOpenGLDrivers();
    }
    ZVG_registerPackedDrivers();
    if (!ZVG_initWindows(".")) return fail("cannot start the library");
    bool registered = false;
    const ZVGDriverEntry* table = ZVG_driverTable();
    for (int32_t i = 0; i < ZVG_NUM_DRIVERS; i++)
      if (table[i].header && sameDriver(table[i].name)) registered = true;
    int32_t drv = -1, mode = -1;
    if (registered) ZVG_detectGraph(&drv, &mode);
    int32_t w = 0, h = 0, modeBits = 0;
    if (!registered || o.mode < 0 || o.mode >= ZVG_MODE_RESTORE_DESKTOP ||
        !ZVG_modeDriverHeader(o.mode) ||
        // The board's drivers report the board's name for their modes.
        !sameDriver(ZVG_driverTable()[ZVG_modeTable()[o.mode].driver].name) ||
        !ZVG_modeResolution(o.mode, &w, &h, &modeBits)) {
      std::fprintf(stderr, "zvgshow: no driver %s with mode %d\n", o.driver.c_str(), o.mode);
      ZVG_exit();
      return 3;
    }
    platform::registerWindowClass("ZVGShow", platform::CS_DBLCLKS, showProc);
    platform::Window window =
        platform::createWindow(0, "ZVGShow", "zvgshow", platform::WS_POPUP, 0, 0, w, h);
    if (!window) return fail("cannot open a window");
    ZVG_registerFullScreenWindow(reinterpret_cast<ZVGHandle>(window));
    if (!ZVG_setMode(o.mode)) return fail("cannot set the mode");
    ZVGDC* dc = ZVG_createDisplayDCEx(-1, -1, o.pages, 0, o.refresh);
    if (!dc) return fail("cannot open the display DC");
    bits = dc->bitsPerPixel;
    pf = bits > 8 ? &dc->pf : nullptr;
    gDac6 = strncasecmp(o.driver.c_str(), "VGA", 3) == 0;
    if (!assets.load(bits)) return fail("cannot make the font or the picture");
    if (!(sprite = makeSprite(bits, pf))) return fail("cannot make the sprite");
    if (dc->type == ZVG_DC_DISPLAY_GL || dc->type == ZVG_DC_DISPLAY_FSGL) {
      glKind = dc->type == ZVG_DC_DISPLAY_GL ? GlScene::opengl : GlScene::board;
      if (!makeContext(dc)) return fail("cannot make an OpenGL context");
      glPixels = glPicture(assets.picture);
      std::printf("zvgshow: %s, mode %d, %dx%d, %d bits, OpenGL\n", ZVG_modeDriverName(o.mode),
                  o.mode, w, h, bits);
      std::fflush(stdout);
      int32_t frame = 0;
      for (; frame < o.frames && !gClosed; frame++) {
        glFrame(dc, frame);
        pump();
        if (frame + 1 < o.frames) platform::sleepMs(kFrameMs);
      }
      ZVG_glDeleteContext(dc);
      int rc = reference(w, h, std::max(frame - 1, 0));
      if (rc) return rc;
      ZVG_exit();
      platform::destroyWindow(window);
      return 0;
    }
    ZVGDC* back = nullptr;
    if (o.pages < 2 || dc->maxPage < 1) {
      back = memoryDC(w, h, bits, pf, o.scene3d);
      if (!back) return fail("cannot make the back buffer");
      if (bits <= 8) {
        ZVG_setPalette(dc, back->palette, 256, 0);
        ZVG_realizePalette(dc, bits == 4 ? 16 : 256, 0, 0);
      }
    } else if (bits <= 8) {
      std::vector<ZVGPaletteEntry> pal = showPalette(bits);
      ZVG_setPalette(dc, pal.data(), bits == 4 ? 16 : 256, 0);
      ZVG_realizePalette(dc, bits == 4 ? 16 : 256, 0, 0);
    }
    if (!back && o.scene3d && dc->r.zbufferAlloc(dc, 16) != 1)
      return fail("cannot make the z-buffer");
    std::printf("zvgshow: %s, mode %d, %dx%d, %d bits, %d pages\n", ZVG_modeDriverName(o.mode),
                o.mode, w, h, bits, back ? 1 : int(dc->maxPage + 1));
    std::fflush(stdout);
    int32_t frame = 0;
    for (; frame < o.frames && !gClosed; frame++) {
      if (back) {
        draw(back, frame);
        ZVG_bitBlt(dc, back, 0, 0, w, h, 0, 0, 0);
      } else {
        int32_t hidden = (ZVG_getVisualPage(dc) + 1) % (dc->maxPage + 1);
        ZVG_setActivePage(dc, hidden);
        draw(dc, frame);
        ZVG_setVisualPage(dc, hidden, 1);
      }
      pump();
      if (frame + 1 < o.frames) platform::sleepMs(kFrameMs);
    }
    int rc = reference(w, h, std::max(frame - 1, 0));
    if (rc) return rc;
    ZVG_exit();
    platform::destroyWindow(window);
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Show show;
  Options& o = show.o;
  // Every option takes one value: they come in pairs.
  for (int i = 1; i < argc; i += 2) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = v != nullptr;
    if (a == "--driver" && ok) {
      o.driver = v;
      ok = !o.driver.empty();
    } else if (a == "--mode" && ok) {
      ok = number(v, 0, ZVG_MODE_RESTORE_DESKTOP - 1, &o.mode);
    } else if (a == "--pages" && ok) {
      ok = number(v, 1, 8, &o.pages);
    } else if (a == "--refresh" && ok) {
      ok = number(v, 0, 500, &o.refresh);
    } else if (a == "--format" && ok) {
      o.format = v;
      ok = formatOf(o.format, &show.bits, &show.pf);
    } else if (a == "--scene" && ok) {
      ok = std::strcmp(v, "2d") == 0 || std::strcmp(v, "3d") == 0;
      o.scene3d = std::strcmp(v, "3d") == 0;
    } else if (a == "--frames" && ok) {
      ok = number(v, 1, 10000, &o.frames);
    } else if (a == "--reference" && ok) {
      o.reference = v;
    } else {
      ok = false;
    }
    if (!ok) return usage();
  }
  if (!formatOf(o.format, &show.bits, &show.pf)) return usage();
  if (!o.driver.empty()) return show.driver();
  ZVG_installWindowsLayer();
  ZVG_registerPackedDrivers();
  return show.windowed();
}
