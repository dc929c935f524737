/*
 * Provides the software fallbacks a DC's render vector can point at: save-under blocks, doubling
 * and stretching blits with format conversion, stippled and plain lines, overlapping rectangle
 * copies, colour-keyed row copies, colour scans and 4- and 1-bit scanline transfer, which
 * ZVG_lowBlitVectors installs. Almost every routine works through the DC's own entries (get and
 * put scanline, pixel, stretch) and wraps the whole job in one beginDirectAccess/endDirectAccess
 * pair. Row data that must be converted or moved in pieces passes through the shared scratch
 * buffer, sized by ZVG_state.scratchSize. The line and scan routines work on the current DC ZVG_dc
 * and its absolute clip rather than on a DC argument.
 */
#include "frontend/gfx/drivers/common_driver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/pixel_access.h"
#include "frontend/gfx/fixed.h"
#include "frontend/gfx/image_transfer.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/startup.h"

namespace {

// A save block starts with left, top, right and bottom as four 32-bit values, then a 16-bit row
// byte count: 4 * 4 + 2 = 18 bytes before the pixel rows.
constexpr size_t kBlockHeader = 18;

// Writes little-endian whatever the host order, so the block layout is fixed; getI32 reverses it,
// e.g. bytes FF FF FF FF read back as -1.
void putI32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t getI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                              (uint32_t{p[3]} << 24));
}

// Pixel i of a packed sub-byte row whose first pixel sits at phase.
uint32_t lowGet(const uint8_t* row, int32_t bits, int64_t i) {
  // At 4 bits two pixels share a byte, the even one in the low nibble: i = 3 reads the high nibble
  // of row[1].
  if (bits == 4) {
    uint8_t b = row[i / 2];
    return (i & 1) ? b >> 4 : b & 0x0F;
  }
  // Any depth other than 4 is read as 1 bit, most significant bit first: i = 10 is bit 5 of
  // row[1].
  return (row[i / 8] >> (7 - (i & 7))) & 1;
}
void lowSet(uint8_t* row, int32_t bits, int64_t i, uint32_t v, int32_t op) {
  // As with the pixel entries of these depths, modes above 3 write nothing.
  if (bits == 4) {
    // An odd pixel writes the high nibble, so both mask and value move up four bits; combineBits
    // applies op under the mask.
    zvgpix::combineBits(row + i / 2, (i & 1) ? 0xF0 : 0x0F,
                        static_cast<uint8_t>((i & 1) ? (v & 0x0F) << 4 : (v & 0x0F)), op);
  } else {
    // The value is spread to all ones or all zeros so the one-bit mask picks out the bit for that
    // pixel.
    zvgpix::combineBits(row + i / 8, static_cast<uint8_t>(0x80 >> (i & 7)), (v & 1) ? 0xFF : 0, op);
  }
}
int32_t lowPhase(int32_t bits, int32_t x) {
  // The position of pixel x inside its byte, so buffer index phase + i lines up with screen pixel
  // x + i; e.g. x = 13 at 1 bit gives 5.
  return bits == 4 ? (x & 1) : (x & 7);
}

// Bytes from the start of a row to the byte holding pixel x.
intptr_t rowOffset(int32_t bits, int32_t x) {
  // Sub-byte depths round down to the byte holding x: x = 5 at 4 bits gives 20 / 8 = 2.
  return bits < 8 ? intptr_t{x} * bits / 8 : intptr_t{x} * ZVG_bytesPerPixel(bits);
}

// Pixels that fit in bytes of a scanline buffer (leaving room for a phase).
int32_t pixelsIn(size_t bytes, int32_t bits) {
  // One byte is held back for the phase that can push the first pixel into the first byte; 4096
  // bytes give 4095 * 8 / 4 = 8190 pixels at 4 bits and 4096 / 3 = 1365 at 24 bits.
  size_t n = bits < 8 ? (bytes - 1) * 8 / size_t(bits) : bytes / size_t(ZVG_bytesPerPixel(bits));
  return static_cast<int32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()));
}

template <class Fn>
void withDirectAccess(ZVGDC* dc, Fn&& fn) {
  // The begin and end entries always pair around fn, in that order; a return inside fn only leaves
  // the lambda, so the end call still runs.
  dc->r.beginDirectAccess(dc);
  fn();
  dc->r.endDirectAccess(dc);
}

// A source pixel converted into a destination pixel value, for any pair of
// formats the converting stretch meets.
struct PixelConverter {
  const ZVGDC* dst;
  const ZVGDC* src;
  uint32_t table[256];
  bool tableFromPalette = false;

  PixelConverter(const ZVGDC* d, const ZVGDC* s, const ZVGPaletteEntry* pal, int32_t match)
      : dst(d), src(s) {
    // Sources deeper than 8 bits build no table; operator() unpacks and repacks each pixel
    // instead.
    if (src->bitsPerPixel > 8) return;
    tableFromPalette = true;
    // A palette passed by the caller wins over the source DC's own.
    if (!pal) pal = src->palette;
    // At most 256 entries are read; indices past the source's colours, or every index when there
    // is no palette, map from a zero-initialised entry.
    int32_t colors = static_cast<int32_t>(std::min<uint32_t>(255u, src->maxColor)) + 1;
    for (int32_t i = 0; i < 256; i++) {
      ZVGPaletteEntry e = pal && i < colors ? pal[i] : ZVGPaletteEntry{};
      if (dst->bitsPerPixel > 8) {
        table[i] = ZVG_packColor(&dst->pf, e.red, e.green, e.blue);
      } else if ((match && dst->bitsPerPixel == 8) || !dst->palette) {
        // With match at an 8-bit destination, or no destination palette, the index passes through
        // masked by maxColor: with maxColor 15, index 200 becomes 8.
        table[i] = static_cast<uint32_t>(i) & dst->maxColor;
      } else {
        table[i] = nearest(e.red, e.green, e.blue);
      }
    }
  }

  uint32_t nearest(int32_t r, int32_t g, int32_t b) const {
    // Without a destination palette every colour maps to index 0.
    if (!dst->palette) return 0;
    int32_t count = static_cast<int32_t>(std::min<uint32_t>(255u, dst->maxColor)) + 1;
    return ZVG_nearestColor(dst->palette, count, r, g, b);
  }

  uint32_t operator()(uint32_t pixel, int32_t x, int32_t y) const {
    // Table lookups use only the low byte of the pixel.
    if (tableFromPalette) return table[pixel & 0xFF];
    uint8_t r, g, b;
    ZVG_unpackColor(&src->pf, pixel, &r, &g, &b);
    if (dst->bitsPerPixel > 8) return ZVG_packColor(&dst->pf, r, g, b);
    // Dithering depends on the destination position, so one source colour can give different
    // indices at different x and y.
    if (dst->bitsPerPixel == 8) return ZVG_ditherIndex(r, g, b, x, y);
    return nearest(r, g, b);
  }
};

// x is a column counted from the start of row, not from a span start.
uint32_t readPixel(const ZVGDC* dc, const uint8_t* row, int32_t x) {
  int32_t bits = dc->bitsPerPixel;
  if (bits < 8) return lowGet(row, bits, x);
  const uint8_t* p = row + intptr_t{x} * ZVG_bytesPerPixel(bits);
  switch (ZVG_bytesPerPixel(bits)) {
    case 1:
      return zvgpix::load<1>(p);
    case 2:
      return zvgpix::load<2>(p);
    case 3:
      return zvgpix::load<3>(p);
    default:
      return zvgpix::load<4>(p);
  }
}

// i counts pixels from the buffer start; sub-byte pixels are written with op 0.
void writeBufferPixel(uint8_t* buffer, int32_t bits, int64_t i, uint32_t v) {
  if (bits < 8) {
    lowSet(buffer, bits, i, v, 0);
    return;
  }
  switch (ZVG_bytesPerPixel(bits)) {
    case 1:
      return zvgpix::store<1>(buffer + i, v);
    case 2:
      return zvgpix::store<2>(buffer + i * 2, v);
    case 3:
      return zvgpix::store<3>(buffer + i * 3, v);
    default:
      return zvgpix::store<4>(buffer + i * 4, v);
  }
}

// Writes count destination pixels from x on row y, pixel i being value(i),
// through the put-scanline entry in pieces that fit the buffer.
template <class Value>
void putConvertedRow(ZVGDC* dst, int32_t y, int32_t x, int64_t count, uint8_t* buffer,
                     size_t bufferBytes, Value&& value) {
  int32_t bits = dst->bitsPerPixel;
  // Each piece of the row holds at most this many pixels, which keeps every put within
  // bufferBytes.
  int32_t capacity = pixelsIn(bufferBytes, bits);
  for (int64_t done = 0; done < count;) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(capacity, count - done));
    int32_t x0 = static_cast<int32_t>(x + done);
    // The first pixel goes at the phase of x0, so passing x0 as bufferX to the put entry makes
    // buffer and screen pixels line up.
    int32_t phase = bits < 8 ? lowPhase(bits, x0) : 0;
    for (int32_t i = 0; i < n; i++) writeBufferPixel(buffer, bits, phase + i, value(done + i));
    dst->r.putScanLine(dst, y, x0, x0 + n, buffer, x0, 0);
    done += n;
  }
}

bool fastDoublePair(const ZVGDC* dst, const ZVGDC* src, int32_t match) {
  // Rows can be handed over raw only when match is asked, both DCs share one depth of 8 bits or
  // more, and ZVG_sameColors holds.
  return match && dst->bitsPerPixel >= 8 && dst->bitsPerPixel == src->bitsPerPixel &&
         ZVG_sameColors(dst, src);
}

const uint8_t* sourceRow(const ZVGDC* src, int32_t y, int32_t x) {
  // The byte address of pixel x on row y of the source surface; for sub-byte depths it is the byte
  // holding x.
  return static_cast<const uint8_t*>(src->surface) + intptr_t{y} * src->bytesPerLine +
         rowOffset(src->bitsPerPixel, x);
}

// The library's one line stepping (both ends drawn, sub-pixel corrected
// start), with a lambda for the pixels.
template <class Plot>
void walkLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2, Plot&& plot) {
  // The capture-free lambda turns the context pointer back into plot, which lives until the walk
  // returns.
  ZVG_walkLineFixedContext(x1, y1, x2, y2, &plot, [](void* c, int32_t x, int32_t y) {
    (*static_cast<std::remove_reference_t<Plot>*>(c))(x, y);
  });
}

}  // namespace

// ---- save-under blocks ----

int32_t ZVG_swSaveSize(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // A negative height counts as zero rows, so the size is just the header.
  int64_t rows = std::max<int64_t>(0, int64_t{bottom} - top);
  int64_t row;
  int32_t bits = dc->bitsPerPixel;
  if (right <= left) {
    row = 0;
  } else if (bits >= 8) {
    row = (int64_t{right} - left) * ZVG_bytesPerPixel(bits);
  } else if (bits == 4 && dc->numberOfPlanes == 1) {
    // Packed 4-bit rows count the bytes the span touches: left 3, right 8 gives 7 / 2 - 1 + 1 = 3
    // bytes.
    row = (int64_t{right} - 1) / 2 - left / 2 + 1;
  } else {
    // Other sub-byte layouts store the bytes spanned once per bit: 4 bits, left 3, right 20 gives
    // (19 / 8 - 0 + 1) * 4 = 12 bytes.
    row = ((int64_t{right} - 1) / 8 - left / 8 + 1) * bits;
  }
  int64_t size = row * rows + int64_t{kBlockHeader};
  // The header is added after the rows, and the total is clamped to the int32 range.
  return static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

void ZVG_swSaveBlock(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     void* block) {
  auto* out = static_cast<uint8_t*>(block);
  int32_t rowBytes = right > left ? ZVG_bytesPerSpan(dc, left, right) : 0;
  // The row size is a 16-bit field: a wider rectangle is saved as empty.
  if (rowBytes > 0x7FFF || rowBytes < 0) {
    rowBytes = 0;
    // Setting bottom to top stores an empty rectangle, which the restore skips.
    bottom = top;
  }
  putI32(out, left);
  putI32(out + 4, top);
  putI32(out + 8, right);
  putI32(out + 12, bottom);
  out[16] = static_cast<uint8_t>(rowBytes);
  out[17] = static_cast<uint8_t>(rowBytes >> 8);
  if (rowBytes == 0) return;
  out += kBlockHeader;
  withDirectAccess(dc, [&] {
    for (int32_t y = top; y < bottom; y++, out += rowBytes) {
      // bufferX is left, so each saved row keeps the screen's phase within its first byte.
      dc->r.getScanLine(dc, y, left, right, out, left, 0);
    }
  });
}

void ZVG_swRestoreBlock(ZVGDC* dc, const void* block) {
  auto* in = static_cast<const uint8_t*>(block);
  int32_t left = getI32(in), top = getI32(in + 4), right = getI32(in + 8), bottom = getI32(in + 12);
  // The count is sign-extended from 16 bits, so a negative count ends the restore.
  int32_t rowBytes = static_cast<int16_t>(in[16] | (in[17] << 8));
  if (rowBytes <= 0 || right <= left || bottom <= top) return;
  // A rectangle reaching outside the DC is skipped whole, not clipped.
  if (left < 0 || top < 0 || right > dc->maxX + 1 || bottom > dc->maxY + 1) return;
  in += kBlockHeader;
  // The put entry takes a non-const buffer, though it only reads it here.
  auto* row = const_cast<uint8_t*>(in);
  withDirectAccess(dc, [&] {
    for (int32_t y = top; y < bottom; y++, row += rowBytes) {
      dc->r.putScanLine(dc, y, left, right, row, left, 0);
    }
  });
}

// ---- doubling and stretching blits ----

void ZVG_swBlitDoubleY(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal,
                       int32_t match) {
  if (!fastDoublePair(dst, src, match)) {
    // Otherwise the general stretch does the work at scale 1.0 across and 2.0 down, in 16.16 fixed
    // point.
    ZVG_swStretchBlit(dst, src, left, top, right, bottom, dstX, dstY, 0x10000, 0x20000, pal, match);
    return;
  }
  withDirectAccess(dst, [&] {
    for (int32_t j = 0; j < bottom - top; j++) {
      auto* row = const_cast<uint8_t*>(sourceRow(src, top + j, left));
      for (int32_t k = 0; k < 2; k++) {
        // Each source row is put twice, on rows 2j and 2j + 1; bufferX is left because row already
        // points at left's byte.
        dst->r.putScanLine(dst, dstY + 2 * j + k, dstX, dstX + right - left, row, left, 0);
      }
    }
  });
}

void ZVG_swBlitDouble(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t dstX, int32_t dstY, const ZVGPaletteEntry* pal,
                      int32_t match) {
  if (!fastDoublePair(dst, src, match)) {
    ZVG_swStretchBlit(dst, src, left, top, right, bottom, dstX, dstY, 0x20000, 0x20000, pal, match);
    return;
  }
  withDirectAccess(dst, [&] {
    for (int32_t j = 0; j < bottom - top; j++) {
      const uint8_t* row = sourceRow(src, top + j, left);
      for (int32_t k = 0; k < 2; k++) {
        // Each source row goes to the doubling put entry once for each of the two destination
        // rows.
        dst->r.putScanLineDouble(dst, dstY + 2 * j + k, dstX, right - left, row);
      }
    }
  });
}

void ZVG_swStretchBlit(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t dstX, int32_t dstY, ZVGFix xScale, ZVGFix yScale,
                       const ZVGPaletteEntry* pal, int32_t match) {
  int32_t w = right - left;
  // An empty rectangle or a scale of zero or less draws nothing.
  if (w <= 0 || bottom <= top || xScale <= 0 || yScale <= 0) return;
  size_t room = ZVG_state.scratchSize;
  auto* scratch = static_cast<uint8_t*>(ZVG_scratchBuffer(room));
  int64_t span = ZVG_stretchExtent(w, xScale);
  // The raw path also needs the stretched width to stay within 255 pixels per source pixel on
  // average.
  bool direct = fastDoublePair(dst, src, match) && span <= w * int64_t{255};
  // Without conversion the stretched-scanline entry expands the row, as long
  // as the repeat counts fit its byte table.
  if (direct) {
    // Each column's repeat count must fit the byte table the stretched-scanline entry takes.
    for (int32_t i = 0; i < w && direct; i++) direct = ZVG_stretchRepeat(i, xScale) <= 255;
  }
  withDirectAccess(dst, [&] {
    if (direct) {
      constexpr int32_t kChunk = 8192;
      uint8_t* counts = scratch;
      for (int32_t c0 = 0; c0 < w; c0 += kChunk) {
        int32_t n = std::min(kChunk, w - c0);
        for (int32_t i = 0; i < n; i++) {
          counts[i] = static_cast<uint8_t>(ZVG_stretchRepeat(int64_t{c0} + i, xScale));
        }
        // A chunk starts where the stretched width of the columns before it ends.
        int32_t x0 = dstX + ZVG_stretchExtent(c0, xScale);
        int32_t y = dstY;
        for (int32_t j = 0; j < bottom - top; j++) {
          // The number of destination rows source row j covers; y moves on by it, never backwards.
          int32_t repeat = ZVG_stretchRepeat(j, yScale);
          const uint8_t* row = sourceRow(src, top + j, left + c0);
          for (int32_t k = 0; k < repeat; k++) {
            dst->r.putScanLineStretch(dst, y + k, x0, n, row, counts);
          }
          y += std::max(0, repeat);
        }
      }
      return;
    }
    PixelConverter convert(dst, src, pal, match);
    int32_t y = dstY;
    for (int32_t j = 0; j < bottom - top; j++) {
      int32_t repeat = ZVG_stretchRepeat(j, yScale);
      // The row points at column 0 because readPixel takes the absolute column left + column.
      const uint8_t* row = sourceRow(src, top + j, 0);
      for (int32_t k = 0; k < repeat; k++) {
        // Destination pixel p comes from the source column whose run covers it.
        int32_t column = 0;
        int64_t runEnd = ZVG_stretchExtent(1, xScale);
        uint32_t cached = 0;
        int32_t cachedColumn = -1;
        putConvertedRow(dst, y + k, dstX, span, scratch, room, [&](int64_t p) {
          while (p >= runEnd && column < w - 1) runEnd = ZVG_stretchExtent(++column + 1, xScale);
          // A column's converted value is reused across its run, except at 8 bits, where the
          // dither depends on position and every pixel is converted afresh.
          if (column != cachedColumn || dst->bitsPerPixel == 8) {
            cached =
                convert(readPixel(src, row, left + column), static_cast<int32_t>(dstX + p), y + k);
            cachedColumn = column;
          }
          return cached;
        });
      }
      y += std::max(0, repeat);
    }
  });
}

// ---- lines ----

void ZVG_swStyledLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  ZVGDC& d = ZVG_dc;
  // The 16 stipple bits plus a marker bit 16: as reg shifts right, only the marker is left when
  // reg reaches 1, and the pattern reloads.
  uint32_t pattern = (d.lineStipple & 0xFFFF) | 0x10000;
  // Starting at stippleCount mod 16 carries the pattern on from the previous line; stipple 0x00FF
  // with count 20 starts at bit 4.
  uint32_t reg = pattern >> (d.stippleCount & 15);
  int64_t drawn = 0;
  const ZVGRect clip = d.clipAbs;
  withDirectAccess(&d, [&] {
    walkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
      // The clip is half-open: right and bottom are outside.
      if ((reg & 1) && x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
        d.r.putPixel(x, y);
      }
      reg >>= 1;
      if (reg == 1) reg = pattern;
      drawn++;
    });
  });
  // Every pixel walked moves the count on, clipped or not, so the pattern stays fixed to the line.
  d.stippleCount += static_cast<uint32_t>(drawn);
}

void ZVG_swLine(ZVGFix x1, ZVGFix y1, ZVGFix x2, ZVGFix y2) {
  ZVGDC& d = ZVG_dc;
  // Colour mode 1 plots through the RGB pixel entry; the styled line always uses the plain one.
  auto put = d.colorMode == 1 ? d.r.putPixelRGB : d.r.putPixel;
  const ZVGRect clip = d.clipAbs;
  withDirectAccess(&d, [&] {
    walkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
      if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
        put(x, y);
      }
    });
  });
}

// ---- copies and keyed rows ----

void ZVG_swCopyRect(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t dstX, int32_t dstY, int32_t op) {
  int32_t w = right - left;
  int32_t h = bottom - top;
  if (w <= 0 || h <= 0) return;
  size_t room = ZVG_state.scratchSize;
  auto* scratch = static_cast<uint8_t*>(ZVG_scratchBuffer(room));
  // A piece is as wide as the scratch buffer holds, capped at the rectangle width.
  int32_t piece = std::min(w, pixelsIn(room, dc->bitsPerPixel));
  int32_t pieces = (w + piece - 1) / piece;
  // When the destination is lower, rows go bottom-up, so a source row is read before the copy
  // covers it.
  bool upward = dstY > top;
  withDirectAccess(dc, [&] {
    for (int32_t k = 0; k < h; k++) {
      int32_t j = upward ? h - 1 - k : k;
      // Pieces run away from the overlap, so each is read before it is covered.
      for (int32_t p = 0; p < pieces; p++) {
        int32_t q = dstX > left ? pieces - 1 - p : p;
        int32_t x0 = q * piece;
        int32_t n = std::min(piece, w - x0);
        // Both calls use the source column as bufferX, so the phases agree; op applies only on the
        // put.
        dc->r.getScanLine(dc, top + j, left + x0, left + x0 + n, scratch, left + x0, 0);
        dc->r.putScanLine(dc, dstY + j, dstX + x0, dstX + x0 + n, scratch, left + x0, op);
      }
    }
  });
}

void ZVG_swPutDCRowsSrcKey(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t dstX, int32_t dstY, int32_t, ZVGColor key) {
  withDirectAccess(dst, [&] {
    for (int32_t j = 0; j < bottom - top; j++) {
      // One put a row; the source pointer starts at left's byte and the destination span is right
      // - left wide.
      dst->r.putSrcTransScanLine(dst, dstY + j, dstX, dstX + right - left,
                                 sourceRow(src, top + j, left), key);
    }
  });
}

void ZVG_swPutDCRowsDstKey(ZVGDC* dst, ZVGDC* src, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t dstX, int32_t dstY, int32_t, ZVGColor key) {
  withDirectAccess(dst, [&] {
    for (int32_t j = 0; j < bottom - top; j++) {
      // As the source-keyed copy, through the destination-keyed scanline entry.
      dst->r.putDstTransScanLine(dst, dstY + j, dstX, dstX + right - left,
                                 sourceRow(src, top + j, left), key);
    }
  });
}

// ---- colour scans, through the pixel entry; they stop at max x + 1 ----

namespace {
template <bool Equal>
int32_t scanRightGeneric(int32_t x, int32_t y, ZVGColor color) {
  ZVGDC& d = ZVG_dc;
  // A row outside 0..maxY returns maxX + 1 at once; the scan starts at max(x, 0) and returns the
  // first pixel whose match with color equals Equal, else maxX + 1.
  if (y < 0 || y > d.maxY) return d.maxX + 1;
  int32_t result = d.maxX + 1;
  withDirectAccess(&d, [&] {
    for (int32_t i = std::max(x, 0); i <= d.maxX; i++) {
      if ((d.r.getPixel(i, y) == color) == Equal) {
        result = i;
        return;
      }
    }
  });
  return result;
}
template <bool Equal>
int32_t scanLeftGeneric(int32_t x, int32_t y, ZVGColor color) {
  ZVGDC& d = ZVG_dc;
  // The leftward scan starts at min(x, maxX) and returns -1 when no pixel qualifies or the row is
  // outside the DC.
  if (y < 0 || y > d.maxY) return -1;
  int32_t result = -1;
  withDirectAccess(&d, [&] {
    for (int32_t i = std::min(x, d.maxX); i >= 0; i--) {
      if ((d.r.getPixel(i, y) == color) == Equal) {
        result = i;
        return;
      }
    }
  });
  return result;
}
}  // namespace

int32_t ZVG_swScanToBorderRight(int32_t x, int32_t y, ZVGColor color) {
  // Finds the first pixel equal to color; the While scans below find the first pixel that differs.
  return scanRightGeneric<true>(x, y, color);
}
int32_t ZVG_swScanToBorderLeft(int32_t x, int32_t y, ZVGColor color) {
  return scanLeftGeneric<true>(x, y, color);
}
int32_t ZVG_swScanWhileRight(int32_t x, int32_t y, ZVGColor color) {
  return scanRightGeneric<false>(x, y, color);
}
int32_t ZVG_swScanWhileLeft(int32_t x, int32_t y, ZVGColor color) {
  return scanLeftGeneric<false>(x, y, color);
}

// ---- 4- and 1-bit scanlines ----

void ZVG_getScanLineLow(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX,
                        int32_t op) {
  int32_t bits = dc->bitsPerPixel;
  // Screen pixels x1..x2 - 1 go into the buffer from bufferX's phase, op combining them with what
  // the buffer holds.
  const uint8_t* row = static_cast<const uint8_t*>(dc->surface) + intptr_t{y} * dc->bytesPerLine;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t phase = lowPhase(bits, bufferX);
  for (int32_t i = 0; i < x2 - x1; i++) lowSet(out, bits, phase + i, lowGet(row, bits, x1 + i), op);
}

void ZVG_putScanLineLow(ZVGDC* dc, int32_t y, int32_t x1, int32_t x2, void* buffer, int32_t bufferX,
                        int32_t op) {
  int32_t bits = dc->bitsPerPixel;
  uint8_t* row = static_cast<uint8_t*>(dc->surface) + intptr_t{y} * dc->bytesPerLine;
  const auto* in = static_cast<const uint8_t*>(buffer);
  int32_t phase = lowPhase(bits, bufferX);
  // Buffer pixels from bufferX's phase go onto screen pixels x1..x2 - 1, op combining them with
  // the screen.
  for (int32_t i = 0; i < x2 - x1; i++) lowSet(row, bits, x1 + i, lowGet(in, bits, phase + i), op);
}

void ZVG_lowBlitVectors(ZVGDC* dc) {
  ZVGRenderVector& r = dc->r;
  // The pixel-entry line serves the one-pixel solid and colour-mode tables;
  // the patterned and wide tables keep the pen-shaped line.
  for (int t : {ZVG_VARIANT_SOLID, ZVG_VARIANT_SOLID_OP, ZVG_VARIANT_RGB}) {
    // Only the solid, solid-with-op and RGB tables take the pixel-entry line; the other variant
    // tables keep what they had.
    r.variant[t].line = ZVG_swLine;
  }
  // The remaining entries all point at the routines in this file or at the shared image and bitmap
  // routines.
  r.getScanLine = ZVG_getScanLineLow;
  r.putScanLine = ZVG_putScanLineLow;
  r.getImage = ZVG_getImage;
  r.putImage = ZVG_putImage;
  r.areaSize = ZVG_swSaveSize;
  r.saveArea = ZVG_swSaveBlock;
  r.restoreArea = ZVG_swRestoreBlock;
  r.stretch1x2 = ZVG_swBlitDoubleY;
  r.stretch2x2 = ZVG_swBlitDouble;
  r.stretchBlt = ZVG_swStretchBlit;
  r.styledLine = ZVG_swStyledLine;
  r.translateImage = ZVG_putBitmapTranslated;
  r.bitBltDC = ZVG_swCopyRect;
  r.scanRightForColor = ZVG_swScanToBorderRight;
  r.scanLeftForColor = ZVG_swScanToBorderLeft;
  r.scanRightWhileColor = ZVG_swScanWhileRight;
  r.scanLeftWhileColor = ZVG_swScanWhileLeft;
}
