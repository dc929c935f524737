// The per-pixel loops, one instantiation per colour format, texture mode,
// depth format, blending and fog, so the common paths carry no dead work.
// The remaining switches (compare functions, texture combine) test values
// that stay fixed for a whole span and predict perfectly.

#include <algorithm>
#include <bit>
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

// Texel coordinate in 1/256 texel, floored, kept inside a range where
// wrapping and clamping stay exact; NaN lands on the upper bound.
inline int toFixed(float t) {
  constexpr float kLimit = 1073741824.0f;  // 2^30
  t = t < kLimit ? t : kLimit;
  t = t > -kLimit ? t : -kLimit;
  int i = static_cast<int>(t);
  i -= (static_cast<float>(i) > t);
  return i;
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
    case BlendFactor::Zero: return splat(0);
    case BlendFactor::One: return splat(255);
    case BlendFactor::SrcColor: return src;
    case BlendFactor::InvSrcColor: return inv(src);
    case BlendFactor::SrcAlpha: return srcA;
    case BlendFactor::InvSrcAlpha: return inv(srcA);
    case BlendFactor::DestAlpha: return splat(255);
    case BlendFactor::InvDestAlpha: return splat(0);
    case BlendFactor::DestColor: return dst;
    case BlendFactor::InvDestColor: return inv(dst);
  }
  return splat(0);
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

template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG>
uint64_t drawSpan(const Ctx& ctx, const Span& s) {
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
  const Px fogColor = fromArgb(uint32_t(ctx.fogR) << 16 | uint32_t(ctx.fogG) << 8 |
                               uint32_t(ctx.fogB));
  const TextureData* tex = ctx.tex;
  const uint32_t* texels = tex ? tex->argb.data() : nullptr;
  const uint32_t* raws = tex ? tex->raw.data() : nullptr;
  const int tw = ctx.texW, th = ctx.texH;
  const bool clampU = ctx.clampU, clampV = ctx.clampV;
  const bool pow2 = tex ? tex->pow2 : false;

  uint8_t* cp = ctx.color + s.y * ctx.pitch + std::ptrdiff_t(s.x) * kBpp;
  uint8_t* dp = nullptr;
  if constexpr (D == DepthFormat::U16) dp = ctx.depth + s.y * ctx.depthPitch + std::ptrdiff_t(s.x) * 2;
  if constexpr (D == DepthFormat::F32) dp = ctx.depth + s.y * ctx.depthPitch + std::ptrdiff_t(s.x) * 4;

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

  for (int i = 0; i < n; ++i, cp += kBpp) {
    do {
      float w = 1.0f;
      if (needW) w = 1.0f / q;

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
          if (!compare(depthFunc, d16, stored)) break;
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
        float tu = u, tv = v;
        if (perspective) {
          tu *= w;
          tv *= w;
        }
        int fu = toFixed(tu), fv = toFixed(tv);
        uint32_t texel;
        if constexpr (TEX == kPoint) {
          int x0 = wrapCoord(fu >> 8, tw, clampU, pow2);
          int y0 = wrapCoord(fv >> 8, th, clampV, pow2);
          std::size_t idx = std::size_t(y0) * tw + x0;
          texel = texels[idx];
          if (colorKey && (keyRgb ? (texel & 0xFFFFFFu) : raws[idx]) == keyValue) break;
        } else {
          if (colorKey) {
            // The key is decided by the texel nearest the sample point.
            int nx = wrapCoord(fu >> 8, tw, clampU, pow2);
            int ny = wrapCoord(fv >> 8, th, clampV, pow2);
            std::size_t idx = std::size_t(ny) * tw + nx;
            if ((keyRgb ? (texels[idx] & 0xFFFFFFu) : raws[idx]) == keyValue) break;
          }
          int bu = fu - 128, bv = fv - 128;
          int x0 = wrapCoord(bu >> 8, tw, clampU, pow2);
          int x1 = wrapCoord((bu >> 8) + 1, tw, clampU, pow2);
          int y0 = wrapCoord(bv >> 8, th, clampV, pow2);
          int y1 = wrapCoord((bv >> 8) + 1, th, clampV, pow2);
          const uint32_t* row0 = texels + std::size_t(y0) * tw;
          const uint32_t* row1 = texels + std::size_t(y1) * tw;
          uint32_t fx = uint32_t(bu & 255), fy = uint32_t(bv & 255);
          texel = lerpTexel(lerpTexel(row0[x0], row0[x1], fx), lerpTexel(row1[x0], row1[x1], fx),
                            fy);
        }
        Px t = fromArgb(texel);
        Px a;  // only the alpha lane matters
        switch (alphaOp) {
          case AlphaOp::Diffuse: a = color; break;
          case AlphaOp::Texture: a = t; break;
          default: a = mul8(t, color); break;
        }
        switch (colorOp) {
          case ColorOp::Diffuse: break;
          case ColorOp::Texture: color = t; break;
          case ColorOp::Modulate: color = mul8(t, color); break;
          case ColorOp::DecalAlpha: color = lerp(t, color, alphaSplat(t)); break;
          case ColorOp::Add: color = addSat(t, color); break;
        }
        color = withAlpha(color, a);
      }

      if (specular) color = addSat(color, noAlpha(spec));

      if (alphaTest && !compare(alphaFunc, alpha(color), alphaRef)) break;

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

    q += dq;
    u += du;
    v += dv;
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
  return written;
}

template <ColorFormat F, int TEX, DepthFormat D>
SpanFn pickBlendFog(bool blend, bool fog) {
  if (blend) return fog ? &drawSpan<F, TEX, D, true, true> : &drawSpan<F, TEX, D, true, false>;
  return fog ? &drawSpan<F, TEX, D, false, true> : &drawSpan<F, TEX, D, false, false>;
}

template <ColorFormat F, int TEX>
SpanFn pickDepth(DepthFormat depth, bool blend, bool fog) {
  switch (depth) {
    case DepthFormat::None:
      return pickBlendFog<F, TEX, DepthFormat::None>(blend, fog);
    case DepthFormat::U16:
      return pickBlendFog<F, TEX, DepthFormat::U16>(blend, fog);
    case DepthFormat::F32:
      return pickBlendFog<F, TEX, DepthFormat::F32>(blend, fog);
  }
  return nullptr;
}

template <ColorFormat F>
SpanFn pickTex(int texMode, DepthFormat depth, bool blend, bool fog) {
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

SpanFn selectSpan(ColorFormat format, int texMode, DepthFormat depth, bool blend, bool fog) {
  switch (format) {
    case ColorFormat::Rgb565:
      return pickTex<ColorFormat::Rgb565>(texMode, depth, blend, fog);
    case ColorFormat::Rgb555:
      return pickTex<ColorFormat::Rgb555>(texMode, depth, blend, fog);
    case ColorFormat::Xrgb8888:
      return pickTex<ColorFormat::Xrgb8888>(texMode, depth, blend, fog);
  }
  return nullptr;
}

}  // namespace platform::raster3d::detail
