// Eight-bit channel arithmetic on 16-bit lanes, shared by the span loops
// and the screen-space rows: two pixels a register, lanes 3 and 7 alpha.
// Each step rounds as the one-pixel code does, so results match it exactly.
// The primitives here are those of the four-pixel SSE2 width; the stages
// built on them (lane_stages.inc) are shared with the eight-pixel width of
// span_wide.h.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include "platform/raster3d/raster_internal.h"

namespace platform::raster3d::detail::sse2 {

using V = __m128i;

inline const V kAlphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);

inline V splat16(int x) {
  return _mm_set1_epi16(short(x));
}
inline V add16(V a, V b) {
  return _mm_add_epi16(a, b);
}
inline V sub16(V a, V b) {
  return _mm_sub_epi16(a, b);
}
inline V mullo16(V a, V b) {
  return _mm_mullo_epi16(a, b);
}
inline V min16(V a, V b) {
  return _mm_min_epi16(a, b);
}
inline V or16(V a, V b) {
  return _mm_or_si128(a, b);
}
inline V div255(V x) {
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
inline V alpha8(V a) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF);
}
// Colour lanes from c, alpha lanes from a.
inline V withAlpha8(V c, V a) {
  return _mm_or_si128(_mm_andnot_si128(kAlphaLanes, c), _mm_and_si128(kAlphaLanes, a));
}
inline V noAlpha8(V a) {
  return _mm_andnot_si128(kAlphaLanes, a);
}
// A factor of 255 in the alpha lanes, which keeps alpha through a lerp.
inline V keepAlpha8() {
  return _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
}

#include "platform/raster3d/lane_stages.inc"

}  // namespace platform::raster3d::detail::sse2

#endif
