// A slow, direct model of the rasterizer's rules for one pixel at a time:
// coverage from exact edge functions of the snapped vertices, attributes
// from barycentric weights (through 1/w when perspective is on), and the
// pixel pipeline written out step by step. It draws into 32-bit frames,
// optionally holding each written colour as a 5-6-5 target would.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/raster3d/raster3d.h"

namespace refmodel {

using namespace platform::raster3d;

// argb holds each texel expanded to 8-bit channels. raw keeps the texel's stored value, which the
// Raw colour-key match compares against.
struct Texture {
  int w = 0, h = 0;
  bool hasAlpha = false;
  std::vector<uint32_t> argb;  // expanded
  std::vector<uint32_t> raw;
};

// The depth values here are compared and stored as doubles cast to float. With depth16 set,
// shadePixel first quantises them to whole numbers from 0 to 65535.
struct Frame {
  int w = 0, h = 0;
  std::vector<uint32_t> color;  // 0xFFRRGGBB
  std::vector<float> depth;     // z or w as the state says
  bool depth16 = false;         // values quantised as a 16-bit buffer holds them
  bool rgb565 = false;          // colours kept as a 5-6-5 target keeps them
  bool rgb555 = false;          // or as a 5-5-5 one
};

// A 5-6-5 pixel: stored by truncation, read back by bit replication.
inline uint16_t pack565(uint32_t c) {
  // Keeps the top 5, 6 and 5 bits of red, green and blue. The bits below them are dropped.
  return uint16_t(((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
}
inline uint32_t expand565(uint16_t v) {
  // Copies the top bits of each channel into its low bits, so 31 becomes 255 and 16 becomes 132.
  uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
         ((b << 3) | (b >> 2));
}

inline uint16_t pack555(uint32_t c) {
  return uint16_t(((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu));
}
inline uint32_t expand555(uint16_t v) {
  uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
  return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) |
         ((b << 3) | (b >> 2));
}

// Divides by 255 and rounds to the nearest integer; for example, 200·100 = 20000 gives 78.43,
// which rounds to 78.
inline int div255(int x) {
  return int(std::lround(x / 255.0));
}

inline bool cmp(Compare f, double a, double b) {
  switch (f) {
    case Compare::Never:
      return false;
    case Compare::Less:
      return a < b;
    case Compare::Equal:
      return a == b;
    case Compare::LessEqual:
      return a <= b;
    case Compare::Greater:
      return a > b;
    case Compare::NotEqual:
      return a != b;
    case Compare::GreaterEqual:
      return a >= b;
    case Compare::Always:
      return true;
  }
  // Reached only for a value outside the listed cases.
  return true;
}

inline int factor(BlendFactor f, int s, int sa, int d) {
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 255;
    case BlendFactor::SrcColor:
      return s;
    case BlendFactor::InvSrcColor:
      return 255 - s;
    case BlendFactor::SrcAlpha:
      return sa;
    case BlendFactor::InvSrcAlpha:
      return 255 - sa;
    // Frames always store alpha as 0xFF, so destination alpha is taken as 255 and its inverse as
    // 0.
    case BlendFactor::DestAlpha:
      return 255;
    case BlendFactor::InvDestAlpha:
      return 0;
    case BlendFactor::DestColor:
      return d;
    case BlendFactor::InvDestColor:
      return 255 - d;
  }
  return 0;
}

// The result is the share of the fragment colour that is kept: 1 means no fog and 0 means all fog
// colour. It is clamped to the range 0 to 1.
inline double fogFactor(const State& st, double w) {
  double f = 1.0;
  switch (st.fogTableMode) {
    case FogTableMode::Linear:
      f = (st.fogEnd - w) / (st.fogEnd - st.fogStart);
      break;
    case FogTableMode::Exp:
      f = std::exp(-st.fogDensity * w);
      break;
    case FogTableMode::Exp2:
      f = std::exp(-(st.fogDensity * w) * (st.fogDensity * w));
      break;
    case FogTableMode::Lookup: {
      // Amounts at w = 2^(i/4) steps, a quarter octave apart.
      double amount = st.fogLookup[0];
      for (int i = 0; i < kFogLookupEntries; ++i) {
        // wi = (1 + (i & 3)/4) · 2^(i >> 2), so entries 0 to 4 sit at w = 1, 1.25, 1.5, 1.75 and
        // 2. Below w = 1 the amount is entry 0, and past the last entry it is the last value.
        const double wi = std::ldexp(1.0 + (i & 3) / 4.0, i >> 2);
        if (w >= wi) amount = st.fogLookup[size_t(i)];
        if (i + 1 < kFogLookupEntries) {
          const double wn = std::ldexp(1.0 + ((i + 1) & 3) / 4.0, (i + 1) >> 2);
          // Between two neighbouring positions, the amount moves linearly toward the next entry.
          if (w >= wi && w < wn)
            amount += (st.fogLookup[size_t(i + 1)] - double(st.fogLookup[size_t(i)])) *
                      (w - wi) / (wn - wi);
        }
      }
      f = 1.0 - amount / 255.0;
      break;
    }
  }
  return std::clamp(f, 0.0, 1.0);
}

// Clamp holds the index at the edge texel. Otherwise the index wraps and stays positive, so -1
// with n = 8 gives 7.
inline int wrap(int i, int n, Address a) {
  if (a == Address::Clamp) return std::clamp(i, 0, n - 1);
  return ((i % n) + n) % n;
}

inline int ch(uint32_t c, int s) {
  return int((c >> s) & 255);
}

// Values interpolated at one pixel.
struct Attr {
  // q is the interpolated rhw. c[0..3] hold diffuse red, green, blue and alpha; c[4..7] hold
  // specular red, green and blue, and the specular alpha, which serves as vertex fog.
  double q, u, v, z, c[8];
};

inline void shadePixel(Frame& fb, const State& st, const Texture* tex, int px, int py,
                       const Attr& at) {
  std::size_t i = std::size_t(py) * fb.w + px;
  double w = 1.0 / at.q;
  double depthValue = st.depthSource == DepthSource::W ? w : at.z;
  if (fb.depth16) {
    // A 16-bit buffer stores floor(w) for the W source, or z scaled to 0..65535 and rounded.
    double s = st.depthSource == DepthSource::W ? std::floor(w) : std::floor(at.z * 65535.0 + 0.5);
    depthValue = std::clamp(s, 0.0, 65535.0);
  }
  // A failed depth test rejects the pixel before texturing, keying or any write.
  if (st.depthTest && !cmp(st.depthFunc, depthValue, fb.depth[i])) return;
  int r = int(at.c[0]), g = int(at.c[1]), b = int(at.c[2]), a = int(at.c[3]);
  if (tex) {
    double u = at.u * tex->w, v = at.v * tex->h;
    uint32_t t;
    int nx = wrap(int(std::floor(u)), tex->w, st.addressU);
    int ny = wrap(int(std::floor(v)), tex->h, st.addressV);
    std::size_t ni = std::size_t(ny) * tex->w + nx;
    // The colour key always tests the nearest texel, even when bilinear filtering is on.
    if (st.colorKey) {
      uint32_t key =
          st.colorKeyMatch == ColorKeyMatch::Rgb ? (tex->argb[ni] & 0xFFFFFF) : tex->raw[ni];
      uint32_t want =
          st.colorKeyMatch == ColorKeyMatch::Rgb ? (st.colorKeyValue & 0xFFFFFF) : st.colorKeyValue;
      if (key == want) return;
    }
    if (st.filter == Filter::Point) {
      t = tex->argb[ni];
    } else {
      // Bilinear sampling centres texels at half-texel offsets. Each channel is truncated to an
      // integer at the end.
      double bu = u - 0.5, bv = v - 0.5;
      int x0 = int(std::floor(bu)), y0 = int(std::floor(bv));
      double fx = bu - x0, fy = bv - y0;
      auto at2 = [&](int x, int y) {
        return tex->argb[std::size_t(wrap(y, tex->h, st.addressV)) * tex->w +
                         wrap(x, tex->w, st.addressU)];
      };
      t = 0;
      for (int s = 0; s < 32; s += 8) {
        double c00 = ch(at2(x0, y0), s), c10 = ch(at2(x0 + 1, y0), s);
        double c01 = ch(at2(x0, y0 + 1), s), c11 = ch(at2(x0 + 1, y0 + 1), s);
        double top = c00 + (c10 - c00) * fx, bot = c01 + (c11 - c01) * fx;
        t |= uint32_t(int(top + (bot - top) * fy)) << s;
      }
    }
    int tr = ch(t, 16), tg = ch(t, 8), tb = ch(t, 0), ta = ch(t, 24);
    switch (st.textureBlend) {
      case TextureBlend::Decal:
        r = tr, g = tg, b = tb, a = ta;
        break;
      case TextureBlend::Modulate:
        r = div255(tr * r), g = div255(tg * g), b = div255(tb * b);
        // Modulate keeps the vertex alpha unless the texture has its own alpha.
        if (tex->hasAlpha) a = ta;
        break;
      case TextureBlend::DecalAlpha:
        r = div255(tr * ta + r * (255 - ta));
        g = div255(tg * ta + g * (255 - ta));
        b = div255(tb * ta + b * (255 - ta));
        break;
      case TextureBlend::ModulateAlpha:
        r = div255(tr * r), g = div255(tg * g), b = div255(tb * b), a = div255(ta * a);
        break;
      case TextureBlend::Add:
        r = std::min(tr + r, 255), g = std::min(tg + g, 255), b = std::min(tb + b, 255);
        break;
    }
  }
  if (st.specular) {
    r = std::min(r + int(at.c[4]), 255);
    g = std::min(g + int(at.c[5]), 255);
    b = std::min(b + int(at.c[6]), 255);
  }
  // The alpha test runs after texturing and specular but before fog and blending.
  if (st.alphaTest && !cmp(st.alphaFunc, a, st.alphaRef)) return;
  if (st.fog != Fog::None) {
    // Vertex fog takes its factor from the specular alpha. Table fog takes it from fogFactor at w,
    // scaled to 0 to 255.
    int f = st.fog == Fog::Vertex ? int(at.c[7]) : int(std::lround(fogFactor(st, w) * 255.0));
    r = div255(r * f + ch(st.fogColor, 16) * (255 - f));
    g = div255(g * f + ch(st.fogColor, 8) * (255 - f));
    b = div255(b * f + ch(st.fogColor, 0) * (255 - f));
  }
  if (st.blend) {
    uint32_t d = fb.color[i];
    int s[3] = {r, g, b}, dd[3] = {ch(d, 16), ch(d, 8), ch(d, 0)};
    for (int k = 0; k < 3; ++k) {
      // Each blend term is rounded on its own before the two are summed, and the sum is capped at
      // 255.
      int v = div255(s[k] * factor(st.srcBlend, s[k], a, dd[k])) +
              div255(dd[k] * factor(st.dstBlend, s[k], a, dd[k]));
      s[k] = std::min(v, 255);
    }
    r = s[0], g = s[1], b = s[2];
  }
  fb.color[i] = 0xFF000000u | uint32_t(r << 16) | uint32_t(g << 8) | uint32_t(b);
  // The colour is stored as a 16-bit target would hold it and then read back, so later blends see
  // the quantised value.
  if (fb.rgb565) fb.color[i] = expand565(pack565(fb.color[i]));
  if (fb.rgb555) fb.color[i] = expand555(pack555(fb.color[i]));
  // Depth is written only after every test has passed.
  if (st.depthWrite) fb.depth[i] = float(depthValue);
}

inline double snap(float v) {
  // Rounds to the nearest 1/16 pixel; for example, 10.03 gives 160.48, which rounds to 160, which
  // is 10.0.
  return std::nearbyint(double(v) * 16.0) / 16.0;
}

inline void triangle(Frame& fb, const State& st, const Texture* tex, Vertex v0, Vertex v1,
                     Vertex v2, const Vertex& flat) {
  double x[3] = {snap(v0.x), snap(v1.x), snap(v2.x)};
  double y[3] = {snap(v0.y), snap(v1.y), snap(v2.y)};
  const Vertex* v[3] = {&v0, &v1, &v2};
  // area is twice the signed area of the snapped triangle. When it is zero, the triangle is
  // degenerate and nothing is drawn.
  double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  if (area == 0) return;
  if (st.cull == Cull::Clockwise && area > 0) return;
  if (st.cull == Cull::CounterClockwise && area < 0) return;
  // Swapping two vertices makes the area positive, so every edge function is non-negative inside
  // the triangle.
  if (area < 0) {
    std::swap(x[1], x[2]);
    std::swap(y[1], y[2]);
    std::swap(v[1], v[2]);
    area = -area;
  }
  double co = st.halfPixelCenters ? 0.5 : 0.0;
  // Pixels are visited only inside the intersection of the clip rectangle and the frame.
  int cx0 = std::max(st.clip.x0, 0), cy0 = std::max(st.clip.y0, 0);
  int cx1 = std::min(st.clip.x1, fb.w), cy1 = std::min(st.clip.y1, fb.h);
  for (int py = cy0; py < cy1; ++py) {
    for (int px = cx0; px < cx1; ++px) {
      double sx = px + co, sy = py + co;
      double lam[3];
      bool inside = true;
      for (int e = 0; e < 3; ++e) {
        int i = e, j = (e + 1) % 3;
        double A = y[i] - y[j], B = x[j] - x[i];
        double E = A * (sx - x[i]) + B * (sy - y[i]);
        // A pixel exactly on an edge counts only for top or left edges, so a pixel on an edge
        // shared by two triangles is drawn by just one of them.
        bool topLeft = A > 0 || (A == 0 && B > 0);
        if (E < 0 || (E == 0 && !topLeft)) inside = false;
        lam[(e + 2) % 3] = E / area;  // weight of the vertex opposite the edge
      }
      if (!inside) continue;
      Attr at{};
      double qs[3], wsum = 0;
      for (int k = 0; k < 3; ++k) {
        // With perspective on, the weights are scaled by each vertex's rhw and then normalised by
        // wsum; with it off, they stay screen-linear.
        qs[k] = st.perspective ? lam[k] * v[k]->rhw : lam[k];
        wsum += qs[k];
      }
      // q and z are always interpolated linearly in screen space, whatever the perspective
      // setting.
      at.q = lam[0] * v[0]->rhw + lam[1] * v[1]->rhw + lam[2] * v[2]->rhw;
      at.z = lam[0] * v[0]->z + lam[1] * v[1]->z + lam[2] * v[2]->z;
      at.u = (qs[0] * v[0]->u + qs[1] * v[1]->u + qs[2] * v[2]->u) / wsum;
      at.v = (qs[0] * v[0]->v + qs[1] * v[1]->v + qs[2] * v[2]->v) / wsum;
      static constexpr int kShift[8] = {16, 8, 0, 24, 16, 8, 0, 24};
      for (int c = 0; c < 8; ++c) {
        if (st.shade == Shade::Flat) {
          // Flat shading takes every channel from the vertex the caller passes as flat.
          at.c[c] = ch(c < 4 ? flat.diffuse : flat.specular, kShift[c]);
        } else {
          double s = 0;
          for (int k = 0; k < 3; ++k)
            s += qs[k] * ch(c < 4 ? v[k]->diffuse : v[k]->specular, kShift[c]);
          at.c[c] = std::clamp(s / wsum, 0.0, 255.0);
        }
      }
      shadePixel(fb, st, tex, px, py, at);
    }
  }
}

}  // namespace refmodel
