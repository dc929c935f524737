/*
 * Selects the Xrgb8888 span and rows functions by passing the state to pickTex.
 */
#include "platform/raster3d/span_loops.h"

namespace platform::raster3d::detail {

SpanFns selectSpan8888(int texMode, DepthFormat depth, bool blend, bool fog, bool plain) {
  return pickTex<ColorFormat::Xrgb8888>(texMode, depth, blend, fog, plain);
}

}  // namespace platform::raster3d::detail
