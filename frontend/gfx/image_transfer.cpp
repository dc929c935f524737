/*
 * Copies rectangles between a DC and a memory image. Each row goes through the renderer's scanline
 * entries inside a single direct-access bracket. Block moves go through the scratch buffer in
 * passes of whole rows, reading each band of rows and then writing it back.
 */
#include "frontend/gfx/image_transfer.h"

#include <algorithm>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/startup.h"

namespace {

// The byte holding pixel x of a row, for any depth.
intptr_t byteOffset(int32_t bits, int32_t x) {
  // Sub-byte depths round down to the byte holding the pixel: at 4 bits, x = 3 gives byte 1.
  if (bits < 8) return intptr_t{x} * bits / 8;
  return intptr_t{x} * ZVG_bytesPerPixel(bits);
}

}  // namespace

void ZVG_getImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t memX,
                  int32_t memY, int32_t op, void* surface, int32_t bytesPerLine) {
  if (right <= left || bottom <= top) return;
  auto* mem = static_cast<uint8_t*>(surface) + intptr_t{memY} * bytesPerLine +
              byteOffset(dc->bitsPerPixel, memX);
  dc->r.beginDirectAccess(dc);
  for (int32_t y = top; y < bottom; y++, mem += bytesPerLine) {
    dc->r.getScanLine(dc, y, left, right, mem, memX, op);
  }
  dc->r.endDirectAccess(dc);
}

void ZVG_putImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
                  int32_t dstY, int32_t op, const void* surface, int32_t bytesPerLine) {
  if (right <= left || bottom <= top) return;
  // The scanline entries take a writable buffer for both directions; a put
  // never writes through it.
  auto* mem = const_cast<uint8_t*>(static_cast<const uint8_t*>(surface)) +
              intptr_t{top} * bytesPerLine + byteOffset(dc->bitsPerPixel, left);
  dc->r.beginDirectAccess(dc);
  // The source is addressed from (left, top) and the DC from (dstX, dstY), one row per call.
  for (int32_t y = dstY; y < dstY + (bottom - top); y++, mem += bytesPerLine) {
    dc->r.putScanLine(dc, y, dstX, dstX + right - left, mem, left, op);
  }
  dc->r.endDirectAccess(dc);
}

bool ZVG_bltViaScratch(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t dstX, int32_t dstY, int32_t topDown, int32_t rowBytes, int32_t flags,
                       ZVGBltReadFn read, ZVGBltWriteFn write) {
  if (bottom <= top || right <= left) return true;
  // Sixteen bytes of the scratch buffer are held back. A scratch size of 16 or less leaves no
  // room, so the call returns false.
  size_t room = ZVG_state.scratchSize > 16 ? ZVG_state.scratchSize - 16 : 0;
  if (rowBytes <= 0 || size_t(rowBytes) > room) return false;
  void* scratch = ZVG_scratchBuffer(room);
  int32_t perPass =
      static_cast<int32_t>(std::min<size_t>(room / size_t(rowBytes), size_t(bottom - top)));
  int32_t remaining = bottom - top;
  while (remaining > 0) {
    int32_t rows = std::min(perPass, remaining);
    // Bottom-up, the passes start at top+6, top+2 and then top. Top-down, they start at top, top+4
    // and top+8.
    int32_t first = topDown ? bottom - remaining : top + remaining - rows;
    read(dc, left, first, right, first + rows, scratch);
    // The destination keeps each band's offset from top.
    write(dc, dstX, dstY + (first - top), rows, scratch, flags);
    remaining -= rows;
  }
  return true;
}
