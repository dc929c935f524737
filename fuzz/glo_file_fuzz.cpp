// Glow-file text: records whose numbers all lie in a glow's ranges.
#include <cmath>
#include <cstdint>
#include <span>

#include "client/sim/glows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const GloRecord& r : ParseGloText(std::span<const uint8_t>(data, size))) {
    if (!(r.scale >= 0.1f) || !std::isfinite(r.scale)) __builtin_trap();
    if (r.red < 0 || r.red > 255 || r.green < 0 || r.green > 255 || r.blue < 0 || r.blue > 255)
      __builtin_trap();
    if (r.flare < 0 || r.flare > 3 || r.period < 0) __builtin_trap();
  }
  return 0;
}
