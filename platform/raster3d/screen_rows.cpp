#include "platform/raster3d/screen_rows.h"

#include "platform/raster3d/span_loops.h"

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

template <ColorFormat F>
void storePixel(uint8_t* p, uint32_t rgb) {
  const uint32_t v = packColor<F>(rgb);
  if constexpr (F == ColorFormat::Xrgb8888) {
    std::memcpy(p, &v, 4);
  } else {
    const uint16_t v16 = uint16_t(v);
    std::memcpy(p, &v16, 2);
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
  if (k.alphaTest && !passes(k.alphaBits, a, k.alphaRef)) return false;
  if constexpr (BLEND) {
    const uint32_t dst = loadDest<F>(cp);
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

// Shades four texels into four pixels at cp; live holds the pixels not
// keyed out. Returns the pixels written.
template <ColorFormat F, bool BLEND>
inline int shade4(const Shading& k, __m128i diffuse2, bool modulateBoth, bool blendSrcAlpha,
                  __m128i t4, unsigned live, uint8_t* cp) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t01 = _mm_unpacklo_epi8(t4, zero), t23 = _mm_unpackhi_epi8(t4, zero);
  __m128i c01 = diffuse2, c23 = diffuse2;
  sse2::combineTexture<false>(k.colorOp, k.alphaOp, modulateBoth, t01, t23, c01, c23);
  if (k.alphaTest) {
    const int av[4] = {_mm_extract_epi16(c01, 3), _mm_extract_epi16(c01, 7),
                       _mm_extract_epi16(c23, 3), _mm_extract_epi16(c23, 7)};
    for (int i = 0; i < 4; ++i)
      if (!passes(k.alphaBits, av[i], k.alphaRef)) live &= ~(1u << i);
  }
  if (!live) return 0;
  if constexpr (BLEND) {
    __m128i d01, d23;
    loadDest16<F>(cp, d01, d23);
    sse2::blendStored(d01, d23, blendSrcAlpha, k.srcBlend, k.dstBlend, c01, c23);
  }
  const __m128i argb = _mm_packus_epi16(c01, c23);
  if constexpr (F == ColorFormat::Xrgb8888) {
    __m128i out = _mm_or_si128(argb, _mm_set1_epi32(int(0xFF000000u)));
    if (live != 15) {
      const __m128i m16 = laneMask(live);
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
      const __m128i mask = laneMask(live);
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
      run ? std::size_t(wrapCoord(v >> 8, th, clampV, pow2)) * std::size_t(tw) +
                std::size_t(firstColumn)
          : 0;
  auto texelIndex = [&](int i) -> std::size_t {
    if (run) return runStart + std::size_t(i);
    const int32_t fu = u + du * i, fv = v + dv * i;
    return std::size_t(wrapCoord(fv >> 8, th, clampV, pow2)) * std::size_t(tw) +
           std::size_t(wrapCoord(fu >> 8, tw, clampU, pow2));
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
  k.alphaBits = compareBits(c.alphaFunc);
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
  spanSteps(c, t, s);
  walkRows(t, bandCount, bandIndex,
           [&](int64_t py, int64_t lo, int64_t hi) __attribute__((always_inline)) {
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
      spanColors(c, t, s, xs, yc, n);
      written += c.span(c, s);
    }
  });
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
