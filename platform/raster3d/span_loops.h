// The pixel loops, one instantiation per colour format, texture mode, depth
// format, blending, fog and "plain" (no alpha work), so the common paths
// carry no dead work. The remaining switches (compare functions, texture
// combine) test values that stay fixed for a whole span and predict
// perfectly.
//
// Spans are walked in blocks of four pixels: 1/w, texture coordinates and
// texel addresses are computed for the block at once, and on SSE2 the whole
// pipeline runs on the four pixels under a lane mask. The tail of a span
// (and every pixel on machines without SSE2) goes through the one-pixel
// loop, which computes every value with the same formulas.
//
// Included by one source file per colour format, so that the instantiations
// compile in parallel.

#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/raster3d/pixel_ops.h"
#include "platform/raster3d/raster_internal.h"
#include "platform/raster3d/simd8.h"

namespace platform::raster3d::detail {

enum TexMode { kNoTex = 0, kPoint = 1, kBilinear = 2 };

template <ColorFormat F>
inline uint32_t loadDest(const uint8_t* p) {
  if constexpr (F == ColorFormat::Xrgb8888) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    uint16_t v;
    std::memcpy(&v, p, 2);
    uint32_t r, g, b;
    if constexpr (F == ColorFormat::Rgb565) {
      r = (v >> 11) & 31;
      g = (v >> 5) & 63;
      b = v & 31;
      r = (r << 3) | (r >> 2);
      g = (g << 2) | (g >> 4);
    } else {
      r = (v >> 10) & 31;
      g = (v >> 5) & 31;
      b = v & 31;
      r = (r << 3) | (r >> 2);
      g = (g << 3) | (g >> 2);
    }
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
  }
}

inline int wrapCoord(int i, int size, bool clamp, bool pow2) {
  if (clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
  if (pow2) return i & (size - 1);
  int m = i % size;
  return m < 0 ? m + size : m;
}

inline uint32_t lerpTexel(uint32_t a, uint32_t b, uint32_t f) {
  // Two channels per multiply: 0x00AA00GG and 0x00RR00BB halves.
  uint32_t rbA = a & 0x00FF00FFu, rbB = b & 0x00FF00FFu;
  uint32_t agA = (a >> 8) & 0x00FF00FFu, agB = (b >> 8) & 0x00FF00FFu;
  uint32_t rb = ((rbA * (256 - f) + rbB * f) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((agA * (256 - f) + agB * f) >> 8) & 0x00FF00FFu;
  return rb | (ag << 8);
}

template <ColorFormat F>
inline uint32_t packColor(uint32_t argb) {
  if constexpr (F == ColorFormat::Rgb565) {
    return ((argb >> 8) & 0xF800u) | ((argb >> 5) & 0x07E0u) | ((argb >> 3) & 0x001Fu);
  } else if constexpr (F == ColorFormat::Rgb555) {
    return ((argb >> 9) & 0x7C00u) | ((argb >> 6) & 0x03E0u) | ((argb >> 3) & 0x001Fu);
  } else {
    return 0xFF000000u | argb;
  }
}

inline Px factorOf(BlendFactor f, Px src, Px srcA, Px dst) {
  switch (f) {
    case BlendFactor::Zero:
      return splat(0);
    case BlendFactor::One:
      return splat(255);
    case BlendFactor::SrcColor:
      return src;
    case BlendFactor::InvSrcColor:
      return inv(src);
    case BlendFactor::SrcAlpha:
      return srcA;
    case BlendFactor::InvSrcAlpha:
      return inv(srcA);
    case BlendFactor::DestAlpha:
      return splat(255);
    case BlendFactor::InvDestAlpha:
      return splat(0);
    case BlendFactor::DestColor:
      return dst;
    case BlendFactor::InvDestColor:
      return inv(dst);
  }
  return splat(0);
}

// Compare functions as three pass bits: less, equal, greater.
inline unsigned compareBits(Compare f) {
  switch (f) {
    case Compare::Never:
      return 0;
    case Compare::Less:
      return 1;
    case Compare::Equal:
      return 2;
    case Compare::LessEqual:
      return 3;
    case Compare::Greater:
      return 4;
    case Compare::NotEqual:
      return 5;
    case Compare::GreaterEqual:
      return 6;
    case Compare::Always:
      return 7;
  }
  return 7;
}
template <typename T>
inline bool passes(unsigned bits, T incoming, T stored) {
  return (bits >> (1 + int(incoming > stored) - int(incoming < stored))) & 1;
}

inline int fogFromTable(const uint8_t* table, float w) {
  uint32_t bits = std::bit_cast<uint32_t>(w);
  uint32_t top = bits >> (23 - kFogOctaveBits);
  int frac = int((bits >> (15 - kFogOctaveBits)) & 255);
  uint32_t idx;
  if (top < kFogBase) {
    idx = 0;  // tiny w or zero
    frac = 0;
  } else if (top - kFogBase >= uint32_t(kFogEntries)) {
    idx = kFogEntries;  // huge, infinite, NaN or negative w
    frac = 0;
  } else {
    idx = top - kFogBase;
  }
  int f0 = table[idx];
  int f1 = table[idx + (idx < uint32_t(kFogEntries))];
  return f0 + (((f1 - f0) * frac) >> 8);
}

#if defined(__SSE2__)
// Four pixels at once, two per register as 16-bit channels (lanes 3 and 7
// are alpha). Every step uses the arithmetic of the one-pixel loop, so the
// results are identical; rejected pixels are dropped from a lane mask.
inline __m128 laneSplat(__m128 v, int k) {
  switch (k) {
    case 0:
      return _mm_shuffle_ps(v, v, 0x00);
    case 1:
      return _mm_shuffle_ps(v, v, 0x55);
    case 2:
      return _mm_shuffle_ps(v, v, 0xAA);
    default:
      return _mm_shuffle_ps(v, v, 0xFF);
  }
}
inline __m128i colorOf(__m128 cq, __m128 w) {
  __m128 v = _mm_mul_ps(cq, w);
  v = _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(255.0f)), _mm_setzero_ps());
  return _mm_cvttps_epi32(v);
}
// 16-bit lane mask (low 64 bits) from four live bits, and back.
inline __m128i laneMask(unsigned live) {
  static constexpr uint64_t kMasks[16] = {
      0x0000000000000000, 0x000000000000FFFF, 0x00000000FFFF0000, 0x00000000FFFFFFFF,
      0x0000FFFF00000000, 0x0000FFFF0000FFFF, 0x0000FFFFFFFF0000, 0x0000FFFFFFFFFFFF,
      0xFFFF000000000000, 0xFFFF00000000FFFF, 0xFFFF0000FFFF0000, 0xFFFF0000FFFFFFFF,
      0xFFFFFFFF00000000, 0xFFFFFFFF0000FFFF, 0xFFFFFFFFFFFF0000, 0xFFFFFFFFFFFFFFFF};
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kMasks[live & 15]));
}
// Four live bits from the first four 16-bit lanes of a mask.
inline unsigned liveBits(__m128i mask16) {
  return unsigned(_mm_movemask_epi8(_mm_packs_epi16(mask16, mask16))) & 15;
}
// Four stored pixels in the 16-bit channel layout: pixels 0 and 1 in d01,
// 2 and 3 in d23. For 16-bit targets each pixel is repeated over its four
// lanes; a per-lane multiply moves each field to the top of its lane, and a
// high multiply then scales it to eight bits with the bit replication of
// loadDest (x * 33 / 4 for five bits, x * 65 / 16 for six).
template <ColorFormat F>
inline void loadDest16(const uint8_t* p, __m128i& d01, __m128i& d23) {
  if constexpr (F == ColorFormat::Xrgb8888) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    d01 = _mm_unpacklo_epi8(v, _mm_setzero_si128());
    d23 = _mm_unpackhi_epi8(v, _mm_setzero_si128());
  } else {
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    v = _mm_unpacklo_epi16(v, v);
    __m128i lo = _mm_unpacklo_epi32(v, v), hi = _mm_unpackhi_epi32(v, v);
    __m128i up, mask, scale;
    if constexpr (F == ColorFormat::Rgb565) {
      up = _mm_setr_epi16(1 << 11, 1 << 5, 1, 0, 1 << 11, 1 << 5, 1, 0);
      mask = _mm_setr_epi16(short(0xF800), short(0xFC00), short(0xF800), 0, short(0xF800),
                            short(0xFC00), short(0xF800), 0);
      scale = _mm_setr_epi16(264, 260, 264, 0, 264, 260, 264, 0);
    } else {
      up = _mm_setr_epi16(1 << 11, 1 << 6, 1 << 1, 0, 1 << 11, 1 << 6, 1 << 1, 0);
      mask = _mm_set1_epi16(short(0xF800));
      scale = _mm_setr_epi16(264, 264, 264, 0, 264, 264, 264, 0);
    }
    d01 = _mm_mulhi_epu16(_mm_and_si128(_mm_mullo_epi16(lo, up), mask), scale);
    d23 = _mm_mulhi_epu16(_mm_and_si128(_mm_mullo_epi16(hi, up), mask), scale);
  }
}
// Four texels, one per pixel, as a register of 8888 words.
inline __m128i gather4(const uint32_t* texels, const int32_t idx[4]) {
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(texels[idx[0]])),
                                               _mm_cvtsi32_si128(int(texels[idx[1]]))),
                            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(texels[idx[2]])),
                                               _mm_cvtsi32_si128(int(texels[idx[3]]))));
}
// One 16-bit value per pixel (four 32-bit lanes) repeated over the four
// channels: pixels 0 and 1 in lo, 2 and 3 in hi.
inline void spread4(__m128i v, __m128i& lo, __m128i& hi) {
  __m128i p = _mm_packs_epi32(v, v);
  p = _mm_unpacklo_epi16(p, p);
  lo = _mm_unpacklo_epi32(p, p);
  hi = _mm_unpackhi_epi32(p, p);
}
// (a * g + b * f) >> 8 with g = 256 - f, as lerpTexel: the sum never
// exceeds 255 * 256, so 16 bits hold it.
inline __m128i lerp256(__m128i a, __m128i b, __m128i f, __m128i g) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
}
// The four-tap filter of lerpTexel for four pixels at once, from the texel
// words of each tap and the fractions fx, fy (0..255, one 32-bit lane per
// pixel); the result is in the 16-bit channel layout of the pixel loop.
inline void bilerp4(__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i fx, __m128i fy,
                    __m128i& out01, __m128i& out23) {
  const __m128i zero = _mm_setzero_si128(), c256 = _mm_set1_epi16(256);
  __m128i fxl, fxh, fyl, fyh;
  spread4(fx, fxl, fxh);
  spread4(fy, fyl, fyh);
  const __m128i gxl = _mm_sub_epi16(c256, fxl), gxh = _mm_sub_epi16(c256, fxh);
  const __m128i gyl = _mm_sub_epi16(c256, fyl), gyh = _mm_sub_epi16(c256, fyh);
  __m128i top = lerp256(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t10, zero), fxl, gxl);
  __m128i bot = lerp256(_mm_unpacklo_epi8(t01, zero), _mm_unpacklo_epi8(t11, zero), fxl, gxl);
  out01 = lerp256(top, bot, fyl, gyl);
  top = lerp256(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t10, zero), fxh, gxh);
  bot = lerp256(_mm_unpackhi_epi8(t01, zero), _mm_unpackhi_epi8(t11, zero), fxh, gxh);
  out23 = lerp256(top, bot, fyh, gyh);
}
// Two horizontally adjacent texels per pixel from one 64-bit load each:
// the left ones in a, the right ones in b.
inline void gatherPairs4(const uint32_t* texels, const int32_t idx[4], __m128i& a, __m128i& b) {
  auto pair = [&](int k) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + idx[k]));
  };
  __m128 p01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(0), pair(1)));
  __m128 p23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(2), pair(3)));
  a = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
  b = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
}
// fogFromTable for four values of w, from the table of fogPair words.
inline __m128i fogFromTable4(const uint32_t* pairs, __m128 w) {
  const __m128i bits = _mm_castps_si128(w);
  // Signed from here on: the top bits are below 2^14.
  __m128i idx =
      _mm_sub_epi32(_mm_srli_epi32(bits, 23 - kFogOctaveBits), _mm_set1_epi32(int(kFogBase)));
  __m128i frac = _mm_and_si128(_mm_srli_epi32(bits, 15 - kFogOctaveBits), _mm_set1_epi32(255));
  const __m128i low = _mm_cmplt_epi32(idx, _mm_setzero_si128());
  const __m128i high = _mm_cmpgt_epi32(idx, _mm_set1_epi32(kFogEntries - 1));
  idx = _mm_andnot_si128(low, idx);
  idx = _mm_or_si128(_mm_andnot_si128(high, idx), _mm_and_si128(high, _mm_set1_epi32(kFogEntries)));
  // Outside the table the fraction is zero.
  frac = _mm_andnot_si128(_mm_or_si128(low, high), frac);
  // Indices fit in 16 bits.
  const __m128i p = _mm_unpacklo_epi64(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(pairs[_mm_extract_epi16(idx, 0)])),
                         _mm_cvtsi32_si128(int(pairs[_mm_extract_epi16(idx, 2)]))),
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(pairs[_mm_extract_epi16(idx, 4)])),
                         _mm_cvtsi32_si128(int(pairs[_mm_extract_epi16(idx, 6)]))));
  // step * frac: the entry in the low half meets a zero.
  const __m128i prod = _mm_madd_epi16(p, _mm_slli_epi32(frac, 16));
  return _mm_add_epi32(_mm_and_si128(p, _mm_set1_epi32(0xFFFF)), _mm_srai_epi32(prod, 8));
}
// Pixels written for each lane mask.
inline constexpr uint8_t kLiveCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
#endif

// PLAIN: no alpha test, specular, colour key or blending and (when
// textured) modulation, so the alpha channel never matters.
// COMMON: the usual textured state (texture and colour through 1/w, depth
// tested on z, a wrapped power-of-two texture, no colour key, alpha test or
// specular) with those choices fixed at compile time; see isCommon.
// AFFINE: the other usual textured state (texture and colour in screen
// space, specular added, depth tested on z, a wrapped power-of-two texture,
// no colour key or alpha test), fixed the same way; see isAffine.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN,
          bool COMMON = false, bool AFFINE = false>
[[gnu::always_inline]] inline uint64_t spanBody(const Ctx& ctx, const Span& s) {
  constexpr int kBpp = F == ColorFormat::Xrgb8888 ? 4 : 2;
  // Everything the loop reads stays in locals: the pixel stores go through
  // byte pointers, which would otherwise force reloads of the context.
  const bool needW = COMMON || (!AFFINE && ctx.needW);
  const bool perspective = COMMON || (!AFFINE && ctx.perspective);
  const bool perspColor = COMMON || (!AFFINE && ctx.perspectiveColor);
  const bool specular = !PLAIN && !COMMON && (AFFINE || ctx.specular);
  const bool depthTest = COMMON || AFFINE || ctx.depthTest, depthWrite = ctx.depthWrite;
  const bool depthW = !AFFINE && ctx.depthW;
  const Compare depthFunc = ctx.depthFunc;
  const bool alphaTest = !PLAIN && !COMMON && !AFFINE && ctx.alphaTest;
  const Compare alphaFunc = ctx.alphaFunc;
  const int alphaRef = ctx.alphaRef;
  const ColorOp colorOp = PLAIN ? ColorOp::Modulate : ctx.colorOp;
  const AlphaOp alphaOp = ctx.alphaOp;
  const bool colorKey = !PLAIN && !COMMON && !AFFINE && ctx.colorKey, keyRgb = ctx.keyRgb;
  const uint32_t keyValue = ctx.keyValue;
  const BlendFactor srcBlend = ctx.srcBlend, dstBlend = ctx.dstBlend;
  const bool vertexFog = ctx.fog == Fog::Vertex;
  const uint8_t* fogTable = ctx.fogTable;
  [[maybe_unused]] const uint32_t* fogPairs = ctx.fogPairs;
  const Px fogColor =
      fromArgb(uint32_t(ctx.fogR) << 16 | uint32_t(ctx.fogG) << 8 | uint32_t(ctx.fogB));
  const TextureData* tex = ctx.tex;
  const uint32_t* texels = tex ? tex->argb.data() : nullptr;
  const uint32_t* raws = tex ? tex->raw.data() : nullptr;
  const int tw = ctx.texW, th = ctx.texH;
  const bool clampU = !COMMON && !AFFINE && ctx.clampU;
  const bool clampV = !COMMON && !AFFINE && ctx.clampV;
  const bool pow2 = COMMON || AFFINE || (tex ? tex->pow2 : false);

  uint8_t* cp = ctx.color + s.y * ctx.pitch + std::ptrdiff_t(s.x) * kBpp;
  uint8_t* dp = nullptr;
  if constexpr (D == DepthFormat::U16)
    dp = ctx.depth + s.y * ctx.depthPitch + std::ptrdiff_t(s.x) * 2;
  if constexpr (D == DepthFormat::F32)
    dp = ctx.depth + s.y * ctx.depthPitch + std::ptrdiff_t(s.x) * 4;

  float q = s.q, u = s.u, v = s.v, z = s.z;
  const float dq = s.dq, du = s.du, dv = s.dv, dz = s.dz;
  const float dq4 = 4.0f * dq, du4 = 4.0f * du, dv4 = 4.0f * dv;
  [[maybe_unused]] const float dz4 = 4.0f * dz;
  F4 cfD = loadF4(s.cf), cfS = loadF4(s.cf + 4);
  const F4 dcfD = loadF4(s.dcf), dcfS = loadF4(s.dcf + 4);
  [[maybe_unused]] const F4 dcfD4 = add(add(dcfD, dcfD), add(dcfD, dcfD));
  [[maybe_unused]] const F4 dcfS4 = add(add(dcfS, dcfS), add(dcfS, dcfS));
  I4 ciD = loadI4(s.c), ciS = loadI4(s.c + 4);
  const I4 dciD = loadI4(s.dc), dciS = loadI4(s.dc + 4);
  [[maybe_unused]] const I4 dciD4 = add(add(dciD, dciD), add(dciD, dciD));
  [[maybe_unused]] const I4 dciS4 = add(add(dciS, dciS), add(dciS, dciS));
  uint64_t written = 0;
  const int n = s.n;
  const unsigned depthBits = compareBits(depthFunc), alphaBits = compareBits(alphaFunc);
  const bool fastWrap = TEX == kPoint && pow2 && !clampU && !clampV;
  [[maybe_unused]] const bool bilinearWrap = TEX == kBilinear && pow2 && !clampU && !clampV;
  const int wShift = std::countr_zero(unsigned(tw > 0 ? tw : 1));
#if defined(__SSE2__)
  const __m128i depthLess = _mm_set1_epi32((depthBits & 1) ? -1 : 0);
  const __m128i depthEqual = _mm_set1_epi32((depthBits & 2) ? -1 : 0);
  const __m128i depthGreater = _mm_set1_epi32((depthBits & 4) ? -1 : 0);
  const __m128i fog2 = _mm_unpacklo_epi64(fogColor.v, fogColor.v);
  // The usual texture combine and blend, without the switches.
  [[maybe_unused]] const bool modulateBoth =
      colorOp == ColorOp::Modulate && alphaOp == AlphaOp::Modulate;
  [[maybe_unused]] const bool blendSrcAlpha =
      srcBlend == BlendFactor::SrcAlpha && dstBlend == BlendFactor::InvSrcAlpha;
#endif

  for (int i0 = 0; i0 < n; i0 += 4) {
    // Per block of four pixels: 1/q, texture coordinates and (for wrapped
    // power-of-two point sampling) texel indices in one pass.
    float wq[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (needW) {
      float qq[4];
      ramp4(q, dq, qq);
      reciprocal4(qq, wq);
    }
    int32_t fu[4], fv[4], tidx[4];
    if constexpr (TEX != kNoTex) {
      float uu[4], vv[4];
      ramp4(u, du, uu);
      ramp4(v, dv, vv);
      if (perspective) {
        mul4(uu, wq);
        mul4(vv, wq);
      }
      floorFixed4(uu, fu);
      floorFixed4(vv, fv);
      if (fastWrap) wrapIndex4(fu, fv, tw - 1, th - 1, wShift, tidx);
    }
    const int m = std::min(4, n - i0);
#if defined(__SSE2__)
    if (m == 4) {
      unsigned live = 15;
      // Depth.
      __m128i dnew = _mm_setzero_si128();
      if constexpr (D == DepthFormat::U16) {
        __m128 dv;
        if (depthW) {
          dv = _mm_loadu_ps(wq);
        } else {
          float zz[4];
          ramp4(z, dz, zz);
          dv = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(zz), _mm_set1_ps(65535.0f)), _mm_set1_ps(0.5f));
        }
        dv = _mm_max_ps(_mm_min_ps(dv, _mm_set1_ps(65535.0f)), _mm_setzero_ps());
        __m128i di = _mm_sub_epi32(_mm_cvttps_epi32(dv), _mm_set1_epi32(0x8000));
        dnew = _mm_add_epi16(_mm_packs_epi32(di, di), _mm_set1_epi16(short(0x8000)));
        dnew = _mm_unpacklo_epi64(dnew, _mm_setzero_si128());
        if (depthTest) {
          __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dp + i0 * 2));
          const __m128i flip = _mm_set1_epi16(short(0x8000));
          __m128i a = _mm_xor_si128(dnew, flip), b = _mm_xor_si128(old, flip);
          __m128i pass =
              _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(a, b), depthLess),
                                        _mm_and_si128(_mm_cmpeq_epi16(a, b), depthEqual)),
                           _mm_and_si128(_mm_cmpgt_epi16(a, b), depthGreater));
          live &= liveBits(pass);
        }
      } else if constexpr (D == DepthFormat::F32) {
        float zz[4];
        ramp4(z, dz, zz);
        __m128 dv4 = depthW ? _mm_loadu_ps(wq) : _mm_loadu_ps(zz);
        dnew = _mm_castps_si128(dv4);
        if (depthTest) {
          __m128 old = _mm_loadu_ps(reinterpret_cast<const float*>(dp + i0 * 4));
          __m128 pass =
              _mm_or_ps(_mm_or_ps(_mm_and_ps(_mm_cmplt_ps(dv4, old), _mm_castsi128_ps(depthLess)),
                                  _mm_and_ps(_mm_cmpeq_ps(dv4, old), _mm_castsi128_ps(depthEqual))),
                        _mm_and_ps(_mm_cmpgt_ps(dv4, old), _mm_castsi128_ps(depthGreater)));
          live &= unsigned(_mm_movemask_ps(pass));
        }
      }

      if (live) {
        // Interpolated colours.
        __m128i c01, c23, s01 = _mm_setzero_si128(), s23 = _mm_setzero_si128();
        const bool wantSpec = specular || (FOG && vertexFog);
        if (perspColor) {
          __m128 w4 = _mm_loadu_ps(wq);
          __m128i c[4], sp[4];
          __m128 cd = cfD.v, cs = cfS.v;
#pragma GCC unroll 4
          for (int k = 0; k < 4; ++k) {
            __m128 wk = laneSplat(w4, k);
            c[k] = colorOf(cd, wk);
            cd = _mm_add_ps(cd, dcfD.v);
            if (wantSpec) {
              sp[k] = colorOf(cs, wk);
              cs = _mm_add_ps(cs, dcfS.v);
            }
          }
          c01 = _mm_packs_epi32(c[0], c[1]);
          c23 = _mm_packs_epi32(c[2], c[3]);
          if (wantSpec) {
            s01 = _mm_packs_epi32(sp[0], sp[1]);
            s23 = _mm_packs_epi32(sp[2], sp[3]);
          }
        } else {
          __m128i c[4], sp[4];
          __m128i cd = ciD.v, cs = ciS.v;
#pragma GCC unroll 4
          for (int k = 0; k < 4; ++k) {
            c[k] = _mm_srai_epi32(cd, 16);
            sp[k] = _mm_srai_epi32(cs, 16);
            cd = _mm_add_epi32(cd, dciD.v);
            cs = _mm_add_epi32(cs, dciS.v);
          }
          c01 = _mm_packs_epi32(c[0], c[1]);
          c23 = _mm_packs_epi32(c[2], c[3]);
          s01 = _mm_packs_epi32(sp[0], sp[1]);
          s23 = _mm_packs_epi32(sp[2], sp[3]);
        }

        if constexpr (TEX != kNoTex) {
          __m128i t01, t23;
          if constexpr (TEX == kPoint) {
            uint32_t tx[4];
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
              std::size_t idx;
              if (fastWrap) {
                idx = std::size_t(tidx[k]);
              } else {
                idx = std::size_t(wrapCoord(fv[k] >> 8, th, clampV, pow2)) * tw +
                      std::size_t(wrapCoord(fu[k] >> 8, tw, clampU, pow2));
              }
              tx[k] = texels[idx];
              if (colorKey && (keyRgb ? (tx[k] & 0xFFFFFFu) : raws[idx]) == keyValue)
                live &= ~(1u << k);
            }
            __m128i t4 = _mm_unpacklo_epi64(
                _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tx[0])), _mm_cvtsi32_si128(int(tx[1]))),
                _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tx[2])), _mm_cvtsi32_si128(int(tx[3]))));
            t01 = _mm_unpacklo_epi8(t4, _mm_setzero_si128());
            t23 = _mm_unpackhi_epi8(t4, _mm_setzero_si128());
          } else {
            if (colorKey) {
#pragma GCC unroll 4
              for (int k = 0; k < 4; ++k) {
                // The key is decided by the texel nearest the sample point.
                std::size_t idx = std::size_t(wrapCoord(fv[k] >> 8, th, clampV, pow2)) * tw +
                                  std::size_t(wrapCoord(fu[k] >> 8, tw, clampU, pow2));
                if ((keyRgb ? (texels[idx] & 0xFFFFFFu) : raws[idx]) == keyValue)
                  live &= ~(1u << k);
              }
            }
            // Texel indices of the four taps and the fractions between them.
            alignas(16) int32_t b00[4], b10[4], b01[4], b11[4];
            __m128i fx, fy;
            bool adjacent;  // every right tap is the texel after its left one
            const __m128i c128 = _mm_set1_epi32(128), c255 = _mm_set1_epi32(255);
            const __m128i bu =
                _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fu)), c128);
            const __m128i bv =
                _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fv)), c128);
            fx = _mm_and_si128(bu, c255);
            fy = _mm_and_si128(bv, c255);
            if (bilinearWrap) {
              const __m128i wm = _mm_set1_epi32(tw - 1), hm = _mm_set1_epi32(th - 1);
              const __m128i one = _mm_set1_epi32(1);
              const __m128i shift = _mm_cvtsi32_si128(wShift);
              __m128i x0 = _mm_and_si128(_mm_srai_epi32(bu, 8), wm);
              __m128i y0 = _mm_srai_epi32(bv, 8);
              __m128i y1 = _mm_sll_epi32(_mm_and_si128(_mm_add_epi32(y0, one), hm), shift);
              y0 = _mm_sll_epi32(_mm_and_si128(y0, hm), shift);
              adjacent = _mm_movemask_epi8(_mm_cmpeq_epi32(x0, wm)) == 0;
              _mm_store_si128(reinterpret_cast<__m128i*>(b00), _mm_or_si128(y0, x0));
              _mm_store_si128(reinterpret_cast<__m128i*>(b01), _mm_or_si128(y1, x0));
              if (!adjacent) {
                __m128i x1 = _mm_and_si128(_mm_add_epi32(x0, one), wm);
                _mm_store_si128(reinterpret_cast<__m128i*>(b10), _mm_or_si128(y0, x1));
                _mm_store_si128(reinterpret_cast<__m128i*>(b11), _mm_or_si128(y1, x1));
              }
            } else {
              adjacent = true;
#pragma GCC unroll 4
              for (int k = 0; k < 4; ++k) {
                const int bx = (fu[k] - 128) >> 8, by = (fv[k] - 128) >> 8;
                const int x0 = wrapCoord(bx, tw, clampU, pow2);
                const int x1 = wrapCoord(bx + 1, tw, clampU, pow2);
                const int y0 = wrapCoord(by, th, clampV, pow2) * tw;
                const int y1 = wrapCoord(by + 1, th, clampV, pow2) * tw;
                adjacent = adjacent && x1 == x0 + 1;
                b00[k] = y0 + x0;
                b10[k] = y0 + x1;
                b01[k] = y1 + x0;
                b11[k] = y1 + x1;
              }
            }
            __m128i t00v, t10v, t01v, t11v;
            if (adjacent) {
              gatherPairs4(texels, b00, t00v, t10v);
              gatherPairs4(texels, b01, t01v, t11v);
            } else {
              t00v = gather4(texels, b00);
              t10v = gather4(texels, b10);
              t01v = gather4(texels, b01);
              t11v = gather4(texels, b11);
            }
            bilerp4(t00v, t10v, t01v, t11v, fx, fy, t01, t23);
          }
          sse2::combineTexture<PLAIN>(colorOp, alphaOp, modulateBoth, t01, t23, c01, c23);
        }

        if (specular) sse2::addSpecular(s01, s23, c01, c23);

        if (alphaTest) {
          int av[4] = {_mm_extract_epi16(c01, 3), _mm_extract_epi16(c01, 7),
                       _mm_extract_epi16(c23, 3), _mm_extract_epi16(c23, 7)};
          for (int k = 0; k < 4; ++k)
            if (!passes(alphaBits, av[k], alphaRef)) live &= ~(1u << k);
        }

        if constexpr (FOG) {
          __m128i f01, f23;
          if (vertexFog) {
            f01 = sse2::alpha8(s01);
            f23 = sse2::alpha8(s23);
          } else {
            spread4(fogFromTable4(fogPairs, _mm_loadu_ps(wq)), f01, f23);
          }
          sse2::applyFog(f01, f23, fog2, c01, c23);
        }

        if constexpr (BLEND) {
          __m128i d01, d23;
          loadDest16<F>(cp, d01, d23);
          sse2::blendStored(d01, d23, blendSrcAlpha, srcBlend, dstBlend, c01, c23);
        }

        if (live) {
          const __m128i mask = laneMask(live);
          __m128i argb = _mm_packus_epi16(c01, c23);
          if constexpr (F == ColorFormat::Xrgb8888) {
            __m128i out = _mm_or_si128(argb, _mm_set1_epi32(int(0xFF000000u)));
            __m128i m32 = _mm_unpacklo_epi16(mask, mask);
            if (live != 15) {
              __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
              out = _mm_or_si128(_mm_and_si128(m32, out), _mm_andnot_si128(m32, old));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), out);
          } else {
            __m128i px;
            if constexpr (F == ColorFormat::Rgb565) {
              px = _mm_or_si128(
                  _mm_or_si128(_mm_and_si128(_mm_srli_epi32(argb, 8), _mm_set1_epi32(0xF800)),
                               _mm_and_si128(_mm_srli_epi32(argb, 5), _mm_set1_epi32(0x07E0))),
                  _mm_and_si128(_mm_srli_epi32(argb, 3), _mm_set1_epi32(0x001F)));
            } else {
              px = _mm_or_si128(
                  _mm_or_si128(_mm_and_si128(_mm_srli_epi32(argb, 9), _mm_set1_epi32(0x7C00)),
                               _mm_and_si128(_mm_srli_epi32(argb, 6), _mm_set1_epi32(0x03E0))),
                  _mm_and_si128(_mm_srli_epi32(argb, 3), _mm_set1_epi32(0x001F)));
            }
            // Unsigned 32 to 16 bits without saturating.
            px = _mm_sub_epi32(px, _mm_set1_epi32(0x8000));
            px = _mm_add_epi16(_mm_packs_epi32(px, px), _mm_set1_epi16(short(0x8000)));
            if (live != 15) {
              __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp));
              px = _mm_or_si128(_mm_and_si128(mask, px), _mm_andnot_si128(mask, old));
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), px);
          }
          if constexpr (D == DepthFormat::U16) {
            if (depthWrite) {
              uint8_t* p = dp + i0 * 2;
              __m128i out = dnew;
              if (live != 15) {
                __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
                out = _mm_or_si128(_mm_and_si128(mask, out), _mm_andnot_si128(mask, old));
              }
              _mm_storel_epi64(reinterpret_cast<__m128i*>(p), out);
            }
          } else if constexpr (D == DepthFormat::F32) {
            if (depthWrite) {
              uint8_t* p = dp + i0 * 4;
              __m128i m32 = _mm_unpacklo_epi16(mask, mask);
              __m128i out = dnew;
              if (live != 15) {
                __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                out = _mm_or_si128(_mm_and_si128(m32, out), _mm_andnot_si128(m32, old));
              }
              _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
            }
          }
          written += kLiveCount[live];
        }
      }
      cp += 4 * kBpp;
      z += dz4;
      q += dq4;
      u += du4;
      v += dv4;
      if (perspColor) {
        cfD = add(cfD, dcfD4);
        cfS = add(cfS, dcfS4);
      } else {
        ciD = add(ciD, dciD4);
        ciS = add(ciS, dciS4);
      }
      continue;
    }
#endif
    for (int k = 0; k < m; ++k, cp += kBpp) {
      const int i = i0 + k;
      do {
        const float w = wq[k];

        uint16_t d16 = 0;
        float d32 = 0.0f;
        if constexpr (D == DepthFormat::U16) {
          d16 = depthW ? depth16(w, true) : depth16(z, false);
          if (depthTest) {
            uint16_t stored;
            std::memcpy(&stored, dp + i * 2, 2);
            if (!passes(depthBits, d16, stored)) break;
          }
        } else if constexpr (D == DepthFormat::F32) {
          d32 = depthW ? w : z;
          if (depthTest) {
            float stored;
            std::memcpy(&stored, dp + i * 4, 4);
            if (!compare(depthFunc, d32, stored)) break;
          }
        }

        Px color, specColor;
        if (perspColor) {
          color = fromFloat(cfD, w);
          specColor = fromFloat(cfS, w);
        } else {
          color = fromFixed(ciD);
          specColor = fromFixed(ciS);
        }

        if constexpr (TEX != kNoTex) {
          uint32_t texel;
          if constexpr (TEX == kPoint) {
            std::size_t idx;
            if (fastWrap) {
              idx = std::size_t(tidx[k]);
            } else {
              int x0 = wrapCoord(fu[k] >> 8, tw, clampU, pow2);
              int y0 = wrapCoord(fv[k] >> 8, th, clampV, pow2);
              idx = std::size_t(y0) * tw + x0;
            }
            texel = texels[idx];
            if (colorKey && (keyRgb ? (texel & 0xFFFFFFu) : raws[idx]) == keyValue) break;
          } else {
            if (colorKey) {
              // The key is decided by the texel nearest the sample point.
              int nx = wrapCoord(fu[k] >> 8, tw, clampU, pow2);
              int ny = wrapCoord(fv[k] >> 8, th, clampV, pow2);
              std::size_t idx = std::size_t(ny) * tw + nx;
              if ((keyRgb ? (texels[idx] & 0xFFFFFFu) : raws[idx]) == keyValue) break;
            }
            int bu = fu[k] - 128, bv = fv[k] - 128;
            int x0 = wrapCoord(bu >> 8, tw, clampU, pow2);
            int x1 = wrapCoord((bu >> 8) + 1, tw, clampU, pow2);
            int y0 = wrapCoord(bv >> 8, th, clampV, pow2);
            int y1 = wrapCoord((bv >> 8) + 1, th, clampV, pow2);
            const uint32_t* row0 = texels + std::size_t(y0) * tw;
            const uint32_t* row1 = texels + std::size_t(y1) * tw;
            uint32_t fx = uint32_t(bu & 255), fy = uint32_t(bv & 255);
            texel =
                lerpTexel(lerpTexel(row0[x0], row0[x1], fx), lerpTexel(row1[x0], row1[x1], fx), fy);
          }
          Px t = fromArgb(texel);
          Px a;  // only the alpha lane matters
          switch (alphaOp) {
            case AlphaOp::Diffuse:
              a = color;
              break;
            case AlphaOp::Texture:
              a = t;
              break;
            default:
              a = mul8(t, color);
              break;
          }
          switch (colorOp) {
            case ColorOp::Diffuse:
              break;
            case ColorOp::Texture:
              color = t;
              break;
            case ColorOp::Modulate:
              color = mul8(t, color);
              break;
            case ColorOp::DecalAlpha:
              color = lerp(t, color, alphaSplat(t));
              break;
            case ColorOp::Add:
              color = addSat(t, color);
              break;
          }
          color = withAlpha(color, a);
        }

        if (specular) color = addSat(color, noAlpha(specColor));

        if (alphaTest && !passes(alphaBits, alpha(color), alphaRef)) break;

        if constexpr (FOG) {
          int f = vertexFog ? lane(specColor, 3) : fogFromTable(fogTable, w);
          color = withAlpha(lerp(color, fogColor, splat(f)), color);
        }

        if constexpr (BLEND) {
          Px dst = fromArgb(loadDest<F>(cp));
          Px srcA = alphaSplat(color);
          color = addSat(mul8(color, factorOf(srcBlend, color, srcA, dst)),
                         mul8(dst, factorOf(dstBlend, color, srcA, dst)));
        }

        uint32_t out = packColor<F>(toArgb(color) & 0xFFFFFFu);
        if constexpr (F == ColorFormat::Xrgb8888) {
          std::memcpy(cp, &out, 4);
        } else {
          uint16_t o16 = uint16_t(out);
          std::memcpy(cp, &o16, 2);
        }
        if constexpr (D == DepthFormat::U16) {
          if (depthWrite) std::memcpy(dp + i * 2, &d16, 2);
        } else if constexpr (D == DepthFormat::F32) {
          if (depthWrite) std::memcpy(dp + i * 4, &d32, 4);
        }
        ++written;
      } while (false);

      z += dz;
      if (perspColor) {
        cfD = add(cfD, dcfD);
        cfS = add(cfS, dcfS);
      } else {
        ciD = add(ciD, dciD);
        ciS = add(ciS, dciS);
      }
    }
    q += dq4;
    u += du4;
    v += dv4;
  }
  return written;
}

// A single span (lines and points). spanBody reads the context into locals
// once, so it needs no copy of its own.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN>
uint64_t drawSpan(const Ctx& ctx, const Span& s) {
  return spanBody<F, TEX, D, BLEND, FOG, PLAIN>(ctx, s);
}

// Whether a state is one that spanBody's COMMON variant draws.
inline bool isCommon(const Ctx& c) {
  return c.needW && c.perspective && c.perspectiveColor && c.depthTest &&
         !c.specular && !c.alphaTest && !c.colorKey && !c.clampU && !c.clampV && c.tex &&
         c.tex->pow2;
}

// Whether a state is one that spanBody's AFFINE variant draws.
inline bool isAffine(const Ctx& c) {
  return !c.needW && !c.perspective && !c.perspectiveColor && c.depthTest && !c.depthW &&
         c.specular && !c.alphaTest && !c.colorKey && !c.clampU && !c.clampV && c.tex &&
         c.tex->pow2;
}

// The eight-pixel loops of machines with AVX2 (span_wide.h): spans of
// eight pixels or more go there, shorter ones to spanBody.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN, bool COMMON,
          bool AFFINE>
uint64_t spanWideOrNarrow(const Ctx& ctx, const Span& s);

// The steps of a triangle's spans, the same on every row, and its flat
// colours.
inline void spanSteps(const Ctx& c, const TriSetup& t, Span& s) {
  s.dq = float(t.pq.dx);
  s.du = float(t.pu.dx);
  s.dv = float(t.pv.dx);
  s.dz = float(t.pz.dx);
  for (int k = 0; k < 8; ++k) {
    if (t.used[k] && !t.gouraud) s.c[k] = t.flatValue[k];
    if (t.used[k] && t.gouraud && c.perspectiveColor) s.dcf[k] = float(t.pc[k].dx);
  }
}

// The colours at the start of a span of n pixels sampled at xs, yc, and
// their steps; flat colours stay as spanSteps set them.
inline void spanColors(const Ctx& c, const TriSetup& t, Span& s, double xs, double yc, int n) {
  if (!t.gouraud) return;
  for (int k = 0; k < 8; ++k) {
    if (!t.used[k]) continue;
    if (c.perspectiveColor) {
      s.cf[k] = float(t.pc[k].at(xs, yc));
    } else {
      // Both ends clamped, so every value in between stays in 0..255.
      int32_t a = toColorFixed(float(t.pc[k].at(xs, yc)));
      int32_t step = n > 1 ? toStepFixed(t.pc[k].dx) : 0;
      int64_t end = int64_t(a) + int64_t(step) * (n - 1);
      int32_t b = toColorFixed(float(end));
      if (end != b) step = int32_t((int64_t(b) - a) / (n - 1));
      s.c[k] = a;
      s.dc[k] = step;
    }
  }
}

// Walks the rows of a triangle that fall in this thread's bands, top to
// bottom, and calls row(py, lo, hi) for each row that covers pixels lo to
// hi.
template <typename Row>
[[gnu::always_inline]] inline void walkRows(const TriSetup& t, int bandCount, int bandIndex,
                                            Row&& row) {
  EdgeStep e[3] = {t.e[0], t.e[1], t.e[2]};
  int64_t py = t.py0;
  if (bandCount > 1) {
    const int64_t first = firstBandRow(py, bandCount, bandIndex);
    if (first > t.py1) return;
    if (first != py) advanceEdges(e, first - py);
    py = first;
  }
  const int64_t py0 = py;
  for (; py <= t.py1; ++py) {
    if (bandCount > 1 && (py & ((1 << kBandShift) - 1)) == 0 && py != py0) {
      // A band of another thread: move the edges straight to this thread's
      // next band.
      const int64_t next = firstBandRow(py, bandCount, bandIndex);
      if (next > t.py1) break;
      if (next != py) {
        advanceEdges(e, next - py);
        py = next;
      }
    }
    int64_t lo = t.px0, hi = t.px1;
    bool empty = false;
    for (const EdgeStep& E : e) {
      if (E.A > 0) {
        lo = std::max(lo, -E.q);
      } else if (E.A < 0) {
        hi = std::min(hi, E.q);
      } else if (E.K < 0) {
        empty = true;
      }
    }
    if (!empty && lo <= hi) row(py, lo, hi);
    for (EdgeStep& E : e) {
      E.K += E.step;
      if (E.A != 0) {
        E.q += E.qs;
        E.r += E.rs;
        if (E.r >= E.D) {
          E.r -= E.D;
          ++E.q;
        }
      }
    }
  }
}

// Every row of a triangle. The context is copied to a local that nothing
// else can reach, so its fields stay in registers across the rows.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN, bool COMMON,
          bool AFFINE = false, bool WIDE = false>
uint64_t rowsBody(const Ctx& ctx, const TriSetup& t, int bandCount, int bandIndex) {
  const Ctx c = ctx;
  uint64_t written = 0;
  Span s{};
  spanSteps(c, t, s);
  walkRows(t, bandCount, bandIndex,
           [&](int64_t py, int64_t lo, int64_t hi) __attribute__((always_inline)) {
    const double yc = double(py) + t.cof, xs = double(lo) + t.cof;
    const int n = int(hi - lo + 1);
    s.y = int(py);
    s.x = int(lo);
    s.n = n;
    s.q = float(t.pq.at(xs, yc));
    s.u = float(t.pu.at(xs, yc));
    s.v = float(t.pv.at(xs, yc));
    s.z = float(t.pz.at(xs, yc));
    spanColors(c, t, s, xs, yc, n);
    if constexpr (WIDE)
      written += spanWideOrNarrow<F, TEX, D, BLEND, FOG, PLAIN, COMMON, AFFINE>(c, s);
    else
      written += spanBody<F, TEX, D, BLEND, FOG, PLAIN, COMMON, AFFINE>(c, s);
  });
  return written;
}

// WIDE: the rows of machines with AVX2, instantiated by span_wide.h's
// includers only.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN, bool WIDE>
uint64_t drawRows(const Ctx& ctx, const TriSetup& t, int bandCount, int bandIndex) {
  if constexpr (TEX != kNoTex && D != DepthFormat::None) {
    if (isCommon(ctx))
      return rowsBody<F, TEX, D, BLEND, FOG, PLAIN, true, false, WIDE>(ctx, t, bandCount,
                                                                        bandIndex);
    if constexpr (!BLEND && !FOG && !PLAIN) {
      if (isAffine(ctx))
        return rowsBody<F, TEX, D, false, false, false, false, true, WIDE>(ctx, t, bandCount,
                                                                           bandIndex);
    }
  }
  return rowsBody<F, TEX, D, BLEND, FOG, PLAIN, false, false, WIDE>(ctx, t, bandCount, bandIndex);
}

template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN, bool WIDE>
SpanFns fns() {
  return {&drawSpan<F, TEX, D, BLEND, FOG, PLAIN>, &drawRows<F, TEX, D, BLEND, FOG, PLAIN, WIDE>};
}

template <ColorFormat F, int TEX, DepthFormat D, bool WIDE>
SpanFns pickBlendFog(bool blend, bool fog, bool plain) {
  if (blend)
    return fog ? fns<F, TEX, D, true, true, false, WIDE>()
               : fns<F, TEX, D, true, false, false, WIDE>();
  if (plain)
    return fog ? fns<F, TEX, D, false, true, true, WIDE>()
               : fns<F, TEX, D, false, false, true, WIDE>();
  return fog ? fns<F, TEX, D, false, true, false, WIDE>()
             : fns<F, TEX, D, false, false, false, WIDE>();
}

template <ColorFormat F, int TEX, bool WIDE>
SpanFns pickDepth(DepthFormat depth, bool blend, bool fog, bool plain) {
  switch (depth) {
    case DepthFormat::None:
      return pickBlendFog<F, TEX, DepthFormat::None, WIDE>(blend, fog, plain);
    case DepthFormat::U16:
      return pickBlendFog<F, TEX, DepthFormat::U16, WIDE>(blend, fog, plain);
    case DepthFormat::F32:
      return pickBlendFog<F, TEX, DepthFormat::F32, WIDE>(blend, fog, plain);
  }
  return {};
}

template <ColorFormat F, bool WIDE = false>
SpanFns pickTex(int texMode, DepthFormat depth, bool blend, bool fog, bool plain) {
  switch (texMode) {
    case kPoint:
      return pickDepth<F, kPoint, WIDE>(depth, blend, fog, plain);
    case kBilinear:
      return pickDepth<F, kBilinear, WIDE>(depth, blend, fog, plain);
    default:
      return pickDepth<F, kNoTex, WIDE>(depth, blend, fog, plain);
  }
}

}  // namespace platform::raster3d::detail
