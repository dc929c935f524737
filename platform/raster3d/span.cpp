// The per-pixel loops, one instantiation per colour format, texture mode,
// depth format, blending and fog, so the common paths carry no dead work.
// The remaining switches (compare functions, texture combine) test values
// that stay fixed for a whole span and predict perfectly.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/raster3d/pixel_ops.h"
#include "platform/raster3d/raster_internal.h"

namespace platform::raster3d::detail {
namespace {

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
// Four opaque pixels at once: Gouraud colour (times the texel when
// textured), 16-bit z tested and written under a lane mask. Same arithmetic
// as the general loop, so the results are identical.
struct FastQuad {
  __m128i lessMask, equalMask, greaterMask;  // from the depth compare function
  bool depthTest, depthWrite, perspColor;
};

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

inline __m128i mul8x(__m128i a, __m128i b) {
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

template <ColorFormat F, DepthFormat D, bool TEXTURED>
inline int fastQuad(const FastQuad& fq, uint8_t* cp, uint8_t* dp, const float wq[4],
                    const uint32_t* texels, const int32_t tidx[4], F4& cfD, F4 dcfD, I4& ciD,
                    I4 dciD, int64_t zf, int64_t dzf) {
  // Depth: four 16-bit values and the pass mask.
  __m128i mask = _mm_set1_epi32(-1);
  __m128i znew = _mm_setzero_si128();
  if constexpr (D == DepthFormat::U16) {
    int16_t zv[4];
    for (int k = 0; k < 4; ++k) {
      int64_t zi = (zf + dzf * k) >> 16;
      zv[k] = int16_t(uint16_t(zi < 0 ? 0 : (zi > 65535 ? 65535 : zi)));
    }
    znew = _mm_set_epi16(0, 0, 0, 0, zv[3], zv[2], zv[1], zv[0]);
    __m128i zold = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dp));
    if (fq.depthTest) {
      const __m128i flip = _mm_set1_epi16(short(0x8000));
      __m128i a = _mm_xor_si128(znew, flip), b = _mm_xor_si128(zold, flip);
      mask = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(a, b), fq.lessMask),
                                       _mm_and_si128(_mm_cmpeq_epi16(a, b), fq.equalMask)),
                          _mm_and_si128(_mm_cmpgt_epi16(a, b), fq.greaterMask));
      mask = _mm_unpacklo_epi64(mask, _mm_setzero_si128());
      if (_mm_movemask_epi8(mask) == 0) return 0;
    }
    if (fq.depthWrite) {
      __m128i z = _mm_or_si128(_mm_and_si128(mask, znew), _mm_andnot_si128(mask, zold));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dp), z);
    }
  }

  // Colour of each pixel, two pixels per register as 16-bit channels.
  __m128i c[4];
  if (fq.perspColor) {
    __m128 w = _mm_loadu_ps(wq);
    __m128 cq = cfD.v;
    for (int k = 0; k < 4; ++k) {
      c[k] = colorOf(cq, laneSplat(w, k));
      cq = _mm_add_ps(cq, dcfD.v);
    }
    cfD.v = cq;
  } else {
    __m128i ci = ciD.v;
    for (int k = 0; k < 4; ++k) {
      c[k] = _mm_srai_epi32(ci, 16);
      ci = _mm_add_epi32(ci, dciD.v);
    }
    ciD.v = ci;
  }
  __m128i c01 = _mm_packs_epi32(c[0], c[1]), c23 = _mm_packs_epi32(c[2], c[3]);
  if constexpr (TEXTURED) {
    __m128i t = _mm_set_epi32(int(texels[tidx[3]]), int(texels[tidx[2]]), int(texels[tidx[1]]),
                              int(texels[tidx[0]]));
    c01 = mul8x(_mm_unpacklo_epi8(t, _mm_setzero_si128()), c01);
    c23 = mul8x(_mm_unpackhi_epi8(t, _mm_setzero_si128()), c23);
  }
  __m128i argb = _mm_packus_epi16(c01, c23);

  // Pack and store under the mask.
  if constexpr (F == ColorFormat::Xrgb8888) {
    __m128i out = _mm_or_si128(argb, _mm_set1_epi32(int(0xFF000000u)));
    __m128i m32 = _mm_unpacklo_epi16(mask, mask);
    __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
    out = _mm_or_si128(_mm_and_si128(m32, out), _mm_andnot_si128(m32, old));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), out);
  } else {
    __m128i px;
    if constexpr (F == ColorFormat::Rgb565) {
      px =
          _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(argb, 8), _mm_set1_epi32(0xF800)),
                                    _mm_and_si128(_mm_srli_epi32(argb, 5), _mm_set1_epi32(0x07E0))),
                       _mm_and_si128(_mm_srli_epi32(argb, 3), _mm_set1_epi32(0x001F)));
    } else {
      px =
          _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(argb, 9), _mm_set1_epi32(0x7C00)),
                                    _mm_and_si128(_mm_srli_epi32(argb, 6), _mm_set1_epi32(0x03E0))),
                       _mm_and_si128(_mm_srli_epi32(argb, 3), _mm_set1_epi32(0x001F)));
    }
    // Unsigned 32 to 16 bits without saturating.
    px = _mm_sub_epi32(px, _mm_set1_epi32(0x8000));
    px = _mm_add_epi16(_mm_packs_epi32(px, px), _mm_set1_epi16(short(0x8000)));
    __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp));
    px = _mm_or_si128(_mm_and_si128(mask, px), _mm_andnot_si128(mask, old));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), px);
  }
  return std::popcount(unsigned(_mm_movemask_epi8(mask) & 0xFF)) / 2;
}
#endif

template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG>
[[gnu::always_inline]] inline uint64_t spanBody(const Ctx& ctx, const Span& s) {
  constexpr int kBpp = F == ColorFormat::Xrgb8888 ? 4 : 2;
  // Everything the loop reads stays in locals: the pixel stores go through
  // byte pointers, which would otherwise force reloads of the context.
  const bool needW = ctx.needW, perspective = ctx.perspective;
  const bool perspColor = ctx.perspectiveColor, specular = ctx.specular;
  const bool depthTest = ctx.depthTest, depthWrite = ctx.depthWrite, depthW = ctx.depthW;
  const Compare depthFunc = ctx.depthFunc;
  const bool alphaTest = ctx.alphaTest;
  const Compare alphaFunc = ctx.alphaFunc;
  const int alphaRef = ctx.alphaRef;
  const ColorOp colorOp = ctx.colorOp;
  const AlphaOp alphaOp = ctx.alphaOp;
  const bool colorKey = ctx.colorKey, keyRgb = ctx.keyRgb;
  const uint32_t keyValue = ctx.keyValue;
  const BlendFactor srcBlend = ctx.srcBlend, dstBlend = ctx.dstBlend;
  const bool vertexFog = ctx.fog == Fog::Vertex;
  const uint8_t* fogTable = ctx.fogTable;
  const Px fogColor =
      fromArgb(uint32_t(ctx.fogR) << 16 | uint32_t(ctx.fogG) << 8 | uint32_t(ctx.fogB));
  const TextureData* tex = ctx.tex;
  const uint32_t* texels = tex ? tex->argb.data() : nullptr;
  const uint32_t* raws = tex ? tex->raw.data() : nullptr;
  const int tw = ctx.texW, th = ctx.texH;
  const bool clampU = ctx.clampU, clampV = ctx.clampV;
  const bool pow2 = tex ? tex->pow2 : false;

  uint8_t* cp = ctx.color + s.y * ctx.pitch + std::ptrdiff_t(s.x) * kBpp;
  uint8_t* dp = nullptr;
  if constexpr (D == DepthFormat::U16)
    dp = ctx.depth + s.y * ctx.depthPitch + std::ptrdiff_t(s.x) * 2;
  if constexpr (D == DepthFormat::F32)
    dp = ctx.depth + s.y * ctx.depthPitch + std::ptrdiff_t(s.x) * 4;

  float q = s.q, u = s.u, v = s.v, z = s.z;
  const float dq = s.dq, du = s.du, dv = s.dv, dz = s.dz;
  F4 cfD = loadF4(s.cf), cfS = loadF4(s.cf + 4);
  const F4 dcfD = loadF4(s.dcf), dcfS = loadF4(s.dcf + 4);
  I4 ciD = loadI4(s.c), ciS = loadI4(s.c + 4);
  const I4 dciD = loadI4(s.dc), dciS = loadI4(s.dc + 4);
  // 16-bit z as 16.16 fixed point; z outside 0..1 is clamped per pixel.
  int64_t zf = 0, dzf = 0;
  if constexpr (D == DepthFormat::U16) {
    if (!depthW) {
      zf = static_cast<int64_t>(std::clamp(z, -2.0f, 3.0f) * 65535.0f * 65536.0f) + 0x8000;
      dzf = static_cast<int64_t>(std::clamp(dz, -2.0f, 2.0f) * 65535.0f * 65536.0f);
    }
  }
  uint64_t written = 0;
  const int n = s.n;
  const unsigned depthBits = compareBits(depthFunc), alphaBits = compareBits(alphaFunc);
  const bool fastWrap = TEX == kPoint && pow2 && !clampU && !clampV;
  const int wShift = std::countr_zero(unsigned(tw > 0 ? tw : 1));
#if defined(__SSE2__)
  const bool fast = (TEX == kNoTex || (fastWrap && colorOp == ColorOp::Modulate)) && !specular &&
                    !alphaTest && !colorKey && !depthW;
  FastQuad fq;
  fq.lessMask = _mm_set1_epi16(short((depthBits & 1) ? -1 : 0));
  fq.equalMask = _mm_set1_epi16(short((depthBits & 2) ? -1 : 0));
  fq.greaterMask = _mm_set1_epi16(short((depthBits & 4) ? -1 : 0));
  fq.depthTest = depthTest;
  fq.depthWrite = depthWrite;
  fq.perspColor = perspColor;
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
    if constexpr (!BLEND && !FOG && D != DepthFormat::F32 && TEX != kBilinear) {
      if (fast && m == 4) {
        written += unsigned(fastQuad<F, D, TEX == kPoint>(fq, cp, dp + i0 * 2, wq, texels, tidx,
                                                          cfD, dcfD, ciD, dciD, zf, dzf));
        cp += 4 * kBpp;
        z += 4.0f * dz;
        zf += 4 * dzf;
        q += 4.0f * dq;
        u += 4.0f * du;
        v += 4.0f * dv;
        continue;
      }
    }
#endif
    for (int k = 0; k < m; ++k, cp += kBpp) {
      const int i = i0 + k;
      do {
        const float w = wq[k];

        uint16_t d16 = 0;
        float d32 = 0.0f;
        if constexpr (D == DepthFormat::U16) {
          if (depthW) {
            d16 = depth16(w, true);
          } else {
            int64_t zi = zf >> 16;
            d16 = static_cast<uint16_t>(zi < 0 ? 0 : (zi > 65535 ? 65535 : zi));
          }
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

        Px color, spec;
        if (perspColor) {
          color = fromFloat(cfD, w);
          spec = fromFloat(cfS, w);
        } else {
          color = fromFixed(ciD);
          spec = fromFixed(ciS);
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

        if (specular) color = addSat(color, noAlpha(spec));

        if (alphaTest && !passes(alphaBits, alpha(color), alphaRef)) break;

        if constexpr (FOG) {
          int f = vertexFog ? lane(spec, 3) : fogFromTable(fogTable, w);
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
      zf += dzf;
      if (perspColor) {
        cfD = add(cfD, dcfD);
        cfS = add(cfS, dcfS);
      } else {
        ciD = add(ciD, dciD);
        ciS = add(ciS, dciS);
      }
    }
    q += 4.0f * dq;
    u += 4.0f * du;
    v += 4.0f * dv;
  }
  return written;
}

// A single span (lines and points).
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG>
uint64_t drawSpan(const Ctx& ctx, const Span& s) {
  const Ctx local = ctx;
  return spanBody<F, TEX, D, BLEND, FOG>(local, s);
}

// Every row of a triangle. The context is copied to a local that nothing
// else can reach, so its fields stay in registers across the rows.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG>
uint64_t drawRows(const Ctx& ctx, TriSetup& t) {
  const Ctx c = ctx;
  uint64_t written = 0;
  Span s{};
  s.dq = float(t.pq.dx);
  s.du = float(t.pu.dx);
  s.dv = float(t.pv.dx);
  s.dz = float(t.pz.dx);
  for (int k = 0; k < 8; ++k) {
    if (t.used[k] && !t.gouraud) s.c[k] = t.flatValue[k];
    if (t.used[k] && t.gouraud && c.perspectiveColor) s.dcf[k] = float(t.pc[k].dx);
  }
  for (int64_t py = t.py0; py <= t.py1; ++py) {
    int64_t lo = t.px0, hi = t.px1;
    bool empty = false;
    for (const EdgeStep& E : t.e) {
      if (E.A > 0) {
        lo = std::max(lo, -E.q);
      } else if (E.A < 0) {
        hi = std::min(hi, E.q);
      } else if (E.K < 0) {
        empty = true;
      }
    }
    if (!empty && lo <= hi) {
      const double yc = double(py) + t.cof, xs = double(lo) + t.cof;
      const int n = int(hi - lo + 1);
      s.y = int(py);
      s.x = int(lo);
      s.n = n;
      s.q = float(t.pq.at(xs, yc));
      s.u = float(t.pu.at(xs, yc));
      s.v = float(t.pv.at(xs, yc));
      s.z = float(t.pz.at(xs, yc));
      if (t.gouraud) {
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
      written += spanBody<F, TEX, D, BLEND, FOG>(c, s);
    }
    for (EdgeStep& E : t.e) {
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
  return written;
}

template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG>
SpanFns fns() {
  return {&drawSpan<F, TEX, D, BLEND, FOG>, &drawRows<F, TEX, D, BLEND, FOG>};
}

template <ColorFormat F, int TEX, DepthFormat D>
SpanFns pickBlendFog(bool blend, bool fog) {
  if (blend) return fog ? fns<F, TEX, D, true, true>() : fns<F, TEX, D, true, false>();
  return fog ? fns<F, TEX, D, false, true>() : fns<F, TEX, D, false, false>();
}

template <ColorFormat F, int TEX>
SpanFns pickDepth(DepthFormat depth, bool blend, bool fog) {
  switch (depth) {
    case DepthFormat::None:
      return pickBlendFog<F, TEX, DepthFormat::None>(blend, fog);
    case DepthFormat::U16:
      return pickBlendFog<F, TEX, DepthFormat::U16>(blend, fog);
    case DepthFormat::F32:
      return pickBlendFog<F, TEX, DepthFormat::F32>(blend, fog);
  }
  return {};
}

template <ColorFormat F>
SpanFns pickTex(int texMode, DepthFormat depth, bool blend, bool fog) {
  switch (texMode) {
    case kPoint:
      return pickDepth<F, kPoint>(depth, blend, fog);
    case kBilinear:
      return pickDepth<F, kBilinear>(depth, blend, fog);
    default:
      return pickDepth<F, kNoTex>(depth, blend, fog);
  }
}

}  // namespace

SpanFns selectSpan(ColorFormat format, int texMode, DepthFormat depth, bool blend, bool fog) {
  switch (format) {
    case ColorFormat::Rgb565:
      return pickTex<ColorFormat::Rgb565>(texMode, depth, blend, fog);
    case ColorFormat::Rgb555:
      return pickTex<ColorFormat::Rgb555>(texMode, depth, blend, fog);
    case ColorFormat::Xrgb8888:
      return pickTex<ColorFormat::Xrgb8888>(texMode, depth, blend, fog);
  }
  return {};
}

}  // namespace platform::raster3d::detail
