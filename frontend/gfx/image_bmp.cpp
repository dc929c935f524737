#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/file_read.h"
#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"

namespace {

// BMP files keep the first pixel of a pair in the high nibble; the library's
// 4-bit surfaces keep it in the low one.
void swapNibbles(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; i++) p[i] = static_cast<uint8_t>(p[i] << 4 | p[i] >> 4);
}

constexpr uint32_t kBiRGB = 0;
constexpr uint32_t kBiBitfields = 3;

struct BmpHeader {
  int32_t width = 0;
  int32_t height = 0;  // positive
  bool topDown = false;
  int32_t bits = 0;  // 15 for 16-bit files without a 5:6:5 layout
  int64_t bytesPerLine = 0;
  int32_t paletteArea = 0;   // bytes the palette or pixel format takes in a bitmap
  int32_t paletteCount = 0;  // entries read from the file
  ZVGPixelFormat pf{};
  ZVGPaletteEntry pal[256]{};
};

constexpr ZVGPixelFormat channels8(int32_t r, int32_t g, int32_t b, int32_t a) {
  return {255, 255, 255, 255, r, 0, g, 0, b, 0, a, 0};
}

bool invalid() {
  ZVG_setResult(ZVG_RESULT_INVALID_BITMAP);
  return false;
}

// Reads the headers, the palette (when wanted, else skips it) or the masks,
// leaving the file at the first row.
bool readHeader(void* file, long offset, bool wantPalette, BmpHeader& h) {
  ZVG_setResult(ZVG_RESULT_OK);
  uint8_t raw[54];
  if (!ZVG_seekTo(file, offset) || ZVG_readBytes(file, raw, 14) != 14 || raw[0] != 'B' ||
      raw[1] != 'M' || ZVG_readBytes(file, raw + 14, 40) != 40) {
    return invalid();
  }
  std::span<const uint8_t> b(raw);
  if ((ZVG_le32(b, 14) & 0xFF) != 40 || (ZVG_le16(b, 26) & 0xFF) != 1) return invalid();
  const auto width = static_cast<int32_t>(ZVG_le32(b, 18));
  const auto height = static_cast<int32_t>(ZVG_le32(b, 22));
  const int32_t bits = int32_t(ZVG_le16(b, 28));
  const uint32_t compression = ZVG_le32(b, 30);
  const uint32_t clrUsed = ZVG_le32(b, 46);
  if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) {
    return invalid();
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return invalid();
  }
  if (compression != kBiRGB && (bits <= 8 || compression != kBiBitfields)) return invalid();

  h.width = width;
  h.height = height < 0 ? -height : height;
  h.topDown = height < 0;
  h.bits = bits;
  const int64_t w = width;
  int64_t row = bits == 1 ? (w + 7) / 8 : bits == 4 ? (w + 1) / 2 : w * (bits / 8);
  h.bytesPerLine = (row + 3) & ~int64_t{3};

  const bool palettized = bits <= 8;
  if (palettized) {
    const int32_t entries = 1 << bits;
    h.paletteArea = entries * 4;
    const int64_t stored = clrUsed ? int64_t{clrUsed} * 4 : h.paletteArea;
    // Only as many entries as the depth can index are kept; the rest is skipped.
    const int64_t kept = wantPalette ? std::min<int64_t>(stored, h.paletteArea) : 0;
    h.paletteCount = int32_t(kept / 4);
    uint8_t pal[1024];
    if (kept && ZVG_readBytes(file, pal, size_t(kept)) != size_t(kept)) return invalid();
    for (int32_t i = 0; i < h.paletteCount; i++) {
      h.pal[i] = {pal[4 * i], pal[4 * i + 1], pal[4 * i + 2], 0};
    }
    const int64_t skip = stored - kept;
    if (skip > std::numeric_limits<long>::max() / 2) return invalid();
    if (skip && ZVG_fileHooks().seek(file, long(skip), SEEK_CUR) != 0) return invalid();
    return true;
  }

  h.paletteArea = int32_t(sizeof(ZVGPixelFormat));
  uint32_t red = 0, green = 0;
  const bool fields = compression == kBiBitfields;
  if (fields) {
    uint8_t masks[12];
    if (ZVG_readBytes(file, masks, 12) != 12) return invalid();
    red = ZVG_le32(masks, 0);
    green = ZVG_le32(masks, 4);
  }
  switch (bits) {
    case 16:
      if (fields && green == 0x07E0) {
        h.pf = {31, 63, 31, 0, 11, 3, 5, 2, 0, 3, 0, 0};
      } else {
        h.pf = {31, 31, 31, 1, 10, 3, 5, 3, 0, 3, 15, 7};
        h.bits = 15;
      }
      break;
    case 24:
      h.pf = fields && red == 0xFF ? channels8(0, 8, 16, 0) : channels8(16, 8, 0, 0);
      h.pf.rsvdMask = 0;
      break;
    default:
      if (!fields || red == 0xFF0000) {
        h.pf = channels8(16, 8, 0, 24);
      } else if (red == 0xFF) {
        h.pf = channels8(0, 8, 16, 24);
      } else if (red == 0xFF00) {
        h.pf = channels8(8, 16, 24, 0);
      } else {
        h.pf = channels8(24, 16, 8, 0);
      }
      break;
  }
  return true;
}

// Bytes of all rows, or -1 when that is beyond a 32-bit image or more than
// the file still holds.
int64_t pixelBytes(void* file, const BmpHeader& h) {
  const int64_t bytes = h.bytesPerLine * h.height;
  if (bytes > std::numeric_limits<int32_t>::max()) return -1;
  const long left = ZVG_bytesLeft(file);
  if (left >= 0 && left < bytes) return -1;
  return bytes;
}

}  // namespace

int32_t ZVG_getBitmapFileInfo(void* file, long offset, long, int32_t* width, int32_t* height,
                              int32_t* bitsPerPixel, ZVGPixelFormat* pf) {
  BmpHeader h;
  if (!readHeader(file, offset, false, h)) return 0;
  if (width) *width = h.width;
  if (height) *height = h.height;
  if (bitsPerPixel) *bitsPerPixel = h.bits;
  if (pf && h.bits > 8) *pf = h.pf;
  return 1;
}

ZVGBitmap* ZVG_loadBitmapFile(void* file, long offset, long, int32_t loadPalette) {
  BmpHeader h;
  if (!readHeader(file, offset, loadPalette != 0, h)) return nullptr;
  const int64_t bytes = pixelBytes(file, h);
  if (bytes < 0) {
    invalid();
    return nullptr;
  }
  const bool palettized = h.bits <= 8;
  const size_t area = palettized && !loadPalette ? 0 : size_t(h.paletteArea);
  auto* bmp = static_cast<ZVGBitmap*>(ZVG_calloc(1, sizeof(ZVGBitmap) + area + size_t(bytes)));
  if (!bmp) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  auto* extra = reinterpret_cast<uint8_t*>(bmp + 1);
  bmp->width = h.width;
  bmp->height = h.height;
  bmp->bitsPerPixel = h.bits;
  bmp->bytesPerLine = int32_t(h.bytesPerLine);
  bmp->surface = extra + area;
  if (!palettized) {
    bmp->pf = reinterpret_cast<ZVGPixelFormat*>(extra);
    *bmp->pf = h.pf;
  } else if (area) {
    bmp->pal = reinterpret_cast<ZVGPaletteEntry*>(extra);
    std::memcpy(bmp->pal, h.pal, area);
  }
  auto* rows = static_cast<uint8_t*>(bmp->surface);
  for (int32_t i = 0; i < h.height; i++) {
    const int32_t r = h.topDown ? i : h.height - 1 - i;
    uint8_t* dst = rows + size_t(r) * size_t(h.bytesPerLine);
    if (ZVG_readBytes(file, dst, size_t(h.bytesPerLine)) != size_t(h.bytesPerLine)) {
      ZVG_free(bmp);
      invalid();
      return nullptr;
    }
    if (h.bits == 4) swapNibbles(dst, size_t(h.bytesPerLine));
  }
  return bmp;
}

int32_t ZVG_loadBitmapIntoDC(ZVGDC* dc, void* file, long offset, long, int32_t x, int32_t y,
                             int32_t loadPalette) {
  // The file's palette is read either way: without loadPalette it is not
  // set on the DC, but a picture drawn into a DC of another depth still
  // takes its colours from it.
  BmpHeader h;
  if (!dc || !readHeader(file, offset, true, h)) return 0;
  if (pixelBytes(file, h) < 0) return invalid();
  if (h.bits == 1) {
    // Blits take no 1-bit source: refused before anything is drawn.
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return 0;
  }
  const bool palettized = h.bits <= 8;
  ZVGDC* prev = ZVG_currentDC;
  ZVGDC* row = ZVG_createMemoryDC(h.width, 1, h.bits, palettized ? nullptr : &h.pf);
  if (!row) return 0;
  if (ZVG_currentDC != prev) ZVG_makeCurrentDC(prev);

  auto realize = [dc](int32_t count) {
    if (ZVG_getActivePage(dc) == ZVG_getVisualPage(dc)) ZVG_realizePalette(dc, count, 0, 0);
  };
  if (palettized) {
    ZVGPaletteEntry pal[256];
    std::memcpy(pal, h.pal, sizeof pal);
    ZVG_setPalette(row, pal, 1 << h.bits, 0);
  }
  if (loadPalette && (h.bits == 4 || h.bits == 8)) {
    const int32_t count = h.paletteArea / 4;
    ZVGPaletteEntry pal[256];
    std::memcpy(pal, h.pal, sizeof pal);
    ZVG_setPalette(dc, pal, count, 0);
    realize(count);
  } else if (loadPalette && dc->bitsPerPixel == 8 && !palettized) {
    // The driver's default palette, or the library's own when the driver
    // has none (memory DCs).
    ZVGPaletteEntry def[256];
    ZVG_getDefaultPalette(def);
    ZVG_getDefaultPalette(dc, def);
    ZVG_setPalette(row, def, 256, 0);
    ZVG_getDefaultPalette(def);
    ZVG_getDefaultPalette(dc, def);
    ZVG_setPalette(dc, def, ZVG_getPaletteSize(dc), 0);
    realize(ZVG_getPaletteSize(dc));
  }

  // With the palette check off a picture of the DC's depth goes in as raw
  // indices, whatever either palette holds.
  const int32_t check = ZVG_setIdentityPaletteCheck(0);
  std::vector<uint8_t> line(size_t(h.bytesPerLine));
  bool ok = true;
  for (int32_t i = 0; i < h.height; i++) {
    const int32_t r = h.topDown ? i : h.height - 1 - i;
    if (ZVG_readBytes(file, line.data(), line.size()) != line.size()) {
      ok = false;
      break;
    }
    if (h.bits == 4) swapNibbles(line.data(), line.size());
    std::memcpy(row->surface, line.data(),
                std::min<size_t>(line.size(), size_t(row->bytesPerLine)));
    if (int64_t{y} + r > std::numeric_limits<int32_t>::max()) continue;
    ZVG_bitBlt(dc, row, 0, 0, h.width, 1, x, y + r, 0);
  }
  ZVG_setIdentityPaletteCheck(check);
  ZVG_destroyDC(row);
  if (!ok) return invalid();
  return 1;
}
