// The per-pixel loops, one instantiation per colour format, texture mode,
// depth format, blending and fog, so the common paths carry no dead work.
// The remaining switches (compare functions, texture combine) test values
// that stay fixed for a whole span and predict perfectly.

#include <algorithm>
#include <bit>
#include <cstring>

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

template <ColorFormat F>
inline void storeColor(uint8_t* p, int r, int g, int b) {
  if constexpr (F == ColorFormat::Xrgb8888) {
    uint32_t v = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    std::memcpy(p, &v, 4);
  } else if constexpr (F == ColorFormat::Rgb565) {
    uint16_t v = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    std::memcpy(p, &v, 2);
  } else {
    uint16_t v = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    std::memcpy(p, &v, 2);
  }
}

inline int blendFactor(BlendFactor f, int src, int srcA, int dst) {
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 255;
    case BlendFactor::SrcColor:
      return src;
    case BlendFactor::InvSrcColor:
      return 255 - src;
    case BlendFactor::SrcAlpha:
      return srcA;
    case BlendFactor::InvSrcAlpha:
      return 255 - srcA;
    case BlendFactor::DestAlpha:
      return 255;
    case BlendFactor::InvDestAlpha:
      return 0;
    case BlendFactor::DestColor:
      return dst;
    case BlendFactor::InvDestColor:
      return 255 - dst;
  }
  return 0;
}

inline int blendChannel(const Ctx& c, int s, int a, int d) {
  int v = mul8(s, blendFactor(c.srcBlend, s, a, d)) + mul8(d, blendFactor(c.dstBlend, s, a, d));
  return v > 255 ? 255 : v;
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

// A colour channel interpolated through 1/w, clamped to 0..255.
inline int colorAt(float cq, float w) {
  float v = cq * w;
  v = v < 255.0f ? v : 255.0f;
  v = v > 0.0f ? v : 0.0f;
  return static_cast<int>(v);
}

template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG>
uint64_t drawSpan(const Ctx& c, const Span& s) {
  constexpr int kBpp = F == ColorFormat::Xrgb8888 ? 4 : 2;
  uint8_t* cp = c.color + s.y * c.pitch + std::ptrdiff_t(s.x) * kBpp;
  uint8_t* dp = nullptr;
  if constexpr (D == DepthFormat::U16) dp = c.depth + s.y * c.depthPitch + std::ptrdiff_t(s.x) * 2;
  if constexpr (D == DepthFormat::F32) dp = c.depth + s.y * c.depthPitch + std::ptrdiff_t(s.x) * 4;

  float q = s.q, u = s.u, v = s.v, z = s.z;
  int32_t cr = s.c[0], cg = s.c[1], cb = s.c[2], ca = s.c[3];
  int32_t sr = s.c[4], sg = s.c[5], sb = s.c[6], fogv = s.c[7];
  float cf[8];
  for (int k = 0; k < 8; ++k) cf[k] = s.cf[k];
  // 16-bit z as 16.16 fixed point; z outside 0..1 is clamped per pixel.
  int64_t zf = 0, dzf = 0;
  if constexpr (D == DepthFormat::U16) {
    if (!c.depthW) {
      zf = static_cast<int64_t>(std::clamp(z, -2.0f, 3.0f) * 65535.0f * 65536.0f) + 0x8000;
      dzf = static_cast<int64_t>(std::clamp(s.dz, -2.0f, 2.0f) * 65535.0f * 65536.0f);
    }
  }
  const TextureData* tex = c.tex;
  const int tw = c.texW, th = c.texH;
  const bool pow2 = tex ? tex->pow2 : false;
  uint64_t written = 0;

  for (int i = 0; i < s.n; ++i, cp += kBpp) {
    do {
      float w = 1.0f;
      if (c.needW) w = 1.0f / q;

      // Depth test.
      uint16_t d16 = 0;
      float d32 = 0.0f;
      if constexpr (D == DepthFormat::U16) {
        if (c.depthW) {
          d16 = depth16(w, true);
        } else {
          int64_t zi = zf >> 16;
          d16 = static_cast<uint16_t>(zi < 0 ? 0 : (zi > 65535 ? 65535 : zi));
        }
        if (c.depthTest) {
          uint16_t stored;
          std::memcpy(&stored, dp + i * 2, 2);
          if (!compare(c.depthFunc, d16, stored)) break;
        }
      } else if constexpr (D == DepthFormat::F32) {
        d32 = c.depthW ? w : z;
        if (c.depthTest) {
          float stored;
          std::memcpy(&stored, dp + i * 4, 4);
          if (!compare(c.depthFunc, d32, stored)) break;
        }
      }

      int r, g, b, a, spr = 0, spg = 0, spb = 0, fogFactor = 0;
      if (c.perspectiveColor) {
        r = colorAt(cf[0], w);
        g = colorAt(cf[1], w);
        b = colorAt(cf[2], w);
        a = colorAt(cf[3], w);
        if (c.specular) {
          spr = colorAt(cf[4], w);
          spg = colorAt(cf[5], w);
          spb = colorAt(cf[6], w);
        }
        if constexpr (FOG) fogFactor = colorAt(cf[7], w);
      } else {
        r = cr >> 16;
        g = cg >> 16;
        b = cb >> 16;
        a = ca >> 16;
        spr = sr >> 16;
        spg = sg >> 16;
        spb = sb >> 16;
        fogFactor = fogv >> 16;
      }

      if constexpr (TEX != kNoTex) {
        float tu = u, tv = v;
        if (c.perspective) {
          tu *= w;
          tv *= w;
        }
        int fu = toFixed(tu), fv = toFixed(tv);
        uint32_t texel;
        if constexpr (TEX == kPoint) {
          int x0 = wrapCoord(fu >> 8, tw, c.clampU, pow2);
          int y0 = wrapCoord(fv >> 8, th, c.clampV, pow2);
          std::size_t idx = std::size_t(y0) * tw + x0;
          if (c.colorKey) {
            uint32_t key = c.keyRgb ? (tex->argb[idx] & 0xFFFFFFu) : tex->raw[idx];
            if (key == c.keyValue) break;
          }
          texel = tex->argb[idx];
        } else {
          if (c.colorKey) {
            // The key is decided by the texel nearest the sample point.
            int nx = wrapCoord(fu >> 8, tw, c.clampU, pow2);
            int ny = wrapCoord(fv >> 8, th, c.clampV, pow2);
            std::size_t idx = std::size_t(ny) * tw + nx;
            uint32_t key = c.keyRgb ? (tex->argb[idx] & 0xFFFFFFu) : tex->raw[idx];
            if (key == c.keyValue) break;
          }
          int bu = fu - 128, bv = fv - 128;
          int x0 = wrapCoord(bu >> 8, tw, c.clampU, pow2);
          int x1 = wrapCoord((bu >> 8) + 1, tw, c.clampU, pow2);
          int y0 = wrapCoord(bv >> 8, th, c.clampV, pow2);
          int y1 = wrapCoord((bv >> 8) + 1, th, c.clampV, pow2);
          const uint32_t* row0 = tex->argb.data() + std::size_t(y0) * tw;
          const uint32_t* row1 = tex->argb.data() + std::size_t(y1) * tw;
          uint32_t fx = uint32_t(bu & 255), fy = uint32_t(bv & 255);
          texel =
              lerpTexel(lerpTexel(row0[x0], row0[x1], fx), lerpTexel(row1[x0], row1[x1], fx), fy);
        }
        int tr = (texel >> 16) & 255, tg = (texel >> 8) & 255, tb = texel & 255;
        int ta = int(texel >> 24);
        int na = a;
        switch (c.alphaOp) {
          case AlphaOp::Diffuse:
            break;
          case AlphaOp::Texture:
            na = ta;
            break;
          case AlphaOp::Modulate:
            na = mul8(ta, a);
            break;
        }
        switch (c.colorOp) {
          case ColorOp::Diffuse:
            break;
          case ColorOp::Texture:
            r = tr;
            g = tg;
            b = tb;
            break;
          case ColorOp::Modulate:
            r = mul8(tr, r);
            g = mul8(tg, g);
            b = mul8(tb, b);
            break;
          case ColorOp::DecalAlpha:
            r = div255(tr * ta + r * (255 - ta));
            g = div255(tg * ta + g * (255 - ta));
            b = div255(tb * ta + b * (255 - ta));
            break;
          case ColorOp::Add:
            r = std::min(tr + r, 255);
            g = std::min(tg + g, 255);
            b = std::min(tb + b, 255);
            break;
        }
        a = na;
      }

      if (c.specular) {
        r = std::min(r + spr, 255);
        g = std::min(g + spg, 255);
        b = std::min(b + spb, 255);
      }

      if (c.alphaTest && !compare(c.alphaFunc, a, c.alphaRef)) break;

      if constexpr (FOG) {
        int f;
        if (c.fog == Fog::Vertex) {
          f = fogFactor;
        } else {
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
          int f0 = c.fogTable[idx];
          int f1 = c.fogTable[idx + (idx < uint32_t(kFogEntries))];
          f = f0 + (((f1 - f0) * frac) >> 8);
        }
        r = div255(r * f + c.fogR * (255 - f));
        g = div255(g * f + c.fogG * (255 - f));
        b = div255(b * f + c.fogB * (255 - f));
      }

      if constexpr (BLEND) {
        uint32_t d = loadDest<F>(cp);
        int dr = (d >> 16) & 255, dg = (d >> 8) & 255, db = d & 255;
        r = blendChannel(c, r, a, dr);
        g = blendChannel(c, g, a, dg);
        b = blendChannel(c, b, a, db);
      }

      storeColor<F>(cp, r, g, b);
      if constexpr (D == DepthFormat::U16) {
        if (c.depthWrite) std::memcpy(dp + i * 2, &d16, 2);
      } else if constexpr (D == DepthFormat::F32) {
        if (c.depthWrite) std::memcpy(dp + i * 4, &d32, 4);
      }
      ++written;
    } while (false);

    q += s.dq;
    u += s.du;
    v += s.dv;
    z += s.dz;
    zf += dzf;
    cr += s.dc[0];
    cg += s.dc[1];
    cb += s.dc[2];
    ca += s.dc[3];
    sr += s.dc[4];
    sg += s.dc[5];
    sb += s.dc[6];
    fogv += s.dc[7];
    if (c.perspectiveColor) {
      for (int k = 0; k < 8; ++k) cf[k] += s.dcf[k];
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
