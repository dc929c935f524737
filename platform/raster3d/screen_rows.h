// Rows of screen-space triangles whose texture maps onto the pixels by
// whole steps: HUD panels, pictures and other flat 2-D quads. Such a
// triangle needs no 1/w, no depth and no per-pixel interpolation, so its
// spans are drawn by a loop that only fetches, combines and blends texels.
// Every span comes out byte for byte as the general span loops draw it; a
// span that does not qualify is handed to them.
#pragma once

#include "platform/raster3d/raster_internal.h"

namespace platform::raster3d::detail {

// The rows function for a compiled state whose triangles may take the
// screen-space loop, or null when the state needs the general one: point
// sampled texture, no depth buffer in use, no fog and no specular colour.
RowsFn selectScreenRows(const Ctx& ctx, ColorFormat format, int texMode, DepthFormat depth,
                        bool blend, bool fog);

// Off: selectScreenRows finds nothing and the general loops draw every
// triangle. For tests that compare the two; on by default.
void setScreenRowsEnabled(bool on);
// Spans drawn by the screen-space loop since the start, so that tests can
// tell that it drew.
uint64_t screenSpansDrawn();

}  // namespace platform::raster3d::detail
