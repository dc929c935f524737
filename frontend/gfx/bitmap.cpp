/*
 * Puts memory bitmaps onto DCs, captures them back, and supplies the default palette and colour
 * helpers. Each put checks the bitmap with validBitmap, cuts the section to the bitmap and then to
 * the DC, adds the DC's offsets and calls a driver entry: putImage when depth and colours agree,
 * translateImage otherwise, putMonoImage for 1-bit images, and the transparent blits for colour
 * keys. A capture allocates one zeroed block holding the header, the palette or format, and the
 * pixels.
 */
#include "frontend/gfx/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/gfx/blit_clip.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/image_transfer.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"

namespace {
using namespace zvg_blit;

// Ordered-dither thresholds read at [y & 7][x & 7]; every value lies in 0..50, so it compares
// directly with a channel's remainder modulo 51.
constexpr uint8_t kThreshold[8][8] = {
    {0, 38, 9, 47, 2, 40, 11, 50},  {25, 12, 35, 22, 27, 15, 37, 24},
    {6, 44, 3, 41, 8, 47, 5, 43},   {31, 19, 28, 15, 34, 21, 31, 18},
    {1, 39, 11, 49, 0, 39, 10, 48}, {27, 14, 36, 23, 26, 13, 35, 23},
    {7, 46, 4, 43, 7, 45, 3, 42},   {33, 20, 30, 17, 32, 19, 29, 16},
};

// Quotient and remainder by 51 for each byte value, so dithering needs two lookups per channel;
// 200 gives 3 and 47.
struct DitherTables {
  uint8_t div51[256];
  uint8_t mod51[256];
};
constexpr DitherTables makeDitherTables() {
  DitherTables t{};
  for (int v = 0; v < 256; v++) {
    t.div51[v] = static_cast<uint8_t>(v / 51);
    t.mod51[v] = static_cast<uint8_t>(v % 51);
  }
  return t;
}
constexpr DitherTables kDither = makeDitherTables();

struct Palette256 {
  ZVGPaletteEntry e[256];
};
// set takes red, green, blue and fills the entry blue first. Entries 0–15 come from the first
// table, 16–19 are greys, 20–235 the cube with red fastest (20 + r + 6g + 36b, level × 51), four
// cube entries are then overwritten with pure green or blue, 236–247 come from the tail table and
// 248–255 repeat 8–15.
constexpr Palette256 makeHalftonePalette() {
  Palette256 p{};
  auto set = [&p](int i, int r, int g, int b) {
    p.e[i] = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
  };
  constexpr int vga[16][3] = {{0, 0, 0},     {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                              {168, 0, 0},   {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                              {84, 84, 84},  {84, 84, 252},  {84, 252, 84},  {84, 252, 252},
                              {252, 84, 84}, {252, 84, 252}, {252, 252, 84}, {252, 252, 252}};
  for (int i = 0; i < 16; i++) set(i, vga[i][0], vga[i][1], vga[i][2]);
  constexpr int greys[4] = {0, 20, 32, 44};
  for (int i = 0; i < 4; i++) set(16 + i, greys[i], greys[i], greys[i]);
  for (int b = 0; b < 6; b++) {
    for (int g = 0; g < 6; g++) {
      for (int r = 0; r < 6; r++) set(20 + r + 6 * g + 36 * b, 51 * r, 51 * g, 51 * b);
    }
  }
  set(51, 0, 255, 0);
  set(86, 0, 255, 0);
  set(201, 0, 0, 255);
  set(206, 0, 0, 255);
  constexpr int tail[12][3] = {{64, 64, 44}, {60, 64, 44}, {52, 64, 44}, {48, 64, 44},
                               {44, 64, 44}, {44, 64, 48}, {44, 64, 52}, {44, 64, 60},
                               {44, 64, 64}, {44, 60, 64}, {44, 52, 64}, {44, 48, 64}};
  for (int i = 0; i < 12; i++) set(236 + i, tail[i][0], tail[i][1], tail[i][2]);
  for (int i = 0; i < 8; i++) p.e[248 + i] = p.e[8 + i];
  return p;
}
constexpr Palette256 kHalftone = makeHalftonePalette();

// Direct-colour depths return 0; they carry a pixel format instead of a palette.
int32_t paletteSizeOf(int32_t bits) {
  return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

bool validDepth(int32_t bits) {
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// Rows are padded to four bytes: 5 pixels at 4 bits take 3 bytes, padded to 4; 3 pixels at 24 bits
// take 9, padded to 12.
int64_t bmpRowBytes(int32_t bits, int64_t w) {
  int64_t bytes = bits == 1    ? (w + 7) / 8
                  : bits == 4  ? (w + 1) / 2
                  : bits == 8  ? w
                  : bits <= 16 ? 2 * w
                  : bits == 24 ? 3 * w
                               : 4 * w;
  return (bytes + 3) & ~int64_t{3};
}

// A bitmap whose fields describe pixels that can be read safely.
bool validBitmap(const ZVGBitmap* bm) {
  if (!bm || !bm->surface || bm->width <= 0 || bm->height <= 0 || !validDepth(bm->bitsPerPixel)) {
    return false;
  }
  // The least row length the width needs; sub-byte depths round bits up, so width 10 at 4 bits
  // needs 5 bytes.
  int64_t minRow = bm->bitsPerPixel < 8 ? (int64_t{bm->width} * bm->bitsPerPixel + 7) / 8
                                        : int64_t{bm->width} * ZVG_bytesPerPixel(bm->bitsPerPixel);
  if (bm->bytesPerLine < minRow) return false;
  // Depths above 8 must carry a format because the put dereferences it; indexed bitmaps may have a
  // null palette.
  return bm->bitsPerPixel <= 8 || bm->pf;
}

// Cuts a section to the bitmap, moving the place it is drawn at.
bool cutToBitmap(const ZVGBitmap* bm, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
                 int32_t& x, int32_t& y) {
  int64_t px = x, py = y;
  // A negative left or top moves the drop point by the same amount: left −3 with x 10 becomes left
  // 0, x 13. The 64-bit px and py are checked with fits32 before narrowing.
  if (left < 0) {
    px -= left;
    left = 0;
  }
  if (top < 0) {
    py -= top;
    top = 0;
  }
  right = std::min(right, bm->width);
  bottom = std::min(bottom, bm->height);
  if (right <= left || bottom <= top || !fits32(px) || !fits32(py)) return false;
  x = static_cast<int32_t>(px);
  y = static_cast<int32_t>(py);
  return true;
}

bool samePalette(const ZVGPaletteEntry* a, const ZVGPaletteEntry* b, int32_t count) {
  // When ZVG_identityPaletteCheck returns false, any two palettes count as equal, so equal-depth
  // indexed puts go straight to putImage.
  if (!ZVG_identityPaletteCheck()) return true;
  if (!a || !b) return a == b;
  return std::memcmp(a, b, size_t(count) * sizeof(ZVGPaletteEntry)) == 0;
}

int32_t colorsOf(const ZVGDC* dc) {
  // maxColor + 1 capped at 256: 15 gives 16, 65535 gives 256.
  return static_cast<int32_t>(std::min<uint32_t>(dc->maxColor, 255u)) + 1;
}

bool positionsEqual(const ZVGPixelFormat& a, const ZVGPixelFormat& b) {
  return a.redPos == b.redPos && a.greenPos == b.greenPos && a.bluePos == b.bluePos;
}

}  // namespace

void ZVG_freeIfSet(void* p) {
  if (p) ZVG_free(p);
}

const ZVGPaletteEntry* ZVG_halftonePalette() {
  return kHalftone.e;
}

void ZVG_getDefaultPalette(ZVGPaletteEntry* entries) {
  std::memcpy(entries, kHalftone.e, sizeof kHalftone.e);
}

// Each channel keeps its low 8 bits, drops adjust bits, is masked and moved to its position:
// adjust 3, mask 0x1F, pos 11 pack red 255 to 0xF800.
ZVGColor ZVG_packColor(const ZVGPixelFormat* pf, int32_t red, int32_t green, int32_t blue) {
  auto channel = [](int32_t v, int32_t adjust, int32_t mask, int32_t pos) {
    return ((static_cast<uint32_t>(v & 0xFF) >> (adjust & 31)) & static_cast<uint32_t>(mask & 0xFF))
           << (pos & 31);
  };
  return channel(red, pf->redAdjust, pf->redMask, pf->redPos) |
         channel(green, pf->greenAdjust, pf->greenMask, pf->greenPos) |
         channel(blue, pf->blueAdjust, pf->blueMask, pf->bluePos);
}

int32_t ZVG_bytesPerSpan(const ZVGDC* dc, int32_t x1, int32_t x2) {
  switch (dc->bitsPerPixel) {
    case 1:
      // Bytes touched by pixels x1..x2−1: x1 5 and x2 20 touch bytes 0 to 2, giving 3.
      return (x2 - 1) / 8 - x1 / 8 + 1;
    case 4:
      if (dc->numberOfPlanes == 1) return (x2 - 1) / 2 - x1 / 2 + 1;
      // Planar DCs count each 8-pixel byte once per plane, four planes.
      return 4 * ((x2 - 1) / 8 - x1 / 8 + 1);
    default:
      return ZVG_bytesPerPixel(dc->bitsPerPixel) * (x2 - x1);
  }
}

uint8_t ZVG_ditherIndex(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y) {
  // A level is c / 51, plus one when the remainder passes the threshold: red 200 at (0,0) gives 3
  // + 1 = 4; 255 has remainder 0 and stays 5, so levels stay 0..5 and the index stays in the cube.
  uint8_t t = kThreshold[y & 7][x & 7];
  auto level = [t](int32_t c) {
    c &= 0xFF;
    return kDither.div51[c] + (kDither.mod51[c] > t ? 1 : 0);
  };
  return static_cast<uint8_t>(20 + level(red) + 6 * level(green) + 36 * level(blue));
}

uint8_t ZVG_nearestColor(const ZVGPaletteEntry* pal, int32_t count, int32_t red, int32_t green,
                         int32_t blue) {
  int32_t best = 0;
  // Above any reachable sum (at most 765), so entry 0 is always taken first; strict < keeps the
  // first of equals, and count 0 yields 0.
  int32_t bestSum = 32767;
  for (int32_t i = 0; i < count; i++) {
    int32_t sum =
        std::abs(blue - pal[i].blue) + std::abs(green - pal[i].green) + std::abs(red - pal[i].red);
    if (sum < bestSum) {
      bestSum = sum;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

bool ZVG_sameColors(const ZVGDC* a, const ZVGDC* b) {
  if (a->bitsPerPixel != b->bitsPerPixel) return false;
  if (a->bitsPerPixel <= 8)
    return samePalette(a->palette, b->palette, std::min(colorsOf(a), colorsOf(b)));
  return positionsEqual(a->pf, b->pf);
}

void ZVG_putBitmapSection(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t x, int32_t y, const ZVGBitmap* bitmap, int32_t op) {
  if (!validBitmap(bitmap)) {
    ZVG_setResult(ZVG_RESULT_INVALID_BITMAP);
    return;
  }
  // 1-bit sections are refused; only ZVG_putBitmap draws them, and only whole.
  if (bitmap->bitsPerPixel == 1) {
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return;
  }
  dc = live(dc);
  if (!cutToBitmap(bitmap, left, top, right, bottom, x, y)) return;
  // Both cuts move x and y with the section; an empty result returns without setting a result.
  if (!cutTo(drawable(dc), left, top, right, bottom, x, y)) return;
  int32_t dx = x + offsetX(dc), dy = y + offsetY(dc);
  // Matching depth and palette or channel positions send rows untouched; otherwise the driver
  // translates through the bitmap's own palette or format.
  bool same = bitmap->bitsPerPixel == dc->bitsPerPixel &&
              (bitmap->bitsPerPixel <= 8
                   ? samePalette(bitmap->pal, dc->palette,
                                 std::min(paletteSizeOf(bitmap->bitsPerPixel), colorsOf(dc)))
                   : positionsEqual(*bitmap->pf, dc->pf));
  if (same) {
    dc->r.putImage(dc, left, top, right, bottom, dx, dy, op, bitmap->surface, bitmap->bytesPerLine);
  } else {
    dc->r.translateImage(dc, left, top, right, bottom, dx, dy, op, bitmap->surface,
                         bitmap->bytesPerLine, bitmap->bitsPerPixel, bitmap->pal, bitmap->pf,
                         nullptr);
  }
}

void ZVG_putBitmap(ZVGDC* dc, int32_t x, int32_t y, const ZVGBitmap* bitmap, int32_t op) {
  if (!validBitmap(bitmap)) {
    ZVG_setResult(ZVG_RESULT_INVALID_BITMAP);
    return;
  }
  if (bitmap->bitsPerPixel != 1) {
    ZVG_putBitmapSection(dc, 0, 0, bitmap->width, bitmap->height, x, y, bitmap, op);
    return;
  }
  // Monochrome: the current colour under the given write mode; the image
  // is cut at the bitmap's width, not at its padded rows.
  ZVGDC* prev = ZVG_makeCurrentDC(dc);
  // putMonoImage works on the current DC, so dc is made current here and prev is restored last.
  ZVGDC& d = ZVG_dc;
  int32_t mode = d.writeMode;
  ZVGRect clip = d.clipAbs;
  int32_t dx = x + offsetX(&d), dy = y + offsetY(&d);
  // With clipping off, the whole DC serves as the clip so the right-edge cut has a base; 64-bit
  // sums keep dx + width from overflowing.
  if (!d.clipOn) d.clipAbs = d.dcRect;
  d.clipAbs.right =
      static_cast<int32_t>(std::min<int64_t>(d.clipAbs.right, int64_t{dx} + bitmap->width));
  d.r.setWriteMode(op);
  d.r.putMonoImage(&d, dx, dy, bitmap->bytesPerLine, bitmap->height,
                   static_cast<const uint8_t*>(bitmap->surface));
  d.r.setWriteMode(mode);
  d.clipAbs = clip;
  ZVG_makeCurrentDC(prev);
}

void ZVG_putBitmapTransparent(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              int32_t x, int32_t y, const ZVGBitmap* bitmap, ZVGColor transparent,
                              int32_t flag) {
  if (!validBitmap(bitmap)) {
    ZVG_setResult(ZVG_RESULT_INVALID_BITMAP);
    return;
  }
  dc = live(dc);
  // Colour-keyed puts need 8 or more bits at the DC's own depth; they never translate.
  if (bitmap->bitsPerPixel < 8 || bitmap->bitsPerPixel != dc->bitsPerPixel) {
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return;
  }
  if (!cutToBitmap(bitmap, left, top, right, bottom, x, y)) return;
  if (!cutTo(drawable(dc), left, top, right, bottom, x, y)) return;
  // The bitmap described to the driver as a memory DC of its own.
  ZVGDC source{};
  source.type = ZVG_DC_MEMORY;
  source.surface = bitmap->surface;
  source.bytesPerLine = bitmap->bytesPerLine;
  source.bitsPerPixel = bitmap->bitsPerPixel;
  source.maxX = bitmap->width - 1;
  source.maxY = bitmap->height - 1;
  source.dcRect = {0, 0, bitmap->width, bitmap->height};
  // Only direct-colour bitmaps have a format; indexed ones leave source.pf zeroed.
  if (bitmap->pf) source.pf = *bitmap->pf;
  source.palette = bitmap->pal;
  int32_t dx = x + offsetX(dc), dy = y + offsetY(dc);
  if (flag) {
    dc->r.srcTransBlt(dc, &source, left, top, right, bottom, dx, dy, 0, transparent);
  } else {
    dc->r.dstTransBlt(dc, &source, left, top, right, bottom, dx, dy, 0, transparent);
  }
}

ZVGBitmap* ZVG_getBitmapFromDC(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t keepPalette) {
  dc = live(dc);
  int64_t l = std::max<int64_t>(0, int64_t{left} + offsetX(dc));
  int64_t t = std::max<int64_t>(0, int64_t{top} + offsetY(dc));
  // Clamped in device coordinates: offset 0, maxX 639, left −10, right 700 capture columns 0 to
  // 639.
  int64_t r = std::min<int64_t>(int64_t{dc->maxX} + 1, int64_t{right} + offsetX(dc));
  int64_t b = std::min<int64_t>(int64_t{dc->maxY} + 1, int64_t{bottom} + offsetY(dc));
  if (r <= l || b <= t) return nullptr;
  int32_t bits = dc->bitsPerPixel;
  int64_t rowBytes = bmpRowBytes(bits, r - l);
  size_t palBytes =
      bits <= 8 ? (keepPalette ? size_t(paletteSizeOf(bits)) * 4 : 0) : sizeof(ZVGPixelFormat);
  // Rounded to 8 bytes so the palette or format that follows starts aligned.
  size_t head = (sizeof(ZVGBitmap) + 7) & ~size_t{7};
  size_t total = head + palBytes + size_t(rowBytes) * size_t(b - t);
  // Zeroed, so row padding and a palette left uncopied because the DC has none read as zero.
  auto* block = static_cast<uint8_t*>(ZVG_calloc(1, total));
  if (!block) return nullptr;
  auto* bm = reinterpret_cast<ZVGBitmap*>(block);
  bm->width = static_cast<int32_t>(r - l);
  bm->height = static_cast<int32_t>(b - t);
  bm->bitsPerPixel = bits;
  bm->bytesPerLine = static_cast<int32_t>(rowBytes);
  bm->pal = nullptr;
  bm->pf = nullptr;
  if (bits <= 8) {
    if (palBytes) {
      bm->pal = reinterpret_cast<ZVGPaletteEntry*>(block + head);
      if (dc->palette) std::memcpy(bm->pal, dc->palette, palBytes);
    }
  } else {
    bm->pf = reinterpret_cast<ZVGPixelFormat*>(block + head);
    *bm->pf = dc->pf;
  }
  bm->surface = block + head + palBytes;
  ZVG_getImage(dc, static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
               static_cast<int32_t>(b), 0, 0, 0, bm->surface, bm->bytesPerLine);
  return bm;
}
