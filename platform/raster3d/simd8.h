// Eight-bit channel arithmetic on 16-bit lanes, shared by the span loops
// and the screen-space rows: two pixels a register, lanes 3 and 7 alpha.
// Each step rounds as the one-pixel code does, so results match it exactly.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include "platform/raster3d/raster_internal.h"

namespace platform::raster3d::detail {

inline const __m128i kAlphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);

inline __m128i mul8x(__m128i a, __m128i b) {
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
inline __m128i inv8(__m128i a) {
  return _mm_sub_epi16(_mm_set1_epi16(255), a);
}
inline __m128i addSat8(__m128i a, __m128i b) {
  return _mm_min_epi16(_mm_add_epi16(a, b), _mm_set1_epi16(255));
}
inline __m128i alpha8(__m128i a) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF);
}
inline __m128i withAlpha8(__m128i c, __m128i a) {
  return _mm_or_si128(_mm_andnot_si128(kAlphaLanes, c), _mm_and_si128(kAlphaLanes, a));
}
// round((a * f + b * (255 - f)) / 255) on eight channels. The sum stays
// within 255 * 255 and the rounding step within 65535, so 16 bits do.
inline __m128i lerp8(__m128i a, __m128i b, __m128i f) {
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, f), _mm_mullo_epi16(b, inv8(f)));
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
inline __m128i factor8(BlendFactor f, __m128i src, __m128i srcA, __m128i dst) {
  switch (f) {
    case BlendFactor::Zero:
      return _mm_setzero_si128();
    case BlendFactor::One:
      return _mm_set1_epi16(255);
    case BlendFactor::SrcColor:
      return src;
    case BlendFactor::InvSrcColor:
      return inv8(src);
    case BlendFactor::SrcAlpha:
      return srcA;
    case BlendFactor::InvSrcAlpha:
      return inv8(srcA);
    case BlendFactor::DestAlpha:
      return _mm_set1_epi16(255);
    case BlendFactor::InvDestAlpha:
      return _mm_setzero_si128();
    case BlendFactor::DestColor:
      return dst;
    case BlendFactor::InvDestColor:
      return inv8(dst);
  }
  return _mm_setzero_si128();
}
}  // namespace platform::raster3d::detail

#endif
