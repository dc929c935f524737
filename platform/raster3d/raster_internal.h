// Shared between the triangle set-up and the span loops; not part of the
// public interface.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/raster3d/raster3d.h"

namespace platform::raster3d::detail {

struct TextureData {
  TextureFormat format = TextureFormat::Rgb565;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  bool pow2 = false;           // both sides are powers of two
  std::vector<uint32_t> argb;  // expanded texels, what the samplers read
  std::vector<uint32_t> raw;   // packed texels or palette indices, for the colour key
  std::array<uint32_t, 256> palette{};
};

// Exact round(x / 255) for 0 <= x <= 65535.
inline int div255(int x) {
  return (x + 128 + ((x + 128) >> 8)) >> 8;
}
inline int mul8(int a, int b) {
  return div255(a * b);
}

// Table fog: the factor (0..255) is looked up from the bits of w, 32 entries
// per octave from 2^-8 to 2^24, interpolated linearly between entries.
inline constexpr int kFogOctaveBits = 5;
inline constexpr int kFogEntries = 32 << kFogOctaveBits;
inline constexpr uint32_t kFogBase = (127u - 8u) << kFogOctaveBits;
// An entry with the step to the next one in its high 16 bits (signed), so
// that the four-pixel loop reads one word per pixel.
inline uint32_t fogPair(const uint8_t* table, int i) {
  int next = table[i + (i < kFogEntries)] - table[i];
  return uint32_t(table[i]) | uint32_t(uint16_t(int16_t(next))) << 16;
}

enum class ColorOp : uint8_t { Diffuse, Texture, Modulate, DecalAlpha, Add };
enum class AlphaOp : uint8_t { Diffuse, Texture, Modulate };

// Attributes of a run of pixels on one row: start values and per-pixel steps.
struct Span {
  int x, y, n;
  float q, dq;  // rhw
  float u, du;  // texel units x 256 (times rhw when perspective is on)
  float v, dv;
  float z, dz;
  // Colour channels: diffuse b, g, r, a; specular b, g, r; vertex fog
  // factor. 16.16 fixed point when interpolated in screen space, or floats
  // times rhw when interpolated through 1/w (Ctx::perspectiveColor).
  int32_t c[8];
  int32_t dc[8];
  float cf[8];
  float dcf[8];
};

// Plane a(x, y) = base + dx * x + dy * y over screen pixels. Left
// uninitialised by default: a triangle sets up only the planes it uses.
struct Plane {
  double base, dx, dy;
  double at(double x, double y) const { return base + dx * x + dy * y; }
};

// One edge of a triangle stepped row by row: the first (or last) covered
// column is q, kept exact with the remainder r of an integer division.
struct EdgeStep {
  int64_t A, K, step;
  int64_t q, r, qs, rs, D;
};

// Rows per band when the rows of the target are shared among threads.
inline constexpr int kBandShift = 4;

// Floor division for a positive divisor.
inline int64_t floorDiv(int64_t a, int64_t d) {
  int64_t q = a / d;
  if ((a % d) != 0 && (a < 0)) --q;
  return q;
}

// The first row at or after y in band index modulo count.
inline int64_t firstBandRow(int64_t y, int count, int index) {
  const int64_t band = y >> kBandShift;
  const int64_t mod = ((band % count) + count) % count;
  if (mod == index) return y;
  return (band + (index - mod + count) % count) << kBandShift;
}

// Moves the edges down by rows rows. q stays floor(K / D), as the row
// steps keep it, so a later first row gives exactly the edges that
// stepping row by row would.
inline void advanceEdges(EdgeStep* e, int64_t rows) {
  for (int i = 0; i < 3; ++i) {
    EdgeStep& E = e[i];
    E.K += E.step * rows;
    if (E.A != 0) {
      E.q = floorDiv(E.K, E.D);
      E.r = E.K - E.q * E.D;
    }
  }
}

// A triangle ready for its rows: the rows and columns to visit, the edges
// at the first row, and the attribute planes. Set up once and only read
// while drawing, so that every thread drawing a band of it can share it.
struct TriSetup {
  int64_t py0, py1, px0, px1;
  EdgeStep e[3];
  double cof;  // sample offset inside the pixel
  Plane pq, pu, pv, pz, pc[8];
  bool used[8];
  bool gouraud;
  int32_t flatValue[8];
};

struct Ctx;
using SpanFn = uint64_t (*)(const Ctx&, const Span&);
// Draws the rows of a triangle: every row when bandCount is 1, else only
// rows whose band (row >> kBandShift) is bandIndex modulo bandCount.
using RowsFn = uint64_t (*)(const Ctx&, const TriSetup&, int bandCount, int bandIndex);

// Safe float to 16.16 colour channel.
inline int32_t toColorFixed(float v) {
  constexpr float kMax = 255.0f * 65536.0f + 65535.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= kMax) return static_cast<int32_t>(kMax);
  return static_cast<int32_t>(v);
}
inline int32_t toStepFixed(double v) {
  constexpr double kMax = 255.0 * 65536.0 + 65535.0;
  return static_cast<int32_t>(v < -kMax ? -kMax : (v > kMax ? kMax : v));
}

// Everything a span loop needs, resolved once per state change.
struct Ctx {
  uint8_t* color = nullptr;
  std::ptrdiff_t pitch = 0;
  uint8_t* depth = nullptr;
  std::ptrdiff_t depthPitch = 0;

  const TextureData* tex = nullptr;
  int texW = 0, texH = 0;
  bool clampU = false, clampV = false;
  ColorOp colorOp = ColorOp::Diffuse;
  AlphaOp alphaOp = AlphaOp::Diffuse;
  bool colorKey = false;
  bool keyRgb = false;
  uint32_t keyValue = 0;

  bool perspective = true;
  bool perspectiveColor = false;
  bool needW = false;
  bool depthTest = false;
  bool depthWrite = false;
  bool depthW = false;
  Compare depthFunc = Compare::Always;

  bool specular = false;
  bool alphaTest = false;
  Compare alphaFunc = Compare::Always;
  int alphaRef = 0;
  BlendFactor srcBlend = BlendFactor::One;
  BlendFactor dstBlend = BlendFactor::Zero;
  Fog fog = Fog::None;
  int fogR = 0, fogG = 0, fogB = 0;
  const uint8_t* fogTable = nullptr;
  const uint32_t* fogPairs = nullptr;  // fogPair of each entry

  SpanFn span = nullptr;
  RowsFn rows = nullptr;
};

struct SpanFns {
  SpanFn span;
  RowsFn rows;
};
SpanFns selectSpan(ColorFormat format, int texMode, DepthFormat depth, bool blend, bool fog,
                   bool plain);

template <typename T>
inline bool compare(Compare f, T incoming, T stored) {
  switch (f) {
    case Compare::Never:
      return false;
    case Compare::Less:
      return incoming < stored;
    case Compare::Equal:
      return incoming == stored;
    case Compare::LessEqual:
      return incoming <= stored;
    case Compare::Greater:
      return incoming > stored;
    case Compare::NotEqual:
      return incoming != stored;
    case Compare::GreaterEqual:
      return incoming >= stored;
    case Compare::Always:
      return true;
  }
  return true;
}

// Depth value stored in a 16-bit buffer for z (0..1) or w.
inline uint16_t depth16(float value, bool isW) {
  float s = isW ? value : value * 65535.0f;
  if (!(s > 0.0f)) return 0;
  if (s >= 65535.0f) return 65535;
  return static_cast<uint16_t>(s + (isW ? 0.0f : 0.5f));
}

}  // namespace platform::raster3d::detail
