// Clipping of blit rectangles shared by the bitmap and blit operations.
#pragma once
#include <algorithm>
#include <cstdint>

#include "frontend/gfx/dc.h"

namespace zvg_blit {

// The record that holds a DC's state now: the block while it is current.
inline ZVGDC* live(ZVGDC* dc) {
  return dc == ZVG_currentDC ? &ZVG_dc : dc;
}

// Offset from viewport-relative to device coordinates.
inline int32_t offsetX(const ZVGDC* dc) {
  return dc->viewport.left - dc->viewportOriginX;
}
inline int32_t offsetY(const ZVGDC* dc) {
  return dc->viewport.top - dc->viewportOriginY;
}

inline bool fits32(int64_t v) {
  return v >= INT32_MIN && v <= INT32_MAX;
}

// Cuts the rectangle (left, top, right, bottom), drawn with its top-left at
// (x, y), to clip around (x, y), moving left and top by what was cut.
// False when nothing is left.
inline bool cutTo(const ZVGRect& clip, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
                  int32_t& x, int32_t& y) {
  int64_t l = left, t = top, r = right, b = bottom, px = x, py = y;
  if (px < clip.left) {
    l += clip.left - px;
    px = clip.left;
  }
  if (py < clip.top) {
    t += clip.top - py;
    py = clip.top;
  }
  r = std::min(r, l + (int64_t{clip.right} - px));
  b = std::min(b, t + (int64_t{clip.bottom} - py));
  if (r <= l || b <= t || !fits32(l) || !fits32(t) || !fits32(px) || !fits32(py)) return false;
  left = static_cast<int32_t>(l);
  top = static_cast<int32_t>(t);
  right = static_cast<int32_t>(r);
  bottom = static_cast<int32_t>(b);
  x = static_cast<int32_t>(px);
  y = static_cast<int32_t>(py);
  return true;
}

// The drawable rectangle of a DC in its viewport coordinates: the clip
// rectangle while clipping is on, else the whole surface.
inline ZVGRect drawable(const ZVGDC* dc) {
  if (dc->clipOn) return dc->clip;
  return {dc->dcRect.left - offsetX(dc), dc->dcRect.top - offsetY(dc),
          dc->dcRect.right - offsetX(dc), dc->dcRect.bottom - offsetY(dc)};
}

}  // namespace zvg_blit
