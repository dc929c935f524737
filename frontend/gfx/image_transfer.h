// Image transfer between a DC and a memory image one scanline at a time, and
// block transfers in pieces through the scratch buffer.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

// Copies the DC rectangle into a memory image at (memX, memY), combining by op.
void ZVG_getImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t memX,
                  int32_t memY, int32_t op, void* surface, int32_t bytesPerLine);
// Copies the memory-image rectangle into the DC at (dstX, dstY), combining by op.
void ZVG_putImage(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dstX,
                  int32_t dstY, int32_t op, const void* surface, int32_t bytesPerLine);

using ZVGBltReadFn = void (*)(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              void* buffer);
using ZVGBltWriteFn = void (*)(ZVGDC* dc, int32_t dstX, int32_t dstY, int32_t rows,
                               const void* buffer, int32_t flags);

// Moves the rectangle through the scratch buffer in passes of as many rows as
// fit; bottom-up when topDown is 0, so that overlapping copies inside one
// surface are safe. Returns false (moving nothing) when not even one row of
// rowBytes fits the buffer.
bool ZVG_bltViaScratch(ZVGDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t dstX, int32_t dstY, int32_t topDown, int32_t rowBytes, int32_t flags,
                       ZVGBltReadFn read, ZVGBltWriteFn write);

// Pixel size in bytes of a depth of 8 bits or more.
inline int32_t ZVG_bytesPerPixel(int32_t bits) {
  return (bits + 7) / 8;
}
