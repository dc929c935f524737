#include "frontend/gfx/scratch.h"

#include <cstdint>

#include "frontend/gfx/startup.h"

namespace {

size_t gReservedTop = 0;

}  // namespace

void* ZVG_scratchFront(size_t bytes) {
  size_t room = ZVG_state.scratchSize - gReservedTop;
  return ZVG_scratchBuffer(bytes > room ? ZVG_state.scratchSize + 1 : bytes);
}

ZVGScratchTop::ZVGScratchTop(size_t bytes) : saved_(gReservedTop) {
  size_t room = ZVG_state.scratchSize - gReservedTop;
  auto* base =
      static_cast<uint8_t*>(ZVG_scratchBuffer(bytes > room ? ZVG_state.scratchSize + 1 : bytes));
  gReservedTop += bytes;
  data_ = base + (ZVG_state.scratchSize - gReservedTop);
}

ZVGScratchTop::~ZVGScratchTop() {
  gReservedTop = saved_;
}
