#include "platform/raster3d/screen_rows.h"

#include "platform/raster3d/simd8.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::raster3d::detail {
namespace {

std::atomic<bool> gEnabled{true};
std::atomic<uint64_t> gSpans{0};

// Texture coordinates are kept in 1/256 texel. The general loops carry them
// in floats; while they are whole numbers below 2^23 and the steps whole
// numbers of moderate size, every sum they form is exact, so integer steps
// here give the very same texels.
constexpr double kMaxCoord = 8388608.0;
constexpr double kMaxStep = 65536.0;

bool wholeStep(double d) {
  return std::fabs(d) <= kMaxStep && d == std::floor(d);
}
bool wholeCoord(float f) {
  return std::fabs(f) < float(kMaxCoord) && f == std::floor(f);
}

int wrapTexel(int i, int size, bool clamp, bool pow2) {
  if (clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
  if (pow2) return i & (size - 1);
  int m = i % size;
  return m < 0 ? m + size : m;
}

unsigned compareMask(Compare f) {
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
bool passesAlpha(unsigned bits, int incoming, int ref) {
  return (bits >> (1 + int(incoming > ref) - int(incoming < ref))) & 1;
}

template <ColorFormat F>
uint32_t loadPixel(const uint8_t* p) {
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
void storePixel(uint8_t* p, uint32_t rgb) {
  if constexpr (F == ColorFormat::Rgb565) {
    const uint16_t v =
        uint16_t(((rgb >> 8) & 0xF800u) | ((rgb >> 5) & 0x07E0u) | ((rgb >> 3) & 0x001Fu));
    std::memcpy(p, &v, 2);
  } else if constexpr (F == ColorFormat::Rgb555) {
    const uint16_t v =
        uint16_t(((rgb >> 9) & 0x7C00u) | ((rgb >> 6) & 0x03E0u) | ((rgb >> 3) & 0x001Fu));
    std::memcpy(p, &v, 2);
  } else {
    const uint32_t v = 0xFF000000u | rgb;
    std::memcpy(p, &v, 4);
  }
}

// What stays fixed over a triangle: the diffuse colour (every pixel gets the
// same) and the combine, test and blend choices.
struct Shading {
  int diffuse[4];  // b, g, r, a
  ColorOp colorOp;
  AlphaOp alphaOp;
  bool alphaTest;
  unsigned alphaBits;
  int alphaRef;
  BlendFactor srcBlend, dstBlend;
};

int blendFactor(BlendFactor f, int src, int srcA, int dst) {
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

// One pixel; false when the alpha test drops it.
template <ColorFormat F, bool BLEND>
bool shadePixel(const Shading& k, uint32_t texel, uint8_t* cp) {
  const int t[4] = {int(texel & 255), int((texel >> 8) & 255), int((texel >> 16) & 255),
                    int(texel >> 24)};
  int c[4] = {k.diffuse[0], k.diffuse[1], k.diffuse[2], k.diffuse[3]};
  int a;
  switch (k.alphaOp) {
    case AlphaOp::Diffuse:
      a = c[3];
      break;
    case AlphaOp::Texture:
      a = t[3];
      break;
    default:
      a = div255(t[3] * c[3]);
      break;
  }
  for (int i = 0; i < 3; ++i) {
    switch (k.colorOp) {
      case ColorOp::Diffuse:
        break;
      case ColorOp::Texture:
        c[i] = t[i];
        break;
      case ColorOp::Modulate:
        c[i] = div255(t[i] * c[i]);
        break;
      case ColorOp::DecalAlpha:
        c[i] = div255(t[i] * t[3] + c[i] * (255 - t[3]));
        break;
      case ColorOp::Add:
        c[i] = std::min(t[i] + c[i], 255);
        break;
    }
  }
  if (k.alphaTest && !passesAlpha(k.alphaBits, a, k.alphaRef)) return false;
  if constexpr (BLEND) {
    const uint32_t dst = loadPixel<F>(cp);
    for (int i = 0; i < 3; ++i) {
      const int d = int((dst >> (8 * i)) & 255);
      c[i] = std::min(div255(c[i] * blendFactor(k.srcBlend, c[i], a, d)) +
                          div255(d * blendFactor(k.dstBlend, c[i], a, d)),
                      255);
    }
  }
  storePixel<F>(cp, uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16);
  return true;
}

#if defined(__SSE2__)
// Four pixels at once, two per register as 16-bit channels (lanes 3 and 7
// are alpha), with the arithmetic of shadePixel.
inline __m128i laneMask16(unsigned live) {
  alignas(16) int16_t m[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) m[k] = (live >> k) & 1 ? -1 : 0;
  return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

// Four stored pixels in the channel layout, expanded as loadPixel does.
template <ColorFormat F>
inline void loadPixels4(const uint8_t* p, __m128i& d01, __m128i& d23) {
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

// Shades four texels into four pixels at cp; live holds the pixels not
// keyed out. Returns the pixels written.
template <ColorFormat F, bool BLEND>
inline int shade4(const Shading& k, __m128i diffuse2, bool modulateBoth, bool blendSrcAlpha,
                  __m128i t4, unsigned live, uint8_t* cp) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t01 = _mm_unpacklo_epi8(t4, zero), t23 = _mm_unpackhi_epi8(t4, zero);
  __m128i c01 = diffuse2, c23 = diffuse2;
  if (modulateBoth) {
    c01 = mul8x(t01, c01);
    c23 = mul8x(t23, c23);
  } else {
    __m128i a01 = c01, a23 = c23;
    switch (k.alphaOp) {
      case AlphaOp::Diffuse:
        break;
      case AlphaOp::Texture:
        a01 = t01, a23 = t23;
        break;
      default:
        a01 = mul8x(t01, c01), a23 = mul8x(t23, c23);
        break;
    }
    switch (k.colorOp) {
      case ColorOp::Diffuse:
        break;
      case ColorOp::Texture:
        c01 = t01, c23 = t23;
        break;
      case ColorOp::Modulate:
        c01 = mul8x(t01, c01), c23 = mul8x(t23, c23);
        break;
      case ColorOp::DecalAlpha:
        c01 = lerp8(t01, c01, alpha8(t01));
        c23 = lerp8(t23, c23, alpha8(t23));
        break;
      case ColorOp::Add:
        c01 = addSat8(t01, c01), c23 = addSat8(t23, c23);
        break;
    }
    c01 = withAlpha8(c01, a01);
    c23 = withAlpha8(c23, a23);
  }
  if (k.alphaTest) {
    const int av[4] = {_mm_extract_epi16(c01, 3), _mm_extract_epi16(c01, 7),
                       _mm_extract_epi16(c23, 3), _mm_extract_epi16(c23, 7)};
    for (int i = 0; i < 4; ++i)
      if (!passesAlpha(k.alphaBits, av[i], k.alphaRef)) live &= ~(1u << i);
  }
  if (!live) return 0;
  if constexpr (BLEND) {
    __m128i d01, d23;
    loadPixels4<F>(cp, d01, d23);
    const __m128i sa01 = alpha8(c01), sa23 = alpha8(c23);
    if (blendSrcAlpha) {
      c01 = addSat8(mul8x(c01, sa01), mul8x(d01, inv8(sa01)));
      c23 = addSat8(mul8x(c23, sa23), mul8x(d23, inv8(sa23)));
    } else {
      c01 = addSat8(mul8x(c01, factor8(k.srcBlend, c01, sa01, d01)),
                    mul8x(d01, factor8(k.dstBlend, c01, sa01, d01)));
      c23 = addSat8(mul8x(c23, factor8(k.srcBlend, c23, sa23, d23)),
                    mul8x(d23, factor8(k.dstBlend, c23, sa23, d23)));
    }
  }
  const __m128i argb = _mm_packus_epi16(c01, c23);
  if constexpr (F == ColorFormat::Xrgb8888) {
    __m128i out = _mm_or_si128(argb, _mm_set1_epi32(int(0xFF000000u)));
    if (live != 15) {
      const __m128i m16 = laneMask16(live);
      const __m128i m32 = _mm_unpacklo_epi16(m16, m16);
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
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
      const __m128i mask = laneMask16(live);
      const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp));
      px = _mm_or_si128(_mm_and_si128(mask, px), _mm_andnot_si128(mask, old));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), px);
  }
  return std::popcount(live);
}
#endif

// One span whose texel coordinates (1/256 texel) start at u, v and step by
// du, dv per pixel, all whole numbers. Returns the pixels written.
template <ColorFormat F, bool BLEND>
uint64_t screenSpan(const Ctx& ctx, const Shading& k, int x, int y, int n, int32_t u, int32_t v,
                    int32_t du, int32_t dv) {
  constexpr int kBpp = F == ColorFormat::Xrgb8888 ? 4 : 2;
  const TextureData& tex = *ctx.tex;
  const uint32_t* texels = tex.argb.data();
  const uint32_t* raws = tex.raw.data();
  const int tw = ctx.texW, th = ctx.texH;
  const bool clampU = ctx.clampU, clampV = ctx.clampV, pow2 = tex.pow2;
  const bool colorKey = ctx.colorKey, keyRgb = ctx.keyRgb;
  const uint32_t keyValue = ctx.keyValue;
  uint8_t* cp = ctx.color + std::ptrdiff_t(y) * ctx.pitch + std::ptrdiff_t(x) * kBpp;
  uint64_t written = 0;

  // A span along one texel row, one texel per pixel, that stays inside the
  // texture reads its texels in order.
  const int firstColumn = u >> 8;
  const bool run = du == 256 && dv == 0 && firstColumn >= 0 && firstColumn + (n - 1) < tw;
  const std::size_t runStart =
      run ? std::size_t(wrapTexel(v >> 8, th, clampV, pow2)) * std::size_t(tw) +
                std::size_t(firstColumn)
          : 0;
  auto texelIndex = [&](int i) -> std::size_t {
    if (run) return runStart + std::size_t(i);
    const int32_t fu = u + du * i, fv = v + dv * i;
    return std::size_t(wrapTexel(fv >> 8, th, clampV, pow2)) * std::size_t(tw) +
           std::size_t(wrapTexel(fu >> 8, tw, clampU, pow2));
  };
  auto keyed = [&](std::size_t idx) {
    return colorKey && (keyRgb ? (texels[idx] & 0xFFFFFFu) : raws[idx]) == keyValue;
  };

  int i = 0;
#if defined(__SSE2__)
  const __m128i diffuse2 = _mm_setr_epi16(short(k.diffuse[0]), short(k.diffuse[1]),
                                          short(k.diffuse[2]), short(k.diffuse[3]),
                                          short(k.diffuse[0]), short(k.diffuse[1]),
                                          short(k.diffuse[2]), short(k.diffuse[3]));
  const bool modulateBoth = k.colorOp == ColorOp::Modulate && k.alphaOp == AlphaOp::Modulate;
  const bool blendSrcAlpha =
      k.srcBlend == BlendFactor::SrcAlpha && k.dstBlend == BlendFactor::InvSrcAlpha;
  const __m128i keyWord = _mm_set1_epi32(int(keyValue));
  for (; i + 4 <= n; i += 4, cp += 4 * kBpp) {
    __m128i t4;
    unsigned live = 15;
    if (run) {
      const std::size_t idx = runStart + std::size_t(i);
      t4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + idx));
      if (colorKey) {
        const __m128i probe =
            keyRgb ? _mm_and_si128(t4, _mm_set1_epi32(0xFFFFFF))
                   : _mm_loadu_si128(reinterpret_cast<const __m128i*>(raws + idx));
        live &= ~unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(probe, keyWord))));
      }
    } else {
      uint32_t tx[4];
      for (int j = 0; j < 4; ++j) {
        const std::size_t idx = texelIndex(i + j);
        tx[j] = texels[idx];
        if (keyed(idx)) live &= ~(1u << j);
      }
      t4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tx));
    }
    if (live) written += shade4<F, BLEND>(k, diffuse2, modulateBoth, blendSrcAlpha, t4, live, cp);
  }
#endif
  for (; i < n; ++i, cp += kBpp) {
    const std::size_t idx = texelIndex(i);
    if (keyed(idx)) continue;
    if (shadePixel<F, BLEND>(k, texels[idx], cp)) ++written;
  }
  return written;
}

// The rows of a triangle, walked as the general rows loop walks them. Each
// span goes to the screen-space loop when its texel coordinates are whole
// numbers with whole steps, 1/w is 1 and the colour does not vary; any
// other span goes to the general span loop.
template <ColorFormat F, bool BLEND>
uint64_t screenRows(const Ctx& c, const TriSetup& t, int bandCount, int bandIndex) {
  uint64_t written = 0, spans = 0;
  EdgeStep e[3] = {t.e[0], t.e[1], t.e[2]};
  int64_t py = t.py0;
  if (bandCount > 1) {
    const int64_t first = firstBandRow(py, bandCount, bandIndex);
    if (first > t.py1) return 0;
    if (first != py) advanceEdges(e, first - py);
    py = first;
  }
  const int64_t py0 = py;

  // What holds for the whole triangle.
  bool flat2d = wholeStep(t.pu.dx) && wholeStep(t.pu.dy) && wholeStep(t.pv.dx) &&
                wholeStep(t.pv.dy);
  if (c.needW) flat2d = flat2d && t.pq.dx == 0.0 && t.pq.dy == 0.0 && float(t.pq.base) == 1.0f;
  if (t.gouraud)
    for (int k = 0; k < 4; ++k) flat2d = flat2d && t.pc[k].dx == 0.0 && t.pc[k].dy == 0.0;
  Shading k{};
  k.colorOp = c.colorOp;
  k.alphaOp = c.alphaOp;
  k.alphaTest = c.alphaTest;
  k.alphaBits = compareMask(c.alphaFunc);
  k.alphaRef = c.alphaRef;
  k.srcBlend = c.srcBlend;
  k.dstBlend = c.dstBlend;
  if (flat2d) {
    // The colour every pixel of the general loops gets: with 1/w equal to 1
    // the interpolated value itself, clamped and truncated.
    const double yc = double(t.py0) + t.cof, xs = double(t.px0) + t.cof;
    for (int i = 0; i < 4; ++i) {
      if (!t.gouraud) {
        k.diffuse[i] = t.flatValue[i] >> 16;
      } else if (c.perspectiveColor) {
        const float v = float(t.pc[i].at(xs, yc));
        k.diffuse[i] = int(std::max(std::min(v, 255.0f), 0.0f));
      } else {
        k.diffuse[i] = toColorFixed(float(t.pc[i].at(xs, yc))) >> 16;
      }
    }
  }

  Span s{};
  s.dq = float(t.pq.dx);
  s.du = float(t.pu.dx);
  s.dv = float(t.pv.dx);
  s.dz = float(t.pz.dx);
  for (int i = 0; i < 8; ++i) {
    if (t.used[i] && !t.gouraud) s.c[i] = t.flatValue[i];
    if (t.used[i] && t.gouraud && c.perspectiveColor) s.dcf[i] = float(t.pc[i].dx);
  }
  for (; py <= t.py1; ++py) {
    if (bandCount > 1 && (py & ((1 << kBandShift) - 1)) == 0 && py != py0) {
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
    if (!empty && lo <= hi) {
      const double yc = double(py) + t.cof, xs = double(lo) + t.cof;
      const int n = int(hi - lo + 1);
      s.y = int(py);
      s.x = int(lo);
      s.n = n;
      s.u = float(t.pu.at(xs, yc));
      s.v = float(t.pv.at(xs, yc));
      const float uEnd = s.u + s.du * float(n - 1), vEnd = s.v + s.dv * float(n - 1);
      if (flat2d && wholeCoord(s.u) && wholeCoord(s.v) && wholeCoord(uEnd) && wholeCoord(vEnd)) {
        written += screenSpan<F, BLEND>(c, k, s.x, s.y, n, int32_t(s.u), int32_t(s.v),
                                        int32_t(s.du), int32_t(s.dv));
        ++spans;
      } else {
        s.q = float(t.pq.at(xs, yc));
        s.z = float(t.pz.at(xs, yc));
        if (t.gouraud) {
          for (int i = 0; i < 8; ++i) {
            if (!t.used[i]) continue;
            if (c.perspectiveColor) {
              s.cf[i] = float(t.pc[i].at(xs, yc));
            } else {
              int32_t a = toColorFixed(float(t.pc[i].at(xs, yc)));
              int32_t step = n > 1 ? toStepFixed(t.pc[i].dx) : 0;
              int64_t end = int64_t(a) + int64_t(step) * (n - 1);
              int32_t b = toColorFixed(float(end));
              if (end != b) step = int32_t((int64_t(b) - a) / (n - 1));
              s.c[i] = a;
              s.dc[i] = step;
            }
          }
        }
        written += c.span(c, s);
      }
    }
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
  if (spans) gSpans.fetch_add(spans, std::memory_order_relaxed);
  return written;
}

template <ColorFormat F>
RowsFn pickBlend(bool blend) {
  return blend ? &screenRows<F, true> : &screenRows<F, false>;
}

}  // namespace

RowsFn selectScreenRows(const Ctx& ctx, ColorFormat format, int texMode, DepthFormat depth,
                        bool blend, bool fog) {
  if (!gEnabled.load(std::memory_order_relaxed)) return nullptr;
  if (texMode != 1 || !ctx.tex || depth != DepthFormat::None || fog || ctx.specular ||
      !ctx.span)
    return nullptr;
  switch (format) {
    case ColorFormat::Rgb565:
      return pickBlend<ColorFormat::Rgb565>(blend);
    case ColorFormat::Rgb555:
      return pickBlend<ColorFormat::Rgb555>(blend);
    case ColorFormat::Xrgb8888:
      return pickBlend<ColorFormat::Xrgb8888>(blend);
  }
  return nullptr;
}

void setScreenRowsEnabled(bool on) {
  gEnabled.store(on, std::memory_order_relaxed);
}

uint64_t screenSpansDrawn() {
  return gSpans.load(std::memory_order_relaxed);
}

}  // namespace platform::raster3d::detail
