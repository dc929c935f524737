#include "platform/raster3d/raster_internal.h"

namespace platform::raster3d::detail {

SpanFns selectSpan565(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);
SpanFns selectSpan555(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);
SpanFns selectSpan8888(int texMode, DepthFormat depth, bool blend, bool fog, bool plain);

SpanFns selectSpan(ColorFormat format, int texMode, DepthFormat depth, bool blend, bool fog,
                   bool plain) {
  switch (format) {
    case ColorFormat::Rgb565:
      return selectSpan565(texMode, depth, blend, fog, plain);
    case ColorFormat::Rgb555:
      return selectSpan555(texMode, depth, blend, fog, plain);
    case ColorFormat::Xrgb8888:
      return selectSpan8888(texMode, depth, blend, fog, plain);
  }
  return {};
}

}  // namespace platform::raster3d::detail
