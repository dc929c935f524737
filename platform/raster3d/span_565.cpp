/*
 * Selects the Rgb565 span and rows functions by passing the state to pickTex.
 */
#include "platform/raster3d/span_loops.h"

namespace platform::raster3d::detail {

SpanFns selectSpan565(int texMode, DepthFormat depth, bool blend, bool fog, bool plain) {
  return pickTex<ColorFormat::Rgb565>(texMode, depth, blend, fog, plain);
}

}  // namespace platform::raster3d::detail
