/*
 * Selects span functions for Rgb565 colour, built only with VORANTIS_RASTER_WIDE, by passing every
 * setting straight to pickTex.
 */
#include "platform/raster3d/span_wide.h"

namespace platform::raster3d::detail {

#if defined(VORANTIS_RASTER_WIDE)
SpanFns selectSpanWide565(int texMode, DepthFormat depth, bool blend, bool fog, bool plain) {
  return pickTex<ColorFormat::Rgb565, true>(texMode, depth, blend, fog, plain);
}
#endif

}  // namespace platform::raster3d::detail
