// Four-channel pixel arithmetic for the span loops. Channels are in the
// order of a little-endian ARGB word: blue, green, red, alpha, each 0..255.
// SSE2 does the four channels at once; other machines get the same results
// one channel at a time.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::raster3d::detail {

#if defined(__SSE2__)

// One float per channel.
struct F4 {
  __m128 v;
};
struct I4 {  // 16.16 fixed point
  __m128i v;
};
// Products up to 255 * 255 = 65025 still fit a lane when read as unsigned, which mul8 relies on.
struct Px {  // lanes 0..3 used, 16 bits each
  __m128i v;
};

inline F4 loadF4(const float* p) {
  return {_mm_loadu_ps(p)};
}
inline F4 add(F4 a, F4 b) {
  return {_mm_add_ps(a.v, b.v)};
}
inline I4 loadI4(const int32_t* p) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}
inline I4 add(I4 a, I4 b) {
  return {_mm_add_epi32(a.v, b.v)};
}

// Channel value cq * w, clamped to 0..255 and truncated (NaN gives 255).
inline Px fromFloat(F4 cq, float w) {
  __m128 v = _mm_mul_ps(cq.v, _mm_set1_ps(w));
  v = _mm_min_ps(v, _mm_set1_ps(255.0f));
  v = _mm_max_ps(v, _mm_setzero_ps());
  __m128i i = _mm_cvttps_epi32(v);
  // The pack copies the four channels into both halves, so lanes 0 to 3 hold them; truncation
  // turns 254.9 into 254.
  return {_mm_packs_epi32(i, i)};
}
inline Px fromFixed(I4 c) {
  // The arithmetic shift keeps the integer part, so 16.16 values near 0 never go negative. The
  // result is not clamped to 0..255.
  __m128i i = _mm_srai_epi32(c.v, 16);
  return {_mm_packs_epi32(i, i)};
}
inline Px fromArgb(uint32_t c) {
  // Zero-extends each byte, so 0xAARRGGBB gives lanes B, G, R, A.
  return {_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), _mm_setzero_si128())};
}
inline uint32_t toArgb(Px p) {
  // The pack saturates each lane to 0..255, and the low four bytes form the word.
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(p.v, p.v)));
}
inline Px splat(int v) {
  return {_mm_set1_epi16(short(v))};
}
inline int lane(Px p, int i) {
  // The extract needs a constant lane number, hence the switch; any index other than 0 to 2
  // returns alpha.
  switch (i) {
    case 0:
      return _mm_extract_epi16(p.v, 0);
    case 1:
      return _mm_extract_epi16(p.v, 1);
    case 2:
      return _mm_extract_epi16(p.v, 2);
    default:
      return _mm_extract_epi16(p.v, 3);
  }
}
inline int alpha(Px p) {
  return _mm_extract_epi16(p.v, 3);
}
inline Px alphaSplat(Px p) {
  // 0xFF selects word 3 for each of the four low lanes.
  return {_mm_shufflelo_epi16(p.v, 0xFF)};
}
// Exact round(a * b / 255) per channel.
inline Px mul8(Px a, Px b) {
  // a = 255, b = 128: 32640 + 128 = 32768, plus 32768 >> 8 = 32896, shifted right by 8 gives 128.
  // The largest sum, 65153 + 254 = 65407, still fits in 16 bits.
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(a.v, b.v), _mm_set1_epi16(128));
  return {_mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8)};
}
inline Px addSat(Px a, Px b) {
  return {_mm_min_epi16(_mm_add_epi16(a.v, b.v), _mm_set1_epi16(255))};
}
inline Px inv(Px a) {
  return {_mm_sub_epi16(_mm_set1_epi16(255), a.v)};
}
// round((a * f + b * (255 - f)) / 255) per channel, f per channel.
inline Px lerp(Px a, Px b, Px f) {
  // Interleaves (a, b) with (f, 255 - f), so madd forms a * f + b * (255 - f) in 32 bits per
  // channel; the same rounding as mul8 follows. f = 255 returns a exactly.
  __m128i ab = _mm_unpacklo_epi16(a.v, b.v);
  __m128i ff = _mm_unpacklo_epi16(f.v, _mm_sub_epi16(_mm_set1_epi16(255), f.v));
  __m128i x = _mm_add_epi32(_mm_madd_epi16(ab, ff), _mm_set1_epi32(128));
  x = _mm_srli_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 8)), 8);
  return {_mm_packs_epi32(x, x)};
}
// Colour channels from a, alpha from b.
inline Px withAlpha(Px a, Px b) {
  // _mm_set_epi16 lists the highest lane first, so the -1 lands on lane 3, alpha.
  const __m128i mask = _mm_set_epi16(0, 0, 0, 0, -1, 0, 0, 0);
  return {_mm_or_si128(_mm_andnot_si128(mask, a.v), _mm_and_si128(mask, b.v))};
}
inline Px noAlpha(Px a) {
  // Keeps lanes 0 to 2 and zeroes alpha.
  return {_mm_and_si128(a.v, _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1))};
}

// Four consecutive pixels of one span: start + step * (0, 1, 2, 3).
inline void ramp4(float start, float step, float out[4]) {
  // _mm_set_ps also lists the highest lane first, so lane 0 gets step * 0.
  __m128 v = _mm_add_ps(_mm_set1_ps(start), _mm_mul_ps(_mm_set1_ps(step), _mm_set_ps(3, 2, 1, 0)));
  _mm_storeu_ps(out, v);
}
inline void reciprocal4(const float in[4], float out[4]) {
  // A zero input gives infinity, as IEEE division does.
  _mm_storeu_ps(out, _mm_div_ps(_mm_set1_ps(1.0f), _mm_loadu_ps(in)));
}
inline void mul4(float a[4], const float b[4]) {
  _mm_storeu_ps(a, _mm_mul_ps(_mm_loadu_ps(a), _mm_loadu_ps(b)));
}
// floor(t) for four values kept within +-2^30 (NaN goes to the upper bound),
// so that wrapping and clamping of texel coordinates stay exact.
inline void floorFixed4(const float in[4], int32_t out[4]) {
  __m128 t = _mm_loadu_ps(in);
  t = _mm_min_ps(t, _mm_set1_ps(1073741824.0f));  // NaN: second operand
  t = _mm_max_ps(t, _mm_set1_ps(-1073741824.0f));
  __m128i i = _mm_cvttps_epi32(t);
  __m128 back = _mm_cvtepi32_ps(i);
  // Truncation rounded negative values up: subtract one where it did.
  i = _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(back, t)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), i);
}
// Texel index (y & hMask) << wShift | (x & wMask) from 1/256 texel coordinates.
inline void wrapIndex4(const int32_t fu[4], const int32_t fv[4], int32_t wMask, int32_t hMask,
                       int wShift, int32_t out[4]) {
  // The arithmetic shift turns 1/256 units into whole texels, rounding toward minus infinity, so
  // with a mask of 63, fu = -256 gives texel 63 and wraps from the far edge.
  __m128i x =
      _mm_and_si128(_mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fu)), 8),
                    _mm_set1_epi32(wMask));
  __m128i y =
      _mm_and_si128(_mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fv)), 8),
                    _mm_set1_epi32(hMask));
  // The shift count comes from a register, and every lane shifts by the same wShift.
  y = _mm_sll_epi32(y, _mm_cvtsi32_si128(wShift));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(x, y));
}

#else

struct F4 {
  float v[4];
};
struct I4 {
  int32_t v[4];
};
struct Px {
  int v[4];
};

inline F4 loadF4(const float* p) {
  return {{p[0], p[1], p[2], p[3]}};
}
inline F4 add(F4 a, F4 b) {
  return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline I4 loadI4(const int32_t* p) {
  return {{p[0], p[1], p[2], p[3]}};
}
inline I4 add(I4 a, I4 b) {
  I4 r;
  // Adds as unsigned so overflow wraps, as _mm_add_epi32 does, instead of being undefined.
  for (int i = 0; i < 4; ++i) r.v[i] = int32_t(uint32_t(a.v[i]) + uint32_t(b.v[i]));
  return r;
}
inline Px fromFloat(F4 cq, float w) {
  Px p;
  for (int i = 0; i < 4; ++i) {
    float v = cq.v[i] * w;
    v = v < 255.0f ? v : 255.0f;
    v = v > 0.0f ? v : 0.0f;
    p.v[i] = int(v);
  }
  return p;
}
inline Px fromFixed(I4 c) {
  Px p;
  for (int i = 0; i < 4; ++i) p.v[i] = c.v[i] >> 16;
  return p;
}
inline Px fromArgb(uint32_t c) {
  return {{int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255), int(c >> 24)}};
}
inline uint32_t toArgb(Px p) {
  return uint32_t(p.v[0]) | uint32_t(p.v[1]) << 8 | uint32_t(p.v[2]) << 16 | uint32_t(p.v[3]) << 24;
}
inline Px splat(int v) {
  return {{v, v, v, v}};
}
inline int lane(Px p, int i) {
  return p.v[i];
}
inline int alpha(Px p) {
  return p.v[3];
}
inline Px alphaSplat(Px p) {
  return splat(p.v[3]);
}
inline int roundDiv255(int x) {
  // The same rounding as the SSE mul8: 32640 gives 128.
  return (x + 128 + ((x + 128) >> 8)) >> 8;
}
inline Px mul8(Px a, Px b) {
  Px r;
  for (int i = 0; i < 4; ++i) r.v[i] = roundDiv255(a.v[i] * b.v[i]);
  return r;
}
inline Px addSat(Px a, Px b) {
  Px r;
  for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + b.v[i] > 255 ? 255 : a.v[i] + b.v[i];
  return r;
}
inline Px inv(Px a) {
  Px r;
  for (int i = 0; i < 4; ++i) r.v[i] = 255 - a.v[i];
  return r;
}
inline Px lerp(Px a, Px b, Px f) {
  Px r;
  for (int i = 0; i < 4; ++i) r.v[i] = roundDiv255(a.v[i] * f.v[i] + b.v[i] * (255 - f.v[i]));
  return r;
}
inline Px withAlpha(Px a, Px b) {
  return {{a.v[0], a.v[1], a.v[2], b.v[3]}};
}
inline Px noAlpha(Px a) {
  return {{a.v[0], a.v[1], a.v[2], 0}};
}

inline void ramp4(float start, float step, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = start + step * float(i);
}
inline void reciprocal4(const float in[4], float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 1.0f / in[i];
}
inline void mul4(float a[4], const float b[4]) {
  for (int i = 0; i < 4; ++i) a[i] *= b[i];
}
inline void floorFixed4(const float in[4], int32_t out[4]) {
  for (int k = 0; k < 4; ++k) {
    float t = in[k];
    t = t < 1073741824.0f ? t : 1073741824.0f;
    t = t > -1073741824.0f ? t : -1073741824.0f;
    int32_t i = static_cast<int32_t>(t);
    // The bool is 1 where truncation rounded up, so 1 is subtracted only for negative
    // non-integers.
    out[k] = i - (static_cast<float>(i) > t);
  }
}
inline void wrapIndex4(const int32_t fu[4], const int32_t fv[4], int32_t wMask, int32_t hMask,
                       int wShift, int32_t out[4]) {
  for (int k = 0; k < 4; ++k) out[k] = ((fv[k] >> 8) & hMask) << wShift | ((fu[k] >> 8) & wMask);
}

#endif

}  // namespace platform::raster3d::detail
