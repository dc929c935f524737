// The library's converting transfer between pixel formats.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/image_transfer.h"
#include "frontend/gfx/startup.h"

namespace {

// Reads pixel x of a source row. Depths 15 and 16 use two little-endian bytes, 24 uses three, and
// any other depth uses four. At 4 bits, x = 5 reads the high nibble of byte 2.
uint32_t readSource(const uint8_t* row, int32_t bits, int32_t x) {
  switch (bits) {
    case 4: {
      // The layout of the 4-bit surfaces: even pixels in the low nibble.
      uint8_t b = row[x / 2];
      return (x & 1) ? b >> 4 : b & 0x0F;
    }
    case 8:
      return row[x];
    case 15:
    case 16:
      return row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
    case 24:
      return row[3 * x] | (uint32_t{row[3 * x + 1]} << 8) | (uint32_t{row[3 * x + 2]} << 16);
    default:
      return row[4 * x] | (uint32_t{row[4 * x + 1]} << 8) | (uint32_t{row[4 * x + 2]} << 16) |
             (uint32_t{row[4 * x + 3]} << 24);
  }
}

// Writes pixel i of the output piece. At 4 bits an even i goes in the low nibble; at 1 bit pixels
// fill from the top bit down. Both keep the byte's other bits. Wider depths are written as
// little-endian bytes.
void writeBuffer(uint8_t* buffer, int32_t bits, int32_t i, uint32_t v) {
  if (bits == 4) {
    uint8_t& b = buffer[i / 2];
    b = (i & 1) ? static_cast<uint8_t>((b & 0x0F) | (v & 0x0F) << 4)
                : static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
    return;
  }
  if (bits == 1) {
    uint8_t bit = static_cast<uint8_t>(0x80 >> (i & 7));
    buffer[i / 8] = static_cast<uint8_t>((v & 1) ? buffer[i / 8] | bit : buffer[i / 8] & ~bit);
    return;
  }
  int32_t bytes = ZVG_bytesPerPixel(bits);
  for (int32_t k = 0; k < bytes; k++) buffer[i * bytes + k] = static_cast<uint8_t>(v >> (8 * k));
}

int32_t colorsOf(const ZVGDC* dc) {
  // The number of palette entries searched is maxColor + 1, capped at 256.
  return static_cast<int32_t>(std::min<uint32_t>(dc->maxColor, 255u)) + 1;
}

}  // namespace

void ZVG_putBitmapTranslated(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             int32_t x, int32_t y, int32_t op, const void* surface,
                             int32_t bytesPerLine, int32_t srcBits, const ZVGPaletteEntry* srcPal,
                             const ZVGPixelFormat* srcFormat, ZVGDC*) {
  // Empty rectangles and a null surface draw nothing and set no result.
  if (right <= left || bottom <= top || !surface) return;
  int32_t dstBits = dc->bitsPerPixel;
  if (srcBits == 4 && dstBits == 4) {
    ZVG_fatalError("Do not support palette translations in 4 bit modes");
  }
  bool indexed = srcBits == 4 || srcBits == 8;
  // Indexed sources without a palette, and direct sources without a format or with a depth outside
  // 15 to 32, are ignored.
  if (indexed && !srcPal) return;
  if (!indexed && (srcBits < 15 || srcBits > 32 || !srcFormat)) return;
  // An indexed source goes through one table for the whole call.
  uint32_t table[256] = {};
  // Entries stay 0 when an indexed destination has no palette.
  if (indexed) {
    int32_t count = srcBits == 4 ? 16 : 256;
    for (int32_t i = 0; i < count; i++) {
      const ZVGPaletteEntry& e = srcPal[i];
      if (dstBits > 8) {
        table[i] = ZVG_packColor(&dc->pf, e.red, e.green, e.blue);
      } else if (dc->palette) {
        table[i] = ZVG_nearestColor(dc->palette, colorsOf(dc), e.red, e.green, e.blue);
      }
    }
  }
  size_t room = ZVG_state.scratchSize;
  // Claims the whole buffer. Sub-byte depths keep one byte back because the phase can push the
  // last pixel into an extra byte. With 32768 bytes, 16 bits gives 16384 pixels per piece and 4
  // bits gives 65534.
  auto* buffer = static_cast<uint8_t*>(ZVG_scratchBuffer(room));
  // Converted rows go out in pieces that fit the scratch buffer.
  int32_t piece = dstBits < 8 ? static_cast<int32_t>((room - 1) * 8 / size_t(dstBits))
                              : static_cast<int32_t>(room / size_t(ZVG_bytesPerPixel(dstBits)));
  auto* src = static_cast<const uint8_t*>(surface);
  // Direct access is held across every row and piece.
  dc->r.beginDirectAccess(dc);
  for (int32_t j = 0; j < bottom - top; j++) {
    const uint8_t* row = src + intptr_t{top + j} * bytesPerLine;
    int32_t dy = y + j;
    for (int32_t done = 0; done < right - left; done += piece) {
      int32_t n = std::min(piece, right - left - done);
      int32_t x0 = x + done;
      // phase is x0's position inside its destination byte, so buffer pixel phase + i shares the
      // destination's nibble or bit. At 4 bits, x0 = 13 gives phase 1, and the first pixel lands
      // in the high nibble.
      int32_t phase = dstBits == 4 ? (x0 & 1) : dstBits == 1 ? (x0 & 7) : 0;
      for (int32_t i = 0; i < n; i++) {
        uint32_t p = readSource(row, srcBits, left + done + i);
        uint32_t v;
        if (indexed) {
          // Masking keeps the index inside the 256-entry table.
          v = table[p & 0xFF];
        } else {
          uint8_t r, g, b;
          ZVG_unpackColor(srcFormat, p, &r, &g, &b);
          if (dstBits > 8) {
            v = ZVG_packColor(&dc->pf, r, g, b);
          } else if (dstBits == 8) {
            // Dithering is given each pixel's destination coordinates.
            v = ZVG_ditherIndex(r, g, b, x0 + i, dy);
          } else {
            v = dc->palette ? ZVG_nearestColor(dc->palette, colorsOf(dc), r, g, b) : 0;
          }
        }
        writeBuffer(buffer, dstBits, phase + i, v);
      }
      // Each piece is sent as one scan-line span from x0 to x0 + n on row dy.
      dc->r.putScanLine(dc, dy, x0, x0 + n, buffer, x0, op);
    }
  }
  dc->r.endDirectAccess(dc);
}
