/*
 * Hands out the start of the shared scratch buffer and tracks in gReservedTop how many top-end
 * bytes live ZVGScratchTop objects hold. Every request goes through ZVG_scratchBuffer. A request
 * that does not fit is turned into an oversize one so that it takes the fatal path.
 */
#include "frontend/gfx/scratch.h"

#include <cstdint>

#include "frontend/gfx/startup.h"

namespace {

size_t gReservedTop = 0;

}  // namespace

void* ZVG_scratchFront(size_t bytes) {
  size_t room = ZVG_state.scratchSize - gReservedTop;
  // Asking for scratchSize + 1 forces the fatal check. For example, with size 32768 and 1000 bytes
  // reserved, the room is 31768.
  return ZVG_scratchBuffer(bytes > room ? ZVG_state.scratchSize + 1 : bytes);
}

void* ZVG_scratchBehindItems(size_t count, size_t recordBytes, const void* items, size_t stride) {
  auto* base = static_cast<uint8_t*>(ZVG_state.scratch);
  const size_t low = ZVG_state.scratchSize - gReservedTop;
  if (!base || gReservedTop == 0 || items != base + low) {
    return ZVG_scratchFront(count * recordBytes);
  }
  // Record i ends at recordBytes * (i + 1); item i + 1 starts at
  // low + stride * (i + 1). The gap shrinks (or grows) steadily, so the
  // last record decides.
  const bool fits = count * recordBytes <= ZVG_state.scratchSize &&
                    (recordBytes <= stride || (recordBytes - stride) * count <= low);
  return ZVG_scratchBuffer(fits ? count * recordBytes : ZVG_state.scratchSize + 1);
}

ZVGScratchTop::ZVGScratchTop(size_t bytes) : saved_(gReservedTop) {
  size_t room = ZVG_state.scratchSize - gReservedTop;
  auto* base =
      static_cast<uint8_t*>(ZVG_scratchBuffer(bytes > room ? ZVG_state.scratchSize + 1 : bytes));
  gReservedTop += bytes;
  data_ = base + (ZVG_state.scratchSize - gReservedTop);
}

ZVGScratchTop::~ZVGScratchTop() {
  // Restoring the count saved at construction means reservations must end in the reverse order of
  // their creation.
  gReservedTop = saved_;
}
