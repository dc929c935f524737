#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster_internal.h"

namespace platform::raster3d {

using detail::Ctx;
using detail::Span;
using detail::TextureData;

namespace {

constexpr int kSub = 16;  // sub-pixel steps per pixel
constexpr uint32_t kSlotBits = 16;

int bytesPerPixel(ColorFormat f) {
  return f == ColorFormat::Xrgb8888 ? 4 : 2;
}
int bytesPerDepth(DepthFormat f) {
  return f == DepthFormat::U16 ? 2 : (f == DepthFormat::F32 ? 4 : 0);
}

uint32_t expand5(uint32_t v) {
  return (v << 3) | (v >> 2);
}
uint32_t expand6(uint32_t v) {
  return (v << 2) | (v >> 4);
}
uint32_t expand4(uint32_t v) {
  return (v << 4) | v;
}

uint32_t expandTexel(TextureFormat f, uint32_t raw, const std::array<uint32_t, 256>& palette) {
  switch (f) {
    case TextureFormat::Rgb565:
      return 0xFF000000u | (expand5((raw >> 11) & 31) << 16) | (expand6((raw >> 5) & 63) << 8) |
             expand5(raw & 31);
    case TextureFormat::Argb1555:
      return ((raw & 0x8000) ? 0xFF000000u : 0u) | (expand5((raw >> 10) & 31) << 16) |
             (expand5((raw >> 5) & 31) << 8) | expand5(raw & 31);
    case TextureFormat::Argb4444:
      return (expand4((raw >> 12) & 15) << 24) | (expand4((raw >> 8) & 15) << 16) |
             (expand4((raw >> 4) & 15) << 8) | expand4(raw & 15);
    case TextureFormat::Argb8888:
      return raw;
    case TextureFormat::Palette8:
      return palette[raw & 255];
  }
  return 0;
}

int texelBytes(TextureFormat f) {
  switch (f) {
    case TextureFormat::Argb8888:
      return 4;
    case TextureFormat::Palette8:
      return 1;
    default:
      return 2;
  }
}

bool finite(float v) {
  return std::isfinite(v);
}

// Floor division for a positive divisor.
inline int64_t floorDiv(int64_t a, int64_t d) {
  int64_t q = a / d;
  if ((a % d) != 0 && (a < 0)) --q;
  return q;
}

uint32_t channel(uint32_t argb, int shift) {
  return (argb >> shift) & 255;
}

}  // namespace

struct Rasterizer::Impl {
  Target target;
  bool hasTarget = false;

  struct Slot {
    std::unique_ptr<TextureData> tex;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;

  bool dirty = true;
  Ctx ctx;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
  bool drawable = false;  // clip area non-empty and state valid
  Result stateResult = Result::Ok;

  // Table fog, rebuilt when its parameters change.
  std::array<uint8_t, detail::kFogEntries + 1> fogTable{};
  std::array<uint32_t, detail::kFogEntries + 1> fogPairs{};
  bool fogValid = false;
  FogTableMode fogMode = FogTableMode::Linear;
  float fogStart = 0, fogEnd = 0, fogDensity = 0;
  std::array<uint8_t, kFogLookupEntries> fogLookup{};

  TextureData* lookup(TextureHandle h) const {
    uint32_t index = h & ((1u << kSlotBits) - 1);
    uint32_t gen = h >> kSlotBits;
    if (index == 0 || index > slots.size()) return nullptr;
    const Slot& s = slots[index - 1];
    if (!s.tex || (s.generation & 0xFFFF) != gen) return nullptr;
    return s.tex.get();
  }

  void buildFogTable(const State& st);
  void compile(const State& st, DrawStats& stats);
  void triangle(const State& st, const Vertex& a, const Vertex& b, const Vertex& c,
                const Vertex& flat, DrawStats& stats);
  void line(const State& st, const Vertex& a, const Vertex& b, DrawStats& stats);
  void point(const State& st, const Vertex& a, DrawStats& stats);
  void emitPixel(const State& st, int x, int y, const float attr[12], DrawStats& stats);
};

Rasterizer::Rasterizer() : impl_(std::make_unique<Impl>()) {}
Rasterizer::~Rasterizer() = default;

Result Rasterizer::setTarget(const Target& t) {
  impl_->hasTarget = false;
  impl_->dirty = true;
  if (!t.color || t.width <= 0 || t.height <= 0 || t.width > kMaxTargetSize ||
      t.height > kMaxTargetSize)
    return Result::InvalidArgument;
  if (t.format != ColorFormat::Rgb565 && t.format != ColorFormat::Rgb555 &&
      t.format != ColorFormat::Xrgb8888)
    return Result::InvalidArgument;
  if (t.depthFormat != DepthFormat::None && t.depthFormat != DepthFormat::U16 &&
      t.depthFormat != DepthFormat::F32)
    return Result::InvalidArgument;
  // Rows further apart than this cannot belong to one sane surface, and
  // bounding them keeps every row offset far from overflow.
  constexpr std::ptrdiff_t kMaxPitch = std::ptrdiff_t(1) << 24;
  if (t.pitch < std::ptrdiff_t(t.width) * bytesPerPixel(t.format) || t.pitch > kMaxPitch)
    return Result::InvalidArgument;
  if (t.depthFormat != DepthFormat::None &&
      (!t.depth || t.depthPitch < std::ptrdiff_t(t.width) * bytesPerDepth(t.depthFormat) ||
       t.depthPitch > kMaxPitch))
    return Result::InvalidArgument;
  impl_->target = t;
  if (t.depthFormat == DepthFormat::None) impl_->target.depth = nullptr;
  impl_->hasTarget = true;
  return Result::Ok;
}

void Rasterizer::clearTarget() {
  impl_->hasTarget = false;
  impl_->dirty = true;
}

void Rasterizer::setState(const State& s) {
  state_ = s;
  impl_->dirty = true;
}

static bool clipRect(const Rect& r, int w, int h, Rect& out) {
  out.x0 = std::max(r.x0, 0);
  out.y0 = std::max(r.y0, 0);
  out.x1 = std::min(r.x1, w);
  out.y1 = std::min(r.y1, h);
  return out.x0 < out.x1 && out.y0 < out.y1;
}

Result Rasterizer::clearColor(const Rect& rect, uint32_t argb) {
  if (!impl_->hasTarget) return Result::NoTarget;
  const Target& t = impl_->target;
  Rect r;
  if (!clipRect(rect, t.width, t.height, r)) return Result::Ok;
  uint32_t rr = channel(argb, 16), gg = channel(argb, 8), bb = channel(argb, 0);
  for (int y = r.y0; y < r.y1; ++y) {
    uint8_t* row = static_cast<uint8_t*>(t.color) + y * t.pitch;
    if (t.format == ColorFormat::Xrgb8888) {
      uint32_t v = 0xFF000000u | (argb & 0xFFFFFFu);
      uint32_t* p = reinterpret_cast<uint32_t*>(row) + r.x0;
      std::fill(p, p + (r.x1 - r.x0), v);
    } else {
      uint16_t v = t.format == ColorFormat::Rgb565
                       ? uint16_t(((rr >> 3) << 11) | ((gg >> 2) << 5) | (bb >> 3))
                       : uint16_t(((rr >> 3) << 10) | ((gg >> 3) << 5) | (bb >> 3));
      uint16_t* p = reinterpret_cast<uint16_t*>(row) + r.x0;
      std::fill(p, p + (r.x1 - r.x0), v);
    }
  }
  return Result::Ok;
}

Result Rasterizer::clearDepth(const Rect& rect, float value) {
  if (!impl_->hasTarget) return Result::NoTarget;
  const Target& t = impl_->target;
  if (t.depthFormat == DepthFormat::None) return Result::InvalidArgument;
  Rect r;
  if (!clipRect(rect, t.width, t.height, r)) return Result::Ok;
  bool isW = state_.depthSource == DepthSource::W;
  for (int y = r.y0; y < r.y1; ++y) {
    uint8_t* row = static_cast<uint8_t*>(t.depth) + y * t.depthPitch;
    if (t.depthFormat == DepthFormat::U16) {
      uint16_t* p = reinterpret_cast<uint16_t*>(row) + r.x0;
      std::fill(p, p + (r.x1 - r.x0), detail::depth16(value, isW));
    } else {
      float* p = reinterpret_cast<float*>(row) + r.x0;
      std::fill(p, p + (r.x1 - r.x0), value);
    }
  }
  return Result::Ok;
}

TextureHandle Rasterizer::createTexture(TextureFormat format, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize) return 0;
  switch (format) {
    case TextureFormat::Rgb565:
    case TextureFormat::Argb1555:
    case TextureFormat::Argb4444:
    case TextureFormat::Argb8888:
    case TextureFormat::Palette8:
      break;
    default:
      return 0;
  }
  auto tex = std::unique_ptr<TextureData>(new (std::nothrow) TextureData);
  if (!tex) return 0;
  tex->format = format;
  tex->width = width;
  tex->height = height;
  tex->hasAlpha = format == TextureFormat::Argb1555 || format == TextureFormat::Argb4444 ||
                  format == TextureFormat::Argb8888;
  tex->pow2 = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
  std::size_t n = std::size_t(width) * height;
  try {
    tex->argb.assign(n, expandTexel(format, 0, tex->palette));
    tex->raw.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  uint32_t index;
  if (!impl_->freeSlots.empty()) {
    index = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  } else {
    if (impl_->slots.size() >= (1u << kSlotBits) - 1) return 0;
    impl_->slots.emplace_back();
    index = uint32_t(impl_->slots.size());
  }
  Impl::Slot& slot = impl_->slots[index - 1];
  slot.tex = std::move(tex);
  impl_->dirty = true;
  return ((slot.generation & 0xFFFF) << kSlotBits) | index;
}

Result Rasterizer::uploadTexture(TextureHandle h, const void* pixels, std::ptrdiff_t pitch) {
  TextureData* t = impl_->lookup(h);
  if (!t) return Result::InvalidHandle;
  int bpt = texelBytes(t->format);
  if (!pixels || pitch < std::ptrdiff_t(t->width) * bpt) return Result::InvalidArgument;
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < t->height; ++y) {
    const uint8_t* row = src + y * pitch;
    for (int x = 0; x < t->width; ++x) {
      uint32_t raw = 0;
      if (bpt == 1) {
        raw = row[x];
      } else if (bpt == 2) {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        raw = v;
      } else {
        std::memcpy(&raw, row + x * 4, 4);
      }
      std::size_t i = std::size_t(y) * t->width + x;
      t->raw[i] = raw;
      t->argb[i] = expandTexel(t->format, raw, t->palette);
    }
  }
  return Result::Ok;
}

Result Rasterizer::setTexturePalette(TextureHandle h, std::span<const uint32_t> palette) {
  TextureData* t = impl_->lookup(h);
  if (!t) return Result::InvalidHandle;
  if (t->format != TextureFormat::Palette8 || palette.size() != 256) return Result::InvalidArgument;
  std::copy(palette.begin(), palette.end(), t->palette.begin());
  for (std::size_t i = 0; i < t->raw.size(); ++i) t->argb[i] = t->palette[t->raw[i] & 255];
  return Result::Ok;
}

Result Rasterizer::destroyTexture(TextureHandle h) {
  if (!impl_->lookup(h)) return Result::InvalidHandle;
  uint32_t index = h & ((1u << kSlotBits) - 1);
  Impl::Slot& slot = impl_->slots[index - 1];
  slot.tex.reset();
  // Skip generation 0 so that no live handle is ever 0.
  if ((++slot.generation & 0xFFFF) == 0) ++slot.generation;
  impl_->freeSlots.push_back(index);
  impl_->dirty = true;
  return Result::Ok;
}

bool Rasterizer::isTexture(TextureHandle h) const {
  return impl_->lookup(h) != nullptr;
}

float fogLookupW(int index) {
  return std::ldexp(1.0f + float(index & 3) / 4.0f, index >> 2);
}

namespace {

// The fog amount of a lookup table at w: flat below the first entry and
// beyond the last, linear between neighbours.
double lookupFogAmount(const std::array<uint8_t, kFogLookupEntries>& table, double w) {
  if (!(w > fogLookupW(0))) return table[0];
  for (int i = 0; i + 1 < kFogLookupEntries; ++i) {
    const double w1 = fogLookupW(i + 1);
    if (w < w1) {
      const double w0 = fogLookupW(i);
      return table[i] + (double(table[i + 1]) - table[i]) * (w - w0) / (w1 - w0);
    }
  }
  return table[kFogLookupEntries - 1];
}

}  // namespace

void Rasterizer::Impl::buildFogTable(const State& st) {
  if (fogValid && fogMode == st.fogTableMode && fogStart == st.fogStart && fogEnd == st.fogEnd &&
      fogDensity == st.fogDensity && fogLookup == st.fogLookup)
    return;
  fogValid = true;
  fogMode = st.fogTableMode;
  fogStart = st.fogStart;
  fogEnd = st.fogEnd;
  fogDensity = st.fogDensity;
  fogLookup = st.fogLookup;
  for (int i = 0; i <= detail::kFogEntries; ++i) {
    int octave = i >> detail::kFogOctaveBits;
    int step = i & ((1 << detail::kFogOctaveBits) - 1);
    double w = std::ldexp(1.0 + double(step) / (1 << detail::kFogOctaveBits), octave - 8);
    double f = 1.0;
    switch (st.fogTableMode) {
      case FogTableMode::Linear:
        if (st.fogEnd > st.fogStart)
          f = (double(st.fogEnd) - w) / (double(st.fogEnd) - double(st.fogStart));
        else
          f = w < st.fogEnd ? 1.0 : 0.0;
        break;
      case FogTableMode::Exp:
        f = std::exp(-double(st.fogDensity) * w);
        break;
      case FogTableMode::Exp2: {
        double d = double(st.fogDensity) * w;
        f = std::exp(-d * d);
        break;
      }
      case FogTableMode::Lookup:
        f = 1.0 - lookupFogAmount(st.fogLookup, w) / 255.0;
        break;
    }
    if (!(f > 0.0)) f = 0.0;
    if (f > 1.0) f = 1.0;
    fogTable[i] = static_cast<uint8_t>(std::lround(f * 255.0));
  }
  for (int i = 0; i <= detail::kFogEntries; ++i) fogPairs[i] = detail::fogPair(fogTable.data(), i);
}

void Rasterizer::Impl::compile(const State& st, DrawStats&) {
  dirty = false;
  drawable = false;
  stateResult = Result::Ok;
  const Target& t = target;
  Ctx c;
  c.color = static_cast<uint8_t*>(t.color);
  c.pitch = t.pitch;
  DepthFormat depthFormat = t.depthFormat;
  bool useDepth = depthFormat != DepthFormat::None && (st.depthTest || st.depthWrite);
  if (useDepth) {
    c.depth = static_cast<uint8_t*>(t.depth);
    c.depthPitch = t.depthPitch;
  } else {
    depthFormat = DepthFormat::None;
  }
  c.depthTest = useDepth && st.depthTest;
  c.depthWrite = useDepth && st.depthWrite;
  c.depthFunc = st.depthFunc;
  c.depthW = st.depthSource == DepthSource::W;

  int texMode = 0;
  if (st.texture != 0) {
    const TextureData* tex = lookup(st.texture);
    if (!tex) {
      stateResult = Result::InvalidHandle;
      return;
    }
    c.tex = tex;
    c.texW = tex->width;
    c.texH = tex->height;
    texMode = st.filter == Filter::Bilinear ? 2 : 1;
    c.clampU = st.addressU == Address::Clamp;
    c.clampV = st.addressV == Address::Clamp;
    c.colorKey = st.colorKey;
    c.keyRgb = st.colorKeyMatch == ColorKeyMatch::Rgb;
    c.keyValue = c.keyRgb ? (st.colorKeyValue & 0xFFFFFFu) : st.colorKeyValue;
    switch (st.textureBlend) {
      case TextureBlend::Decal:
        c.colorOp = detail::ColorOp::Texture;
        c.alphaOp = detail::AlphaOp::Texture;
        break;
      case TextureBlend::Modulate:
        c.colorOp = detail::ColorOp::Modulate;
        c.alphaOp = tex->hasAlpha ? detail::AlphaOp::Texture : detail::AlphaOp::Diffuse;
        break;
      case TextureBlend::DecalAlpha:
        c.colorOp = detail::ColorOp::DecalAlpha;
        c.alphaOp = detail::AlphaOp::Diffuse;
        break;
      case TextureBlend::ModulateAlpha:
        c.colorOp = detail::ColorOp::Modulate;
        c.alphaOp = detail::AlphaOp::Modulate;
        break;
      case TextureBlend::Add:
        c.colorOp = detail::ColorOp::Add;
        c.alphaOp = detail::AlphaOp::Diffuse;
        break;
    }
  }
  c.perspective = st.perspective;
  c.perspectiveColor = st.perspective && st.shade == Shade::Gouraud;
  c.specular = st.specular;
  c.alphaTest = st.alphaTest;
  c.alphaFunc = st.alphaFunc;
  c.alphaRef = st.alphaRef;
  bool blend = st.blend && !(st.srcBlend == BlendFactor::One && st.dstBlend == BlendFactor::Zero);
  c.srcBlend = st.srcBlend;
  c.dstBlend = st.dstBlend;
  // A fog value outside the enumeration means no fog.
  const Fog fog = (st.fog == Fog::Vertex || st.fog == Fog::Table) ? st.fog : Fog::None;
  c.fog = fog;
  c.fogR = int(channel(st.fogColor, 16));
  c.fogG = int(channel(st.fogColor, 8));
  c.fogB = int(channel(st.fogColor, 0));
  if (fog == Fog::Table) {
    buildFogTable(st);
    c.fogTable = fogTable.data();
    c.fogPairs = fogPairs.data();
  }
  c.needW = (texMode != 0 && st.perspective) || c.perspectiveColor ||
            (c.depthW && depthFormat != DepthFormat::None) || fog == Fog::Table;
  const bool plain = !blend && !c.alphaTest && !c.specular && !c.colorKey &&
                     (texMode == 0 || c.colorOp == detail::ColorOp::Modulate);
  detail::SpanFns fns =
      detail::selectSpan(t.format, texMode, depthFormat, blend, fog != Fog::None, plain);
  c.span = fns.span;
  c.rows = fns.rows;
  ctx = c;

  Rect clip;
  if (!clipRect(st.clip, t.width, t.height, clip)) return;
  clipX0 = clip.x0;
  clipY0 = clip.y0;
  clipX1 = clip.x1;
  clipY1 = clip.y1;
  drawable = true;
}

namespace {

bool vertexOk(const Vertex& v) {
  return finite(v.x) && finite(v.y) && finite(v.z) && finite(v.rhw) && finite(v.u) && finite(v.v) &&
         std::fabs(v.x) <= kGuardBand && std::fabs(v.y) <= kGuardBand;
}

}  // namespace

void Rasterizer::Impl::triangle(const State& st, const Vertex& va, const Vertex& vb,
                                const Vertex& vc, const Vertex& flat, DrawStats& stats) {
  if (!vertexOk(va) || !vertexOk(vb) || !vertexOk(vc)) return;
  const Vertex* v[3] = {&va, &vb, &vc};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = std::lrint(v[i]->x * kSub);
    Y[i] = std::lrint(v[i]->y * kSub);
  }
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return;
  if (st.cull == Cull::Clockwise && area > 0) return;
  if (st.cull == Cull::CounterClockwise && area < 0) return;
  if (area < 0) {
    std::swap(v[1], v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    area = -area;
  }
  const int co = st.halfPixelCenters ? kSub / 2 : 0;

  // Rows and columns whose sample points can lie inside.
  int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
  int64_t xmin = std::min({X[0], X[1], X[2]}), xmax = std::max({X[0], X[1], X[2]});
  int64_t py0 = std::max<int64_t>(-floorDiv(co - ymin, kSub), clipY0);
  int64_t py1 = std::min<int64_t>(floorDiv(ymax - co, kSub), clipY1 - 1);
  int64_t px0 = std::max<int64_t>(-floorDiv(co - xmin, kSub), clipX0);
  int64_t px1 = std::min<int64_t>(floorDiv(xmax - co, kSub), clipX1 - 1);
  if (py0 > py1 || px0 > px1) return;
  ++stats.triangles;

  // Edge i runs from vertex i to vertex i+1; inside is E >= 0, and on the
  // edge only for top and left edges. K is E at column 0 of the current row
  // minus the tie bias.
  detail::TriSetup t;
  t.py0 = py0;
  t.py1 = py1;
  t.px0 = px0;
  t.px1 = px1;
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    int64_t A = Y[i] - Y[j], B = X[j] - X[i];
    int64_t C = -(A * X[i] + B * Y[i]);
    bool topLeft = A > 0 || (A == 0 && B > 0);
    detail::EdgeStep& E = t.e[i];
    E.A = A;
    E.K = A * co + B * (kSub * py0 + co) + C - (topLeft ? 0 : 1);
    E.step = kSub * B;
    E.q = E.r = E.qs = E.rs = 0;
    E.D = 1;
    if (A != 0) {
      E.D = kSub * (A > 0 ? A : -A);
      E.q = floorDiv(E.K, E.D);
      E.r = E.K - E.q * E.D;
      E.qs = floorDiv(E.step, E.D);
      E.rs = E.step - E.qs * E.D;
    }
  }

  // Attribute planes from the snapped positions.
  double x0 = double(X[0]) / kSub, y0 = double(Y[0]) / kSub;
  double dx1 = double(X[1] - X[0]) / kSub, dy1 = double(Y[1] - Y[0]) / kSub;
  double dx2 = double(X[2] - X[0]) / kSub, dy2 = double(Y[2] - Y[0]) / kSub;
  double invDet = 1.0 / (dx1 * dy2 - dx2 * dy1);
  auto plane = [&](double a0, double a1, double a2) {
    detail::Plane p;
    p.dx = ((a1 - a0) * dy2 - (a2 - a0) * dy1) * invDet;
    p.dy = ((a2 - a0) * dx1 - (a1 - a0) * dx2) * invDet;
    p.base = a0 - p.dx * x0 - p.dy * y0;
    return p;
  };
  const Ctx& c = ctx;
  const bool persp = c.perspective;
  double q[3], w[3];
  for (int i = 0; i < 3; ++i) {
    q[i] = v[i]->rhw;
    w[i] = persp ? q[i] : 1.0;
  }
  t.pq = plane(q[0], q[1], q[2]);
  t.pz = plane(v[0]->z, v[1]->z, v[2]->z);
  if (c.tex) {
    double su = double(c.texW) * 256.0, sv = double(c.texH) * 256.0;
    t.pu = plane(v[0]->u * su * w[0], v[1]->u * su * w[1], v[2]->u * su * w[2]);
    t.pv = plane(v[0]->v * sv * w[0], v[1]->v * sv * w[1], v[2]->v * sv * w[2]);
  }
  // Colour channels: diffuse b, g, r, a, specular b, g, r, fog (specular alpha).
  static constexpr int kShift[8] = {0, 8, 16, 24, 0, 8, 16, 24};
  const bool usedInit[8] = {true,       true,       true,       true,
                            c.specular, c.specular, c.specular, c.fog == Fog::Vertex};
  t.gouraud = st.shade == Shade::Gouraud;
  for (int k = 0; k < 8; ++k) {
    t.used[k] = usedInit[k];
    t.flatValue[k] = 0;
    if (!t.used[k]) continue;
    const double scale = c.perspectiveColor ? 1.0 : 65536.0;
    auto col = [&](const Vertex* vx) {
      return double(channel(k < 4 ? vx->diffuse : vx->specular, kShift[k])) * scale;
    };
    if (t.gouraud) {
      t.pc[k] = plane(col(v[0]) * w[0], col(v[1]) * w[1], col(v[2]) * w[2]);
    } else {
      t.flatValue[k] = int32_t(channel(k < 4 ? flat.diffuse : flat.specular, kShift[k]) << 16);
    }
  }
  t.cof = double(co) / kSub;
  stats.pixels += c.rows(c, t);
}

// Attributes of a single pixel: q, u, v, z, then 8 colour channels.
void Rasterizer::Impl::emitPixel(const State&, int x, int y, const float a[12], DrawStats& stats) {
  if (x < clipX0 || x >= clipX1 || y < clipY0 || y >= clipY1) return;
  Span s{};
  s.x = x;
  s.y = y;
  s.n = 1;
  s.q = a[0];
  s.u = a[1];
  s.v = a[2];
  s.z = a[3];
  for (int k = 0; k < 8; ++k) {
    s.c[k] = detail::toColorFixed(a[4 + k]);
    s.cf[k] = a[4 + k] * (1.0f / 65536.0f) * a[0];
  }
  stats.pixels += ctx.span(ctx, s);
}

namespace {

void vertexAttributes(const Ctx& c, const Vertex& v, float out[12]) {
  float w = c.perspective ? v.rhw : 1.0f;
  out[0] = v.rhw;
  out[1] = c.tex ? v.u * float(c.texW) * 256.0f * w : 0.0f;
  out[2] = c.tex ? v.v * float(c.texH) * 256.0f * w : 0.0f;
  out[3] = v.z;
  static constexpr int kShift[8] = {0, 8, 16, 24, 0, 8, 16, 24};
  for (int k = 0; k < 8; ++k)
    out[4 + k] = float(channel(k < 4 ? v.diffuse : v.specular, kShift[k])) * 65536.0f * w;
}

}  // namespace

void Rasterizer::Impl::line(const State& st, const Vertex& va, const Vertex& vb, DrawStats& stats) {
  if (!vertexOk(va) || !vertexOk(vb)) return;
  const double co = st.halfPixelCenters ? 0.5 : 0.0;
  double ax = std::lrint(va.x * kSub) / double(kSub) - co,
         ay = std::lrint(va.y * kSub) / double(kSub) - co;
  double bx = std::lrint(vb.x * kSub) / double(kSub) - co,
         by = std::lrint(vb.y * kSub) / double(kSub) - co;
  double dx = bx - ax, dy = by - ay;
  bool xMajor = std::fabs(dx) >= std::fabs(dy);
  double len = xMajor ? std::fabs(dx) : std::fabs(dy);
  // Pixels whose major coordinate lies in [start, end): the last pixel is
  // left for the next segment of a strip.
  double start = xMajor ? ax : ay;
  int64_t first = std::lrint(std::floor(start + 0.5));
  int64_t count = std::lrint(std::floor((xMajor ? bx : by) + 0.5)) - first;
  int64_t dir = count >= 0 ? 1 : -1;
  count = count >= 0 ? count : -count;
  if (count == 0 || len == 0) return;
  ++stats.triangles;
  float a0[12], a1[12];
  vertexAttributes(ctx, va, a0);
  vertexAttributes(ctx, vb, a1);
  if (st.shade == Shade::Flat)
    for (int k = 4; k < 12; ++k) a1[k] = a0[k];
  for (int64_t i = 0; i < count; ++i) {
    int64_t major = first + i * dir;
    double t = (double(major) - start) / (xMajor ? dx : dy);
    t = std::clamp(t, 0.0, 1.0);
    double minor = xMajor ? ay + dy * t : ax + dx * t;
    int64_t mi = std::lrint(std::floor(minor + 0.5));
    float at[12];
    float qt = float(a0[0] + (a1[0] - a0[0]) * t);
    float wt = ctx.perspective && qt > 0 ? 1.0f / qt : 1.0f;
    at[0] = qt;
    for (int k = 1; k < 12; ++k) {
      float val = float(a0[k] + (a1[k] - a0[k]) * t);
      at[k] = (k >= 4) ? val * wt : val;
    }
    int64_t px = xMajor ? major : mi, py = xMajor ? mi : major;
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) continue;
    emitPixel(st, int(px), int(py), at, stats);
  }
}

void Rasterizer::Impl::point(const State& st, const Vertex& va, DrawStats& stats) {
  if (!vertexOk(va)) return;
  const double co = st.halfPixelCenters ? 0.5 : 0.0;
  int64_t px = std::lrint(std::floor(std::lrint(va.x * kSub) / double(kSub) - co + 0.5));
  int64_t py = std::lrint(std::floor(std::lrint(va.y * kSub) / double(kSub) - co + 0.5));
  float a[12];
  vertexAttributes(ctx, va, a);
  float w = ctx.perspective && va.rhw > 0 ? 1.0f / va.rhw : 1.0f;
  for (int k = 4; k < 12; ++k) a[k] *= w;
  ++stats.triangles;
  emitPixel(st, int(px), int(py), a, stats);
}

namespace {

// Primitive assembly shared by draw and drawIndexed.
template <typename Fetch>
void assemble(Rasterizer::Impl& impl, const State& st, Primitive prim, std::size_t count,
              Fetch fetch, DrawStats& stats) {
  switch (prim) {
    case Primitive::TriangleList:
      for (std::size_t i = 0; i + 2 < count; i += 3)
        impl.triangle(st, fetch(i), fetch(i + 1), fetch(i + 2), fetch(i), stats);
      break;
    case Primitive::TriangleStrip:
      for (std::size_t i = 0; i + 2 < count; ++i) {
        // Every second triangle is reversed so that the strip keeps one winding.
        if (i & 1)
          impl.triangle(st, fetch(i + 1), fetch(i), fetch(i + 2), fetch(i), stats);
        else
          impl.triangle(st, fetch(i), fetch(i + 1), fetch(i + 2), fetch(i), stats);
      }
      break;
    case Primitive::TriangleFan:
      for (std::size_t i = 1; i + 1 < count; ++i)
        impl.triangle(st, fetch(0), fetch(i), fetch(i + 1), fetch(i), stats);
      break;
    case Primitive::LineList:
      for (std::size_t i = 0; i + 1 < count; i += 2) impl.line(st, fetch(i), fetch(i + 1), stats);
      break;
    case Primitive::LineStrip:
      for (std::size_t i = 0; i + 1 < count; ++i) impl.line(st, fetch(i), fetch(i + 1), stats);
      break;
    case Primitive::PointList:
      for (std::size_t i = 0; i < count; ++i) impl.point(st, fetch(i), stats);
      break;
  }
}

bool validPrimitive(Primitive p) {
  switch (p) {
    case Primitive::TriangleList:
    case Primitive::TriangleStrip:
    case Primitive::TriangleFan:
    case Primitive::LineList:
    case Primitive::LineStrip:
    case Primitive::PointList:
      return true;
  }
  return false;
}

}  // namespace

Result Rasterizer::draw(Primitive primitive, std::span<const Vertex> vertices) {
  if (!validPrimitive(primitive)) return Result::InvalidArgument;
  if (!impl_->hasTarget) return Result::NoTarget;
  if (impl_->dirty) impl_->compile(state_, stats_);
  if (impl_->stateResult != Result::Ok) return impl_->stateResult;
  if (!impl_->drawable || vertices.empty()) return Result::Ok;
  assemble(
      *impl_, state_, primitive, vertices.size(),
      [&](std::size_t i) -> const Vertex& { return vertices[i]; }, stats_);
  return Result::Ok;
}

Result Rasterizer::drawIndexed(Primitive primitive, std::span<const Vertex> vertices,
                               std::span<const uint16_t> indices) {
  if (!validPrimitive(primitive)) return Result::InvalidArgument;
  if (!impl_->hasTarget) return Result::NoTarget;
  for (uint16_t i : indices)
    if (i >= vertices.size()) return Result::InvalidArgument;
  if (impl_->dirty) impl_->compile(state_, stats_);
  if (impl_->stateResult != Result::Ok) return impl_->stateResult;
  if (!impl_->drawable || indices.empty()) return Result::Ok;
  assemble(
      *impl_, state_, primitive, indices.size(),
      [&](std::size_t i) -> const Vertex& { return vertices[indices[i]]; }, stats_);
  return Result::Ok;
}

}  // namespace platform::raster3d
