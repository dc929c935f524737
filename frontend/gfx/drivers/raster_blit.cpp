/*
 * Fills the blit, image, save-area, stretch, colour-key, scan and styled-line entries of the
 * render vector for 8-, 15/16-, 24- and 32-bit packed surfaces. There is one template instance per
 * byte depth B, chosen in ZVG_packBlitVectors. The stretch and translation entries first pick a
 * Conv from the source and destination formats; rowsFor maps it to row routines the depth
 * supports, and an empty set sends the call to the generic software routines instead. Row routines
 * move raw bytes through the pixel_access loads and stores. Most entries draw the coordinates they
 * are given, while putMonoImage clips to the DC's absolute clip rectangle and saveArea and the
 * scans clamp to the surface.
 */
#include "frontend/gfx/drivers/raster_blit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/common_driver.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/pixel_access.h"
#include "frontend/gfx/drivers/raster.h"
#include "frontend/gfx/image_transfer.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/startup.h"

namespace {

using namespace zvgpix;

// How a source pixel becomes a destination pixel on the fast paths. The
// 24-bit RGB source has its bytes in the order blue, green, red.
enum class Conv {
  // The source and destination formats are the same, so bytes move unchanged.
  Copy,
  // The first and third bytes are exchanged.
  Swap24,
  // ToArgb through ToBgra name the 32-bit destination layout; the reserved byte is written as 0.
  ToArgb,
  ToAbgr,
  ToRgba,
  ToBgra,
  // To565 and To555 keep the top bits of each 8-bit channel.
  To565,
  To555,
  // Produces an 8-bit halftone palette index.
  ToHalftone,
  // No fast path exists for the pair; callers use the generic routine.
  None,
};

// Red at 16, green at 8, blue at 0, each an 8-bit field, which puts the blue byte first in memory.
bool isRgb24(const ZVGPixelFormat& pf) {
  return pf.redPos == 16 && pf.greenPos == 8 && pf.bluePos == 0 && pf.redMask == 255 &&
         pf.greenMask == 255 && pf.blueMask == 255;
}
bool isBgr24(const ZVGPixelFormat& pf) {
  return pf.redPos == 0 && pf.greenPos == 8 && pf.bluePos == 16 && pf.redMask == 255 &&
         pf.greenMask == 255 && pf.blueMask == 255;
}

// Compares positions only, not masks.
bool samePositions(const ZVGPixelFormat& a, const ZVGPixelFormat& b) {
  return a.redPos == b.redPos && a.greenPos == b.greenPos && a.bluePos == b.bluePos;
}

// The conversion from an RGB 24-bit source into dst's format.
Conv fromRgb24(const ZVGDC* dst) {
  // A 24-bit destination that is neither RGB nor BGR gets None.
  switch (dst->bitsPerPixel) {
    case 32:
      switch (ZVG_packLayout(dst)) {
        case ZVG_LAYOUT_ARGB:
          return Conv::ToArgb;
        case ZVG_LAYOUT_ABGR:
          return Conv::ToAbgr;
        case ZVG_LAYOUT_RGBA:
          return Conv::ToRgba;
        default:
          // BGRA is the only other layout ZVG_packLayout yields at 32 bits.
          return Conv::ToBgra;
      }
    case 24:
      return isRgb24(dst->pf) ? Conv::Copy : isBgr24(dst->pf) ? Conv::Swap24 : Conv::None;
    case 16:
      return Conv::To565;
    case 15:
      return Conv::To555;
    case 8:
      return Conv::ToHalftone;
    default:
      return Conv::None;
  }
}

Conv chooseConv(const ZVGDC* dst, const ZVGDC* src, int32_t sameColors) {
  // An RGB 24-bit source is tested first, so it converts to any depth even when the two depths
  // differ.
  if (src->bitsPerPixel == 24 && isRgb24(src->pf)) return fromRgb24(dst);
  if (src->bitsPerPixel != dst->bitsPerPixel) return Conv::None;
  switch (src->bitsPerPixel) {
    case 8:
      // Palette indexes are copied only when the caller says both palettes hold the same colours.
      return sameColors ? Conv::Copy : Conv::None;
    case 15:
    case 16:
      // At equal depth a 15- or 16-bit pair has one layout, so the pixels copy as they are.
      return Conv::Copy;
    case 24:
      if (samePositions(src->pf, dst->pf)) return Conv::Copy;
      // Only BGR to RGB is swapped here; RGB to BGR is already handled through fromRgb24.
      return isBgr24(src->pf) && isRgb24(dst->pf) ? Conv::Swap24 : Conv::None;
    case 32:
      // Different channel layouts at one depth must not be copied unchanged.
      return samePositions(src->pf, dst->pf) ? Conv::Copy : Conv::None;
    default:
      return Conv::None;
  }
}

// x is the dither column of the destination pixel (see ditherColumn).
template <Conv C>
inline uint32_t convertRgb(const uint8_t* s, int32_t x, int32_t y) {
  // b0 is blue, b1 green and b2 red. For example, To565 of (0, 0, 255) gives (255 << 8) & 0xF800 =
  // 0xF800.
  uint32_t b0 = s[0], b1 = s[1], b2 = s[2];
  if constexpr (C == Conv::ToArgb) return b0 | b1 << 8 | b2 << 16;
  if constexpr (C == Conv::ToAbgr) return b2 | b1 << 8 | b0 << 16;
  if constexpr (C == Conv::ToRgba) return b0 << 8 | b1 << 16 | b2 << 24;
  if constexpr (C == Conv::ToBgra) return b2 << 8 | b1 << 16 | b0 << 24;
  if constexpr (C == Conv::To565) return (b0 >> 3) | ((b1 << 3) & 0x7E0) | ((b2 << 8) & 0xF800);
  if constexpr (C == Conv::To555) return (b0 >> 3) | ((b1 << 2) & 0x3E0) | ((b2 << 7) & 0x7C00);
  if constexpr (C == Conv::Swap24) return b2 | b1 << 8 | b0 << 16;
  // The halftone lookup gets the packed colour red << 16 | green << 8 | blue.
  if constexpr (C == Conv::ToHalftone) return ZVG_halftoneIndex(b2 << 16 | b1 << 8 | b0, y, x);
  return 0;
}

// Where a converted pixel is dithered. These portable stretches read the
// threshold table by the low bits of the destination byte's address first
// and the destination row second, the other way round from the optimised
// routines; the other conversions do not look at the position.
template <Conv C>
inline int32_t ditherColumn(const uint8_t* d, int32_t x) {
  // The halftone column is the low three bits of the destination address.
  if constexpr (C == Conv::ToHalftone) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(d) & 7);
  } else {
    return x;
  }
}

// A copy reads destination-sized pixels; every conversion reads 3-byte RGB.
template <int DB, Conv C>
constexpr int kSrcBytes = C == Conv::Copy ? DB : 3;

template <int DB, Conv C>
inline uint32_t fetch(const uint8_t* s, int32_t x, int32_t y) {
  if constexpr (C == Conv::Copy) {
    return load<DB>(s);
  } else {
    return convertRgb<C>(s, x, y);
  }
}

// Converts n pixels (x is the first destination column, for dithering).
template <int DB, Conv C>
void convertRow(uint8_t* d, const uint8_t* s, int32_t n, int32_t x, int32_t y) {
  // n counts pixels, and d and s both advance by whole pixels.
  if constexpr (C == Conv::Copy) {
    std::memcpy(d, s, size_t(n) * DB);
  } else if constexpr (C == Conv::ToArgb) {
    // Four 3-byte pixels are three 32-bit words.
    int32_t i = 0;
    // In each block, p[0] is the low three bytes of w[0]. p[1] is w[0]'s top byte with w[1]'s low
    // two bytes, and p[2] is w[1]'s top two bytes with w[2]'s low byte. p[3] is w[2]'s top three
    // bytes, and the masks and shift leave the top byte 0.
    for (; i + 4 <= n; i += 4, s += 12, d += 16) {
      uint32_t w[3], p[4];
      std::memcpy(w, s, 12);
      p[0] = w[0] & 0xFFFFFF;
      p[1] = (w[0] >> 24 | w[1] << 8) & 0xFFFFFF;
      p[2] = (w[1] >> 16 | w[2] << 16) & 0xFFFFFF;
      p[3] = w[2] >> 8;
      std::memcpy(d, p, 16);
    }
    // The leftover one to three pixels are converted one by one.
    for (; i < n; i++, s += 3, d += 4) store<4>(d, fetch<4, C>(s, x + i, y));
  } else {
    // Each pixel is fetched at its own dither column, taken from its destination address.
    for (int32_t i = 0; i < n; i++, s += 3, d += DB)
      store<DB>(d, fetch<DB, C>(s, ditherColumn<C>(d, x + i), y));
  }
}

// Each source pixel written twice side by side.
template <int DB, Conv C>
void doubleRow(uint8_t* d, const uint8_t* s, int32_t n, int32_t x, int32_t y) {
  // Writes 2n destination pixels from n source pixels.
  constexpr int SB = kSrcBytes<DB, C>;
  if constexpr (C == Conv::Copy && DB == 4) {
    for (int32_t i = 0; i < n; i++) {
      uint32_t v;
      std::memcpy(&v, s + 4 * i, 4);
      // Both halves of the 64-bit word hold v, so one store writes both copies.
      uint64_t w = v | (uint64_t{v} << 32);
      std::memcpy(d + 8 * i, &w, 8);
    }
  } else if constexpr (C == Conv::Copy && DB == 2) {
    for (int32_t i = 0; i < n; i++) {
      uint16_t v;
      std::memcpy(&v, s + 2 * i, 2);
      uint32_t w = v * 0x10001u;
      std::memcpy(d + 4 * i, &w, 4);
    }
  } else if constexpr (C == Conv::Copy && DB == 1) {
    for (int32_t i = 0; i < n; i++) {
      // A byte 0x7F becomes 0x7F7F.
      uint16_t w = static_cast<uint16_t>(s[i] * 0x101u);
      std::memcpy(d + 2 * i, &w, 2);
    }
  } else {
    // The second pixel copies the first one just stored, except in halftone, where it is fetched
    // again for its own column.
    for (int32_t i = 0; i < n; i++, s += SB, d += 2 * DB) {
      store<DB>(d, fetch<DB, C>(s, ditherColumn<C>(d, x + 2 * i), y));
      store<DB>(d + DB, C == Conv::ToHalftone
                            ? fetch<DB, C>(s, ditherColumn<C>(d + DB, x + 2 * i + 1), y)
                            : load<DB>(d));
    }
  }
}

// Source pixel i written counts[i] times.
template <int DB, Conv C, class Count>
void expandRow(uint8_t* d, const uint8_t* s, int32_t n, const Count* counts, int32_t x, int32_t y) {
  // A count of zero or less drops that source pixel. For example, counts {2, 0, 1} write s0 s0 s2.
  // In halftone each copy is fetched again, because x and d move on with every destination pixel.
  constexpr int SB = kSrcBytes<DB, C>;
  for (int32_t i = 0; i < n; i++, s += SB) {
    int32_t c = static_cast<int32_t>(counts[i]);
    if (c <= 0) continue;
    uint32_t v = fetch<DB, C>(s, ditherColumn<C>(d, x), y);
    for (int32_t k = 0; k < c; k++, d += DB, x++) {
      if constexpr (C == Conv::ToHalftone) v = fetch<DB, C>(s, ditherColumn<C>(d, x), y);
      store<DB>(d, v);
    }
  }
}

// Destination pixel k takes source pixel columns[k] (a byte offset into the
// row): the same pixels as expandRow, walked by the destination, so that a
// shrink reads only the columns it keeps and has no branch per pixel.
template <int DB, Conv C>
void gatherRow(uint8_t* d, const uint8_t* s, int32_t n, const uint32_t* columns, int32_t x,
               int32_t y) {
  // columns holds byte offsets, so each 16- or 32-bit copy is a single load and store.
  if constexpr (C == Conv::Copy && DB == 2) {
    auto* out = reinterpret_cast<uint16_t*>(d);
    for (int32_t k = 0; k < n; k++) {
      uint16_t v;
      std::memcpy(&v, s + columns[k], 2);
      std::memcpy(out + k, &v, 2);
    }
  } else if constexpr (C == Conv::Copy && DB == 4) {
    for (int32_t k = 0; k < n; k++) std::memcpy(d + 4 * k, s + columns[k], 4);
  } else {
    for (int32_t k = 0; k < n; k++, d += DB)
      store<DB>(d, fetch<DB, C>(s + columns[k], ditherColumn<C>(d, x + k), y));
  }
}

template <int DB>
using RowFn = void (*)(uint8_t* d, const uint8_t* s, int32_t n, int32_t x, int32_t y);
template <int DB>
using GatherFn = void (*)(uint8_t* d, const uint8_t* s, int32_t n, const uint32_t* columns,
                          int32_t x, int32_t y);

// A null member means the depth has no fast row of that kind for the conversion.
template <int DB>
struct RowSet {
  RowFn<DB> convert = nullptr;
  RowFn<DB> doubled = nullptr;
  GatherFn<DB> gather = nullptr;
};

template <int DB, Conv C>
constexpr RowSet<DB> rowSet() {
  return {convertRow<DB, C>, doubleRow<DB, C>, gatherRow<DB, C>};
}

// The row routines of a conversion that the depth DB supports.
template <int DB>
RowSet<DB> rowsFor(Conv c) {
  // A copy exists at every depth; other conversions only where their destination size matches DB.
  if (c == Conv::Copy) return rowSet<DB, Conv::Copy>();
  if constexpr (DB == 4) {
    switch (c) {
      case Conv::ToArgb:
        return rowSet<4, Conv::ToArgb>();
      case Conv::ToAbgr:
        return rowSet<4, Conv::ToAbgr>();
      case Conv::ToRgba:
        return rowSet<4, Conv::ToRgba>();
      case Conv::ToBgra:
        return rowSet<4, Conv::ToBgra>();
      default:
        break;
    }
  } else if constexpr (DB == 3) {
    if (c == Conv::Swap24) return rowSet<3, Conv::Swap24>();
  } else if constexpr (DB == 2) {
    if (c == Conv::To565) return rowSet<2, Conv::To565>();
    if (c == Conv::To555) return rowSet<2, Conv::To555>();
  } else {
    if (c == Conv::ToHalftone) return rowSet<1, Conv::ToHalftone>();
  }
  // An empty set sends the caller to the software fallback.
  return {};
}

// The runtime counterpart of kSrcBytes, for choosing a row's start byte.
int32_t srcBytesOf(Conv c, int32_t dstBytes) {
  return c == Conv::Copy ? dstBytes : 3;
}

// ---- scanline entries (14, 15, 23, 24) ----

template <int B>
void putScanLineDouble(ZVGDC* dc, int32_t y, int32_t x, int32_t count, const void* src) {
  // Writes 2 × count pixels starting at x.
  if (count <= 0) return;
  doubleRow<B, Conv::Copy>(address<B>(*dc, x, y), static_cast<const uint8_t*>(src), count, x, y);
}

template <int B>
void putScanLineStretch(ZVGDC* dc, int32_t y, int32_t x, int32_t count, const void* src,
                        const uint8_t* counts) {
  // Counts are bytes, so one source pixel can fill at most 255 destination pixels.
  if (count <= 0) return;
  expandRow<B, Conv::Copy, uint8_t>(address<B>(*dc, x, y), static_cast<const uint8_t*>(src), count,
                                    counts, x, y);
}

template <int B>
void srcKeyRow(uint8_t* d, const uint8_t* s, int32_t n, uint32_t key) {
  // The key is cut to the pixel width so bits above it cannot stop a match. Source pixels equal to
  // the key are not written.
  key &= kPixelMask<B>;
  if constexpr (B == 4) {
    int32_t i = 0;
    // Each block reads eight source and eight destination pixels and writes all 32 bytes back,
    // keeping the old destination pixel wherever the source equals the key.
    for (; i + 8 <= n; i += 8) {
      uint32_t v[8], o[8];
      std::memcpy(v, s + 4 * i, 32);
      std::memcpy(o, d + 4 * i, 32);
      for (int k = 0; k < 8; k++) o[k] = v[k] == key ? o[k] : v[k];
      std::memcpy(d + 4 * i, o, 32);
    }
    for (; i < n; i++) {
      uint32_t v = load<4>(s + 4 * i);
      if (v != key) store<4>(d + 4 * i, v);
    }
  } else {
    for (int32_t i = 0; i < n; i++, s += B, d += B) {
      uint32_t v = load<B>(s);
      if (v != key) store<B>(d, v);
    }
  }
}

template <int B>
void dstKeyRow(uint8_t* d, const uint8_t* s, int32_t n, uint32_t key) {
  // Here the test is on the destination: a source pixel lands only where the destination pixel
  // equals the key.
  key &= kPixelMask<B>;
  for (int32_t i = 0; i < n; i++, s += B, d += B) {
    if (load<B>(d) == key) store<B>(d, load<B>(s));
  }
}

template <int B>
void putSrcTransScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, const void* src,
                         ZVGColor key) {
  // x2 is exclusive, so an empty or reversed span draws nothing.
  if (x2 <= x1) return;
  srcKeyRow<B>(address<B>(*dc, x1, y), static_cast<const uint8_t*>(src), x2 - x1, key);
}

template <int B>
void putDstTransScanLine(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, const void* src,
                         ZVGColor key) {
  if (x2 <= x1) return;
  dstKeyRow<B>(address<B>(*dc, x1, y), static_cast<const uint8_t*>(src), x2 - x1, key);
}

// ---- monochrome image (25) ----

template <int B>
void putMonoImage(ZVGDC* dc, int32_t x, int32_t y, int32_t byteWidth, int32_t height,
                  const uint8_t* image) {
  // One bit per pixel, with the most significant bit leftmost. Set bits are drawn in colorPixel
  // under writeMode, and clear bits leave the surface alone.
  if (byteWidth <= 0 || height <= 0 || !image) return;
  const ZVGRect& clip = dc->clipAbs;
  int64_t w = int64_t{byteWidth} * 8;
  // Row numbers are relative to the image, and clip.bottom is exclusive.
  int64_t firstRow = std::max<int64_t>(0, int64_t{clip.top} - y);
  int64_t endRow = std::min<int64_t>(height, int64_t{clip.bottom} - y);
  if (firstRow >= endRow) return;
  // An image wholly left or right of the clip draws nothing.
  if (x + w - 1 < clip.left || x >= clip.right) return;
  int32_t firstByte = 0, lastByte = byteWidth - 1;
  uint8_t firstMask = 0xFF, lastMask = 0xFF;
  // For example, x = 5 with clip.left = 8 gives k = 3, so firstByte is 0 and firstMask is 0x1F,
  // keeping the pixels at 8 to 12.
  if (x < clip.left) {
    int64_t k = int64_t{clip.left} - x;
    firstByte = static_cast<int32_t>(k / 8);
    firstMask = static_cast<uint8_t>(0xFF >> (k % 8));
  }
  // For example, x = 0, two bytes wide, with clip.right = 12 gives m = 4, so lastByte is 1 and
  // lastMask is 0xF0, keeping the pixels at 8 to 11.
  if (x + w > clip.right) {
    int64_t m = x + w - clip.right;
    lastByte = byteWidth - 1 - static_cast<int32_t>(m / 8);
    lastMask = static_cast<uint8_t>(0xFF << (m % 8));
  }
  // The colour is cut to the pixel width, so the 16- and 8-bit repeated halves are dropped.
  uint32_t color = dc->colorPixel & kPixelMask<B>;
  int32_t op = dc->writeMode;
  for (int64_t row = firstRow; row < endRow; row++) {
    // Image rows are exactly byteWidth apart.
    const uint8_t* bits = image + row * byteWidth;
    uint8_t* line = address<B>(*dc, 0, static_cast<int32_t>(y + row));
    for (int32_t b = firstByte; b <= lastByte; b++) {
      uint8_t v = bits[b];
      if (b == firstByte) v &= firstMask;
      if (b == lastByte) v &= lastMask;
      if (!v) continue;
      int64_t px = x + int64_t{b} * 8;
      for (int bit = 0; bit < 8; bit++) {
        if (!(v & (0x80 >> bit))) continue;
        uint8_t* p = line + (px + bit) * B;
        store<B>(p, op == 0 ? color : combine(load<B>(p), color, op));
      }
    }
  }
}

// ---- images (27, 28) ----

// n bytes, sizeof(T) <= n <= 2 sizeof(T), as a first and a last word that
// may overlap.
template <class T>
inline void copyEnds(uint8_t* d, const uint8_t* s, size_t n) {
  // For example, n = 12 with 8-byte words copies bytes 0 to 7 and 4 to 11; the overlap is written
  // twice with the same bytes.
  T head, tail;
  std::memcpy(&head, s, sizeof head);
  std::memcpy(&tail, s + n - sizeof tail, sizeof tail);
  std::memcpy(d, &head, sizeof head);
  std::memcpy(d + n - sizeof tail, &tail, sizeof tail);
}

// One row of an image copy between two surfaces. Rows of rectangles a few
// dozen pixels wide are short: moved inline, 16 bytes at a time with the
// last 16 overlapping, they skip a library call per row.
inline void copyRow(uint8_t* d, const uint8_t* s, size_t n) {
  // For example, n = 40 copies at 0 and 16 in the loop, then bytes 24 to 39 as the overlapping
  // last block.
  if (n > 256) {
    std::memcpy(d, s, n);
  } else if (n >= 16) {
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(d + i, s + i, 16);
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    copyEnds<uint64_t>(d, s, n);
  } else if (n >= 4) {
    copyEnds<uint32_t>(d, s, n);
  } else {
    for (size_t i = 0; i < n; i++) d[i] = s[i];
  }
}

template <int B>
void getImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
              int32_t dstY, int32_t op, void* dst, int32_t dstBytesPerLine) {
  // Reads the rectangle left..right by top..bottom, right and bottom exclusive, and combines each
  // row into dst at (dstX, dstY) with pitch dstBytesPerLine.
  if (right <= left || bottom <= top) return;
  auto* d = static_cast<uint8_t*>(dst) + intptr_t{dstY} * dstBytesPerLine + intptr_t{dstX} * B;
  size_t bytes = size_t(right - left) * B;
  for (int32_t y = top; y < bottom; y++, d += dstBytesPerLine) {
    combineBytes(d, address<B>(*dc, left, y), bytes, op);
  }
}

template <int B>
void putImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
              int32_t dstY, int32_t op, const void* src, int32_t srcBytesPerLine) {
  // The rectangle is in the source buffer, and its rows land at (dstX, dstY) on the DC.
  if (right <= left || bottom <= top) return;
  if (op != 0) {
    ZVG_putImage(dc, left, top, right, bottom, dstX, dstY, op, src, srcBytesPerLine);
    return;
  }
  auto* s = static_cast<const uint8_t*>(src) + intptr_t{top} * srcBytesPerLine + intptr_t{left} * B;
  size_t bytes = size_t(right - left) * B;
  // When both pitches equal the row size, the rows are contiguous on both sides and one memcpy
  // moves them all.
  if (int64_t{srcBytesPerLine} == int64_t(bytes) && dc->bytesPerLine == srcBytesPerLine) {
    // Whole rows of equal pitch: one block.
    std::memcpy(address<B>(*dc, dstX, dstY), s, bytes * size_t(bottom - top));
    return;
  }
  for (int32_t y = dstY; y < dstY + (bottom - top); y++, s += srcBytesPerLine) {
    copyRow(address<B>(*dc, dstX, y), s, bytes);
  }
}

// ---- save areas (29, 30, 31) ----

// Block header: row bytes and rows (u16 each), then the first saved pixel
// as x and y (i32 each); the rows follow.
constexpr size_t kSaveHeader = 12;

// Pixels per 4-byte word for 1 and 2 bytes; 24-bit areas widen to 4 pixels (12 bytes) and 32-bit
// ones to 1 pixel.
template <int B>
constexpr int32_t kSaveAlign = B == 4   ? 1
                               : B == 2 ? 2
                                        : 4;

template <int B>
int32_t areaSize(ZVGDC*, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  constexpr int64_t a = kSaveAlign<B>;
  int64_t l = int64_t{left} & ~(a - 1);
  int64_t r = (int64_t{right} + a - 1) & ~(a - 1);
  int64_t size = std::max<int64_t>(0, r - l) * B * std::max<int64_t>(0, int64_t{bottom} - top);
  return static_cast<int32_t>(std::min<int64_t>(size + 18, std::numeric_limits<int32_t>::max()));
}

// These store and read the header fields low byte first, whatever the host's byte order.
void writeU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void writeI32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
uint32_t readU16(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8);
}
int32_t readI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                              (uint32_t{p[3]} << 24));
}

template <int B>
void saveArea(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, void* buffer) {
  auto* out = static_cast<uint8_t*>(buffer);
  constexpr int32_t a = kSaveAlign<B>;
  // Widened to whole words, but never past the end of the row.
  int32_t l = std::max(0, left) & ~(a - 1);
  int32_t r = static_cast<int32_t>(
      std::min<int64_t>((int64_t{right} + a - 1) & ~int64_t{a - 1}, int64_t{dc->maxX} + 1));
  int32_t t = std::max(0, top);
  int32_t b = std::min(bottom, dc->maxY + 1);
  int64_t rowBytes = r > l ? int64_t{r - l} * B : 0;
  int64_t rows = b > t ? b - t : 0;
  // An empty area, or one with more than 0xFFFF row bytes or rows, is saved with both counts 0,
  // and no rows follow the header.
  if (rowBytes > 0xFFFF || rows > 0xFFFF || rowBytes == 0 || rows == 0) rowBytes = rows = 0;
  writeU16(out, static_cast<uint32_t>(rowBytes));
  writeU16(out + 2, static_cast<uint32_t>(rows));
  writeI32(out + 4, l);
  writeI32(out + 8, t);
  out += kSaveHeader;
  for (int64_t y = 0; y < rows; y++, out += rowBytes) {
    std::memcpy(out, address<B>(*dc, l, static_cast<int32_t>(t + y)), size_t(rowBytes));
  }
}

template <int B>
void restoreArea(ZVGDC* dc, const void* buffer) {
  auto* in = static_cast<const uint8_t*>(buffer);
  int32_t rowBytes = static_cast<int32_t>(readU16(in));
  int32_t rows = static_cast<int32_t>(readU16(in + 2));
  int32_t x = readI32(in + 4);
  int32_t y = readI32(in + 8);
  // A block that does not fit this DC (made on another) restores nothing.
  if (x < 0 || y < 0 || rowBytes % B != 0 || int64_t{x} + rowBytes / B > int64_t{dc->maxX} + 1 ||
      int64_t{y} + rows > int64_t{dc->maxY} + 1) {
    return;
  }
  in += kSaveHeader;
  for (int32_t j = 0; j < rows; j++, in += rowBytes) {
    std::memcpy(address<B>(*dc, x, y + j), in, size_t(rowBytes));
  }
}

// ---- stretch blits (32, 33, 34) ----

template <int B>
void stretch1x2(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal, int32_t sameColors) {
  // Each source row is written twice, one under the other, at unchanged width.
  Conv c = chooseConv(dst, src, sameColors);
  RowSet<B> rows = rowsFor<B>(c);
  if (!rows.convert) {
    ZVG_swBlitDoubleY(dst, src, left, top, right, bottom, dstX, dstY, pal, sameColors);
    return;
  }
  int32_t w = right - left;
  if (w <= 0) return;
  int32_t sb = srcBytesOf(c, B);
  size_t bytes = size_t(w) * B;
  for (int32_t j = 0; j < bottom - top; j++) {
    const uint8_t* s = static_cast<const uint8_t*>(src->surface) +
                       intptr_t{top + j} * src->bytesPerLine + intptr_t{left} * sb;
    int32_t y = dstY + 2 * j;
    rows.convert(address<B>(*dst, dstX, y), s, w, dstX, y);
    // Halftone rows are converted again for their own row's dither; other conversions copy the
    // finished row.
    if (c == Conv::ToHalftone) {
      rows.convert(address<B>(*dst, dstX, y + 1), s, w, dstX, y + 1);
    } else {
      std::memcpy(address<B>(*dst, dstX, y + 1), address<B>(*dst, dstX, y), bytes);
    }
  }
}

template <int B>
void stretch2x2(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal, int32_t sameColors) {
  // Doubles both ways: each row is widened with the doubled routine and then repeated.
  Conv c = chooseConv(dst, src, sameColors);
  RowSet<B> rows = rowsFor<B>(c);
  if (!rows.doubled) {
    ZVG_swBlitDouble(dst, src, left, top, right, bottom, dstX, dstY, pal, sameColors);
    return;
  }
  int32_t w = right - left;
  if (w <= 0) return;
  int32_t sb = srcBytesOf(c, B);
  size_t bytes = size_t(w) * 2 * B;
  for (int32_t j = 0; j < bottom - top; j++) {
    const uint8_t* s = static_cast<const uint8_t*>(src->surface) +
                       intptr_t{top + j} * src->bytesPerLine + intptr_t{left} * sb;
    int32_t y = dstY + 2 * j;
    rows.doubled(address<B>(*dst, dstX, y), s, w, dstX, y);
    if (c == Conv::ToHalftone) {
      rows.doubled(address<B>(*dst, dstX, y + 1), s, w, dstX, y + 1);
    } else {
      std::memcpy(address<B>(*dst, dstX, y + 1), address<B>(*dst, dstX, y), bytes);
    }
  }
}

template <int B>
void stretchBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t dstX, int32_t dstY, ZVGFix xScale, ZVGFix yScale,
                const ZVGPaletteEntry* pal, int32_t sameColors) {
  // Scales by xScale and yScale; with no gather routine for the pair, the whole call goes to the
  // generic stretch.
  Conv c = chooseConv(dst, src, sameColors);
  RowSet<B> rows = rowsFor<B>(c);
  if (!rows.gather) {
    ZVG_swStretchBlit(dst, src, left, top, right, bottom, dstX, dstY, xScale, yScale, pal,
                      sameColors);
    return;
  }
  int32_t w = right - left;
  if (w <= 0 || bottom <= top) return;
  const int32_t sb = srcBytesOf(c, B);
  // Source pixel i covers destination columns [extent(i), extent(i + 1)).
  const int64_t width = ZVG_stretchExtent(w, xScale);
  // The column table lives in the scratch buffer; wider spans go in pieces.
  constexpr int32_t kChunk = 8192;
  // The scratch buffer holds 8192 column offsets. A wider destination is built in chunks, and
  // every chunk walks all the source rows again.
  auto* columns = static_cast<uint32_t*>(ZVG_scratchBuffer(kChunk * sizeof(uint32_t)));
  int64_t i = 0;
  for (int64_t k0 = 0; k0 < width; k0 += kChunk) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kChunk, width - k0));
    for (int32_t k = 0; k < n; k++) {
      while (i + 1 < w && ZVG_stretchExtent(i + 1, xScale) <= k0 + k) i++;
      columns[k] = static_cast<uint32_t>(i * sb);
    }
    const int32_t x0 = static_cast<int32_t>(dstX + k0);
    // The source bytes this piece of each row reads, for fetching ahead.
    const uint32_t first = columns[0] & ~63u, last = columns[n - 1];
    int32_t y = dstY;
    for (int32_t j = 0; j < bottom - top; j++) {
      // The number of destination rows for source row j; 0 skips the row.
      int32_t repeat = ZVG_stretchRepeat(j, yScale);
      if (repeat <= 0) continue;
      const uint8_t* s = static_cast<const uint8_t*>(src->surface) +
                         intptr_t{top + j} * src->bytesPerLine + intptr_t{left} * sb;
      // A shrink skips whole rows, which the hardware does not foresee: ask
      // for the next row read while this one is gathered.
      int32_t next = j + 1;
      while (next < bottom - top && ZVG_stretchRepeat(next, yScale) <= 0) next++;
      if (next < bottom - top) {
        const uint8_t* ahead = s + intptr_t{next - j} * src->bytesPerLine;
        for (uint32_t o = first; o <= last; o += 64) __builtin_prefetch(ahead + o);
      }
      rows.gather(address<B>(*dst, x0, y), s, n, columns, x0, y);
      // The extra repeats copy the finished row, or gather it again for halftone.
      for (int32_t k = 1; k < repeat; k++) {
        if (c == Conv::ToHalftone) {
          rows.gather(address<B>(*dst, x0, y + k), s, n, columns, x0, y + k);
        } else {
          std::memcpy(address<B>(*dst, x0, y + k), address<B>(*dst, x0, y), size_t(n) * B);
        }
      }
      y += repeat;
    }
  }
}

// Channel moves of a true-colour pair: each destination field is the source
// field shifted and masked, with the same truncation as unpacking to 8 bits
// and packing again.
struct ChannelMoves {
  // Each array is indexed by red, green, blue.
  uint32_t srcShift[3], srcMask[3], up[3], down[3], dstMask[3], dstShift[3];
};

// Fails, so the caller falls back, when a position or adjust lies outside 0 to 31 or a source
// adjust exceeds 8.
bool channelMoves(const ZVGPixelFormat& s, const ZVGPixelFormat& d, ChannelMoves& m) {
  const int32_t sv[3][3] = {{s.redPos, s.redMask, s.redAdjust},
                            {s.greenPos, s.greenMask, s.greenAdjust},
                            {s.bluePos, s.blueMask, s.blueAdjust}};
  const int32_t dv[3][3] = {{d.redPos, d.redMask, d.redAdjust},
                            {d.greenPos, d.greenMask, d.greenAdjust},
                            {d.bluePos, d.blueMask, d.blueAdjust}};
  for (int c = 0; c < 3; c++) {
    for (int k : {0, 2}) {
      if (sv[c][k] < 0 || sv[c][k] > 31 || dv[c][k] < 0 || dv[c][k] > 31) return false;
    }
    // The 8-bit value (field << srcAdjust) & 0xFF, then >> dstAdjust: one
    // net shift of a field cut to what survives the 8 bits.
    uint32_t adjust = uint32_t(sv[c][2]);
    if (adjust > 8) return false;
    m.srcShift[c] = uint32_t(sv[c][0]);
    // For example, a 5-6-5 red at 11 with mask 31 and adjust 3, moved to red at 16 with mask 255
    // and adjust 0, gives srcMask 31, up 3, down 0 and dstMask 255: (field << 3) << 16.
    m.srcMask[c] = uint32_t(sv[c][1]) & (0xFFu >> adjust);
    int32_t net = sv[c][2] - dv[c][2];
    m.up[c] = uint32_t(std::max(net, 0));
    m.down[c] = uint32_t(std::max(-net, 0));
    m.dstMask[c] = uint32_t(dv[c][1]) & 0xFF;
    m.dstShift[c] = uint32_t(dv[c][0]);
  }
  return true;
}

template <class V>
inline V moveChannels(V p, const ChannelMoves& m) {
  // The same expression works on a scalar and on the four-lane vector type.
  V v = ((((p >> m.srcShift[0]) & m.srcMask[0]) << m.up[0]) >> m.down[0] & m.dstMask[0])
        << m.dstShift[0];
  v |= ((((p >> m.srcShift[1]) & m.srcMask[1]) << m.up[1]) >> m.down[1] & m.dstMask[1])
       << m.dstShift[1];
  v |= ((((p >> m.srcShift[2]) & m.srcMask[2]) << m.up[2]) >> m.down[2] & m.dstMask[2])
       << m.dstShift[2];
  return v;
}

// Four 32-bit lanes and four 16-bit lanes, as compiler vector types.
typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef uint16_t U16x4 __attribute__((vector_size(8)));

// When both sides are 2 or 4 bytes, four pixels go at a time. A 24-bit side, and any leftover
// pixels, go one by one.
template <int SB, int DB>
void convertTrueRow(uint8_t* d, const uint8_t* s, int32_t n, const ChannelMoves& moves) {
  // A copy the stores cannot alias, so the shifts stay in registers.
  const ChannelMoves m = moves;
  int32_t i = 0;
  if constexpr ((SB == 2 || SB == 4) && (DB == 2 || DB == 4)) {
    // Four pixels at a time in vector registers.
    for (; i + 4 <= n; i += 4) {
      U32x4 p;
      if constexpr (SB == 4) {
        std::memcpy(&p, s + intptr_t{i} * 4, 16);
      } else {
        U16x4 h;
        std::memcpy(&h, s + intptr_t{i} * 2, 8);
        // 16-bit pixels are widened to 32-bit lanes, and narrowing truncates them back.
        p = __builtin_convertvector(h, U32x4);
      }
      U32x4 v = moveChannels(p, m);
      if constexpr (DB == 4) {
        std::memcpy(d + intptr_t{i} * 4, &v, 16);
      } else {
        U16x4 h = __builtin_convertvector(v, U16x4);
        std::memcpy(d + intptr_t{i} * 2, &h, 8);
      }
    }
  }
  for (; i < n; i++)
    store<DB>(d + intptr_t{i} * DB, moveChannels(load<SB>(s + intptr_t{i} * SB), m));
}

// The common 32-bit (red at 16) to 5-6-5 or 5-5-5 rows with fixed shifts.
template <bool Six>
inline uint32_t x888To16Pixel(uint32_t p) {
  // For example, 0x00FF8040 in 5-6-5 gives red 0xF800, green 0x400 and blue 0x08, so 0xFC08.
  return Six ? ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F)
             : ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F);
}

template <bool Six>
void x888To16(uint8_t* d, const uint8_t* s, int32_t n, const ChannelMoves&) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Red and blue move with one multiply-add of their 16-bit halves, green
  // with a mask; the result sits 5 bits up, sign-extended for the pack.
  auto convert = [](__m128i p) {
    // The multiply-add puts blue << 2 and red << 13 (5-6-5) in one lane, with green at bits 10 to
    // 15. Shifting left 11 and arithmetically right 16 nets a shift right of 5, so blue lands at 0
    // to 4, green at 5 to 10 and red at 11 to 15, and the signed pack keeps each value.
    __m128i rb = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)),
                                _mm_set1_epi32(Six ? 0x20000004 : 0x10000004));
    __m128i g = Six ? _mm_and_si128(p, _mm_set1_epi32(0x0000FC00))
                    : _mm_srli_epi32(_mm_and_si128(p, _mm_set1_epi32(0x0000F800)), 1);
    return _mm_srai_epi32(_mm_slli_epi32(_mm_or_si128(rb, g), 11), 16);
  };
  // 16 pixels per round, then 8, then one at a time.
  for (; i + 16 <= n; i += 16) {
    const auto* q = reinterpret_cast<const __m128i*>(s + intptr_t{i} * 4);
    __m128i a = convert(_mm_loadu_si128(q)), b = convert(_mm_loadu_si128(q + 1));
    __m128i c = convert(_mm_loadu_si128(q + 2)), e = convert(_mm_loadu_si128(q + 3));
    auto* o = reinterpret_cast<__m128i*>(d + intptr_t{i} * 2);
    _mm_storeu_si128(o, _mm_packs_epi32(a, b));
    _mm_storeu_si128(o + 1, _mm_packs_epi32(c, e));
  }
  for (; i + 8 <= n; i += 8) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + intptr_t{i} * 4));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + intptr_t{i} * 4 + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + intptr_t{i} * 2),
                     _mm_packs_epi32(convert(a), convert(b)));
  }
#endif
  for (; i < n; i++)
    store<2>(d + intptr_t{i} * 2, x888To16Pixel<Six>(load<4>(s + intptr_t{i} * 4)));
}

template <int DB>
using TrueRowFn = void (*)(uint8_t*, const uint8_t*, int32_t, const ChannelMoves&);

// Picks the row by source pixel size; 8-bit sources get none.
template <int DB>
TrueRowFn<DB> trueRowFor(int32_t srcBits) {
  switch (srcBits) {
    case 32:
      return convertTrueRow<4, DB>;
    case 24:
      return convertTrueRow<3, DB>;
    case 15:
    case 16:
      return convertTrueRow<2, DB>;
    default:
      return nullptr;
  }
}

// ---- translation of 24-bit images (142) ----

template <int B>
void translateImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t dstX, int32_t dstY, int32_t op, const void* src,
                    int32_t srcBytesPerLine, int32_t srcBits, const ZVGPaletteEntry* srcPal,
                    const ZVGPixelFormat* srcFormat, ZVGDC* srcDC) {
  RowSet<B> rows;
  // Only replace is converted here; the generic transfer honours the other modes.
  if (op == 0 && srcBits == 24 && srcFormat && isRgb24(*srcFormat)) {
    // With an RGB 24-bit source this may find a fast row at any depth, including 8-bit halftone.
    rows = rowsFor<B>(fromRgb24(dc));
  }
  // Only 15/16-, 24- and 32-bit destinations are handled here; an 8-bit destination without a fast
  // row goes to the generic transfer.
  if (!rows.convert && op == 0 && B > 1 && srcFormat && right > left) {
    // Any other pair of true-colour formats, channel by channel.
    ChannelMoves moves;
    TrueRowFn<B> row = trueRowFor<B>(srcBits);
    if constexpr (B == 2) {
      // The fixed-shift row replaces the channel moves, but channelMoves must still succeed for it
      // to run.
      if (srcBits == 32 && srcFormat->redPos == 16 && srcFormat->greenPos == 8 &&
          srcFormat->bluePos == 0 && srcFormat->redMask == 255 && srcFormat->greenMask == 255 &&
          srcFormat->blueMask == 255) {
        row = dc->bitsPerPixel == 16 ? x888To16<true> : x888To16<false>;
      }
    }
    if (row && channelMoves(*srcFormat, dc->pf, moves)) {
      int32_t sb = ZVG_bytesPerPixel(srcBits);
      auto* s =
          static_cast<const uint8_t*>(src) + intptr_t{top} * srcBytesPerLine + intptr_t{left} * sb;
      for (int32_t j = 0; j < bottom - top; j++, s += srcBytesPerLine) {
        row(address<B>(*dc, dstX, dstY + j), s, right - left, moves);
      }
      return;
    }
  }
  if (!rows.convert) {
    ZVG_putBitmapTranslated(dc, left, top, right, bottom, dstX, dstY, op, src, srcBytesPerLine,
                            srcBits, srcPal, srcFormat, srcDC);
    return;
  }
  if (right <= left) return;
  // Each source pixel is 3 bytes.
  auto* s = static_cast<const uint8_t*>(src) + intptr_t{top} * srcBytesPerLine + intptr_t{left} * 3;
  for (int32_t j = 0; j < bottom - top; j++, s += srcBytesPerLine) {
    rows.convert(address<B>(*dc, dstX, dstY + j), s, right - left, dstX, dstY + j);
  }
}

// ---- copies inside one DC (143) ----

template <int B>
void bitBltDC(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
              int32_t dstY, int32_t op) {
  int32_t w = right - left;
  int32_t h = bottom - top;
  if (w <= 0 || h <= 0) return;
  // When the destination lies below the source, rows are copied bottom-up so each source row is
  // read before it is overwritten. memmove takes care of overlap within a row.
  bool upward = dstY > top;
  const size_t room = ZVG_state.scratchSize;
  // The number of pixels that fit in the scratch buffer, at most the width.
  const int32_t piece = static_cast<int32_t>(std::min<size_t>(room / B, size_t(w)));
  uint8_t* scratch =
      op != 0 ? static_cast<uint8_t*>(ZVG_scratchBuffer(size_t(piece) * B)) : nullptr;
  for (int32_t k = 0; k < h; k++) {
    int32_t j = upward ? h - 1 - k : k;
    uint8_t* d = address<B>(*dc, dstX, dstY + j);
    const uint8_t* s = address<B>(*dc, left, top + j);
    if (op == 0) {
      std::memmove(d, s, size_t(w) * B);
      continue;
    }
    // Pieces run away from the overlap: each is read whole before it lands.
    int32_t pieces = (w + piece - 1) / piece;
    for (int32_t p = 0; p < pieces; p++) {
      int32_t q = dstX > left ? pieces - 1 - p : p;
      int32_t x0 = q * piece;
      int32_t n = std::min(piece, w - x0);
      std::memcpy(scratch, s + intptr_t{x0} * B, size_t(n) * B);
      combineBytes(d + intptr_t{x0} * B, scratch, size_t(n) * B, op);
    }
  }
}

// ---- colour-key blits (144, 145) ----

template <int B, bool SrcKey>
void keyBlt(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
            int32_t dstX, int32_t dstY, int32_t, ZVGColor key) {
  // The write-mode argument is ignored; only the key decides which pixels land.
  int32_t w = right - left;
  if (w <= 0) return;
  for (int32_t j = 0; j < bottom - top; j++) {
    uint8_t* d = address<B>(*dst, dstX, dstY + j);
    const uint8_t* s = address<B>(*src, left, top + j);
    if constexpr (SrcKey) {
      srcKeyRow<B>(d, s, w, key);
    } else {
      dstKeyRow<B>(d, s, w, key);
    }
  }
}

// ---- colour scans (146 .. 149), on the current DC ----
// A scan stops at max x + 1: the padding of a row is never looked at.

template <int B, bool Equal>
int32_t scanRight(int32_t x, int32_t y, ZVGColor color) {
  // Returns the first x at or after the start whose match with the colour equals Equal. A start
  // past maxX comes back unchanged, a row outside the surface gives maxX + 1, and a negative start
  // begins at 0.
  const ZVGDC& d = ZVG_dc;
  if (y < 0 || y > d.maxY) return d.maxX + 1;
  if (x > d.maxX) return x;
  x = std::max(x, 0);
  color &= kPixelMask<B>;
  const uint8_t* p = address<B>(d, x, y);
  for (; x <= d.maxX; x++, p += B) {
    if ((load<B>(p) == color) == Equal) return x;
  }
  return d.maxX + 1;
}

template <int B, bool Equal>
int32_t scanLeft(int32_t x, int32_t y, ZVGColor color) {
  const ZVGDC& d = ZVG_dc;
  // Mirrors scanRight: a miss, a negative start or a row outside the surface gives -1, and a start
  // past maxX begins at maxX.
  if (y < 0 || y > d.maxY || x < 0) return -1;
  x = std::min(x, d.maxX);
  color &= kPixelMask<B>;
  for (; x >= 0; x--) {
    if ((load<B>(address<B>(d, x, y)) == color) == Equal) return x;
  }
  return -1;
}

// ---- styled line (135) and pixmap span, on the current DC ----

template <int B>
struct StyledWalk {
  uint32_t pattern, current, color;
  ZVGRect clip;
  const ZVGDC* dc;
  // Each visited pixel uses up one pattern bit, even when it is clipped.
  static void visit(void* context, int32_t x, int32_t y) {
    auto* w = static_cast<StyledWalk*>(context);
    if ((w->current & 1) && x >= w->clip.left && x < w->clip.right && y >= w->clip.top &&
        y < w->clip.bottom) {
      store<B>(address<B>(*w->dc, x, y), w->color);
    }
    w->current >>= 1;
    if (w->current == 0) w->current = w->pattern;
  }
};

template <int B>
void styledLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  ZVGDC& d = ZVG_dc;
  // The count advances by the line's pixels even when the pattern draws none.
  int64_t major = std::max(std::abs(int64_t{x2} - x1), std::abs(int64_t{y2} - y1));
  // Only the low 16 bits form the pattern. The count is updated before the empty-pattern return.
  uint32_t pattern = d.lineStipple & 0xFFFF;
  uint32_t count = d.stippleCount;
  // For example, a line from x 0 to 10.0 has major 10 << 16 and adds 11.
  d.stippleCount = count + static_cast<uint32_t>((major >> 16) + 1);
  if (pattern == 0) return;
  // A count past the pattern's highest set bit leaves 0: that pixel stays
  // blank and the walk reloads the whole pattern after it.
  uint32_t current = pattern >> (count & 15);
  StyledWalk<B> walk{pattern, current, d.colorPixel & kPixelMask<B>, d.clipAbs, &d};
  ZVG_walkLineFixedContext(x1, y1, x2, y2, &walk, StyledWalk<B>::visit);
}

template <int B>
void pixmapSpan(int32_t y, int32_t x1, int32_t x2) {
  // x2 is exclusive after the two ends are put in order.
  if (x1 == x2) return;
  if (x2 < x1) std::swap(x1, x2);
  const ZVGDC& d = ZVG_dc;
  // The pen pixmap is 8 × 8, indexed by row y & 7 and column x & 7, so it stays aligned to device
  // coordinates.
  const ZVGColor* row = &d.penPixmap[(y & 7) * 8];
  uint8_t* p = address<B>(d, x1, y);
  for (int32_t x = x1; x < x2; x++, p += B) store<B>(p, row[x & 7]);
}

template <int B>
void install(ZVGDC* dc) {
  ZVGRenderVector& r = dc->r;
  r.putScanLineDouble = putScanLineDouble<B>;
  r.putScanLineStretch = putScanLineStretch<B>;
  r.putSrcTransScanLine = putSrcTransScanLine<B>;
  r.putDstTransScanLine = putDstTransScanLine<B>;
  r.putMonoImage = putMonoImage<B>;
  r.getImage = getImage<B>;
  r.putImage = putImage<B>;
  r.areaSize = areaSize<B>;
  r.saveArea = saveArea<B>;
  r.restoreArea = restoreArea<B>;
  r.stretch1x2 = stretch1x2<B>;
  r.stretch2x2 = stretch2x2<B>;
  r.stretchBlt = stretchBlt<B>;
  r.styledLine = styledLine<B>;
  r.translateImage = translateImage<B>;
  r.bitBltDC = bitBltDC<B>;
  r.srcTransBlt = keyBlt<B, true>;
  r.dstTransBlt = keyBlt<B, false>;
  r.scanRightForColor = scanRight<B, true>;
  r.scanLeftForColor = scanLeft<B, true>;
  r.scanRightWhileColor = scanRight<B, false>;
  r.scanLeftWhileColor = scanLeft<B, false>;
  // 8-bit DCs keep whatever pixmap spans the vector already holds.
  if constexpr (B > 1) {
    r.variant[ZVG_VARIANT_PIXMAP].scanLine = pixmapSpan<B>;
    r.variant[ZVG_VARIANT_WIDE_PIXMAP].scanLine = pixmapSpan<B>;
  }
}

}  // namespace

void ZVG_packBlitVectors(ZVGDC* dc) {
  // The 1- and 4-bit depths, and any other value, install nothing.
  switch (dc->bitsPerPixel) {
    case 32:
      install<4>(dc);
      break;
    case 24:
      install<3>(dc);
      break;
    case 15:
    case 16:
      install<2>(dc);
      break;
    case 8:
      install<1>(dc);
      break;
    default:
      break;
  }
}
