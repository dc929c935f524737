// Spans, rectangles, span lists and trapezoids of the packed surfaces.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/pixel_access.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/drivers/raster.h"

using namespace zvgpix;

namespace {

// 48 bytes hold a whole number of pixels at every depth, so a row is filled
// in 48-byte blocks and a tail that keeps the pixel phase.
constexpr size_t kBlock = 48;

// The pixel is repeated across a 48-byte block once per primitive. uniform is set when all B bytes
// of one pixel are equal, so a row can be a plain memset. For example, a 32-bit pixel 0x7F7F7F7F
// fills with byte 0x7F, while a 16-bit 0x1234 takes the pattern paths.
template <int B>
struct Fill {
  // 16-byte alignment is needed because the SSE2 path loads this block with an aligned load.
  alignas(16) uint8_t bytes[kBlock];
  bool uniform;

  explicit Fill(uint32_t pixel) {
    for (size_t i = 0; i < kBlock; i += B) store<B>(bytes + i, pixel);
    uniform = true;
    for (int i = 1; i < B; i++) uniform = uniform && bytes[i] == bytes[0];
  }

  // Fills n pixels starting at p. 48 is a multiple of every B, so whole blocks never split a pixel
  // and the byte tail starts in phase. For example, B=3 and n=20 give 60 bytes: one 48-byte block,
  // then a 12-byte tail holding four pixels.
  void row(uint8_t* p, size_t n) const {
    size_t count = n * B;
    if (uniform) {
      std::memset(p, bytes[0], count);
      return;
    }
#if defined(__SSE2__)
    // 16 is a multiple of 1, 2 and 4 but not of 3, so only 24-bit rows skip the 16-byte stores.
    // The tail copy from the start of the block stays in phase because only whole 16-byte steps
    // came before it.
    if constexpr (B != 3) {
      // The pattern repeats every 16 bytes: whole 16-byte stores, four at a
      // time, then the tail.
      __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
      for (; count >= 64; count -= 64, p += 64) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), v);
      }
      for (; count >= 16; count -= 16, p += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
      std::memcpy(p, bytes, count);
      return;
    }
#endif
    for (; count >= kBlock; count -= kBlock, p += kBlock) std::memcpy(p, bytes, kBlock);
    std::memcpy(p, bytes, count);
  }

  // The row combined with the pixel under XOR, OR or AND.
  void combineRow(uint8_t* p, size_t n, int32_t mode) const {
    // The row is worked in 8-byte words, six to a block, through memcpy so that p needs no
    // alignment. The last partial block is done byte by byte.
    size_t count = n * B;
    // writeMode 3 is XOR and 2 is OR; every other value falls through to AND.
    auto op = [mode](uint64_t d, uint64_t c) {
      return mode == 3 ? d ^ c : mode == 2 ? d | c : d & c;
    };
    for (; count >= kBlock; count -= kBlock, p += kBlock) {
      for (size_t i = 0; i < kBlock; i += 8) {
        uint64_t d, c;
        std::memcpy(&d, p + i, 8);
        std::memcpy(&c, bytes + i, 8);
        d = op(d, c);
        std::memcpy(p + i, &d, 8);
      }
    }
    for (size_t i = 0; i < count; i++) p[i] = static_cast<uint8_t>(op(p[i], bytes[i]));
  }
};

// The two ends of a span in order; false when it is empty.
bool order(int32_t& x1, int32_t& x2) {
  // Spans are half-open: x2 is not drawn. So x1=10, x2=4 becomes 4..10 and writes pixels 4 to 9.
  if (x1 == x2) return false;
  if (x2 < x1) std::swap(x1, x2);
  return true;
}

template <int B>
void solidSpan(int32_t y, int32_t x1, int32_t x2) {
  if (!order(x1, x2)) return;
  Fill<B>(ZVG_dc.colorPixel).row(address<B>(ZVG_dc, x1, y), size_t(x2 - x1));
}

template <int B>
void opSpan(int32_t y, int32_t x1, int32_t x2) {
  if (!order(x1, x2)) return;
  Fill<B>(ZVG_dc.colorPixel)
      .combineRow(address<B>(ZVG_dc, x1, y), size_t(x2 - x1), ZVG_dc.writeMode);
}

// The pattern is anchored at device (0, 0); bit 7 is column 0.
template <int B>
void patternSpan(int32_t y, int32_t x1, int32_t x2) {
  if (!order(x1, x2)) return;
  const ZVGDC& dc = ZVG_dc;
  // The pattern row is picked by y & 7. For example, x=10 reads bit 7-2=5 of that row.
  uint8_t bits = dc.penPattern[y & 7];
  uint32_t fg = dc.colorPixel, bg = dc.backColorPixel;
  int32_t mode = dc.writeMode;
  // penStyle 2 leaves pixels under clear bits untouched. Otherwise clear bits draw the back
  // colour. Both colours pass through the write mode.
  bool transparent = dc.penStyle == 2;
  uint8_t* p = address<B>(dc, x1, y);
  for (int32_t x = x1; x < x2; x++, p += B) {
    bool on = (bits >> (7 - (x & 7))) & 1;
    if (!on && transparent) continue;
    store<B>(p, combine(load<B>(p), on ? fg : bg, mode));
  }
}

template <int B>
void fillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Fill<B> fill(ZVG_dc.colorPixel);
  // Whole rows with no padding between them are one run.
  if (int64_t{x2 - x1} * B == ZVG_dc.bytesPerLine) {
    // For example, B=2, a 320-pixel width and a 640-byte pitch give a single 320*(y2-y1) pixel
    // fill.
    fill.row(address<B>(ZVG_dc, x1, y1), size_t(x2 - x1) * size_t(y2 - y1));
    return;
  }
  for (int32_t y = y1; y < y2; y++) fill.row(address<B>(ZVG_dc, x1, y), size_t(x2 - x1));
}

template <int B>
void fillSpanList(int32_t y, int32_t count, const uint16_t* pairs) {
  Fill<B> fill(ZVG_dc.colorPixel);
  // Each pair is one row, starting at y and going down one row per pair. Pairs with equal ends
  // draw nothing, but y still advances.
  for (int32_t i = 0; i < count; i++, y++) {
    int32_t a = pairs[2 * i], b = pairs[2 * i + 1];
    if (!order(a, b)) continue;
    fill.row(address<B>(ZVG_dc, a, y), size_t(b - a));
  }
}

template <int B>
void trapezoid() {
  ZVGScanState& s = ZVG_dc.scan;
  Fill<B> fill(ZVG_dc.colorPixel);
  // Runs s.count rows without changing s.count. The edges and y are stepped, so s is left at the
  // row after the last one drawn.
  for (int32_t i = 0; i < s.count; i++) {
    int32_t l = nearest(s.x1), r = nearest(s.x2);
    if (order(l, r)) fill.row(address<B>(ZVG_dc, l, s.y), size_t(r - l));
    s.x1 = wrapAdd(s.x1, s.dx1);
    s.x2 = wrapAdd(s.x2, s.dx2);
    s.y++;
  }
}

template <int B>
void shadedTrapezoid() {
  ZVGDC& dc = ZVG_dc;
  ZVGScanState& s = dc.scan;
  for (; s.count > 0; s.count--) {
    int32_t l = nearest(s.x1), r = nearest(s.x2);
    // w is the unrounded edge distance, so the colour step follows the true edge span. Swapping
    // the ends also swaps the colours and negates w, keeping the step's sign left to right. For
    // example, cr-cl = 0x100000 and w = 0x100000 give step 65536, and c >> 16 rises by one per
    // pixel.
    int64_t cl = s.c1, cr = s.c2, w = int64_t{s.x2} - s.x1;
    if (l != r) {
      if (l > r) {
        std::swap(l, r);
        std::swap(cl, cr);
        w = -w;
      }
      // The quotient of a narrow row with a wide colour range needs 64 bits.
      int64_t step = ((cr - cl) * 65536) / w;
      int64_t c = cl;
      uint8_t* p = address<B>(dc, l, s.y);
      for (int32_t x = l; x < r; x++, p += B, c += step) {
        uint32_t index = static_cast<uint32_t>(c >> 16);
        // At 8 bits the index is the pixel. Deeper surfaces look up the palette word for its low
        // byte.
        if constexpr (B == 1) {
          *p = static_cast<uint8_t>(index);
        } else {
          store<B>(p, ZVG_paletteWord(&dc, static_cast<int32_t>(index & 0xFF)));
        }
      }
    }
    // Every row advances the scan state, empty rows included. s.count ends at 0.
    advanceRow<false, true, false>(s);
  }
}

// Eight halftone indices are made for row y & 7. Each byte takes the one chosen by the low three
// bits of its own address.
void ditherRow(uint8_t* p, int32_t n, int32_t y) {
  uint8_t index[8];
  for (int32_t col = 0; col < 8; col++) index[col] = ZVG_halftoneIndex(ZVG_dc.color, col, y & 7);
  for (int32_t i = 0; i < n; i++, p++) *p = index[reinterpret_cast<uintptr_t>(p) & 7];
}

}  // namespace

void ZVG_ditherSpan8(int32_t y, int32_t x1, int32_t x2) {
  if (!order(x1, x2)) return;
  ditherRow(address<1>(ZVG_dc, x1, y), x2 - x1, y);
}

// Unlike trapezoid, this one counts s.count down to 0.
void ZVG_ditherTrapezoid8() {
  ZVGScanState& s = ZVG_dc.scan;
  for (; s.count > 0; s.count--) {
    int32_t l = nearest(s.x1), r = nearest(s.x2);
    if (order(l, r)) ditherRow(address<1>(ZVG_dc, l, s.y), r - l, s.y);
    s.x1 = wrapAdd(s.x1, s.dx1);
    s.x2 = wrapAdd(s.x2, s.dx2);
    s.y++;
  }
}

// Defines the exported entries for each depth: 8, 16, 24 and 32 bits map to 1 to 4 bytes per
// pixel.
#define ZVG_FILL_DEFS(N, B)                                                   \
  void ZVG_solidSpan##N(int32_t y, int32_t x1, int32_t x2) {                  \
    solidSpan<B>(y, x1, x2);                                                  \
  }                                                                           \
  void ZVG_opSpan##N(int32_t y, int32_t x1, int32_t x2) {                     \
    opSpan<B>(y, x1, x2);                                                     \
  }                                                                           \
  void ZVG_patternSpan##N(int32_t y, int32_t x1, int32_t x2) {                \
    patternSpan<B>(y, x1, x2);                                                \
  }                                                                           \
  void ZVG_fillRect##N(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {      \
    fillRect<B>(x1, y1, x2, y2);                                              \
  }                                                                           \
  void ZVG_fillSpanList##N(int32_t y, int32_t count, const uint16_t* pairs) { \
    fillSpanList<B>(y, count, pairs);                                         \
  }                                                                           \
  void ZVG_trapezoid##N() {                                                   \
    trapezoid<B>();                                                           \
  }                                                                           \
  void ZVG_shadedTrapezoid##N() {                                             \
    shadedTrapezoid<B>();                                                     \
  }
ZVG_FILL_DEFS(8, 1)
ZVG_FILL_DEFS(16, 2)
ZVG_FILL_DEFS(24, 3)
ZVG_FILL_DEFS(32, 4)
