/*
 * Implements the device: the entry points' setters record state, `open` gives the software
 * rasterizer a 565 colour buffer and a float depth buffer as its target, and `swap` copies the
 * colour rows to the display. Texture downloads land in a flat byte array whose 4096-byte pages
 * carry the stamp of the last download that touched them. Before each draw, `prepare` rebuilds the
 * rasterizer state and, when texturing, `sourceTexture` finds or makes a rasterizer texture for
 * the current source bytes and palette. Then `vertex` converts each client vertex through
 * `layout`. `init` must precede `open`, and drawing does nothing until `open` succeeds.
 */
#include "platform/glide/device.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/display/display.h"
#include "platform/glide/glide.h"
#include "platform/window/window.h"

namespace platform::glide {

namespace r3 = raster3d;

namespace {

// Texture memory is tracked in pages of 1 << 12 = 4096 bytes; `pageStamps_` has one entry per
// page.
constexpr uint32_t kPageBits = 12;

// Guards `gReports`, the set of texts already printed by `reportNotSupported`.
std::mutex gReportMutex;
std::set<std::string> gReports;

// Size of the texture memory the next `init` allocates; a device already initialised keeps its
// size until its next `init`.
uint32_t gTextureMemory = kDefaultTextureMemory;

// Vertices far off the screen are the caller's mistake; beyond this they
// are dropped rather than handed on.
constexpr float kMaxCoordinate = 1.0e6f;

// Values at or above half the offset lose it, and smaller ones pass unchanged, so snapped and
// plain coordinates are both accepted: kSnapOffset + 10.5 gives 10.5, and 300 stays 300.
float removeSnap(float v) {
  // The snap offset puts x and y near 786432 so that the float keeps 1/16
  // of a pixel; whatever is that far out carries it.
  return v >= kSnapOffset / 2 ? v - kSnapOffset : v;
}

uint32_t channel(float v) {
  // The negated test also sends NaN to 0, since every comparison with NaN is false.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  // Rounds to nearest, so 127.5 becomes 128.
  return uint32_t(std::lround(v));
}

float readFloat(const void* v, int32_t offset) {
  float f;
  // memcpy reads a float at any byte offset without needing the vertex to be aligned.
  std::memcpy(&f, static_cast<const uint8_t*>(v) + offset, sizeof f);
  return f;
}

// A key for texture bytes of one size: equal bytes and size give equal keys.
uint64_t contentKey(const uint8_t* bytes, size_t n, int width, int height) {
  // Width and height are folded into the seed, so the same bytes at another size key differently.
  // Whole 8-byte words are mixed first, then any tail bytes one at a time. Equal keys do not prove
  // equal bytes, which is why `sourceTexture` still compares the bytes.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ (uint64_t(uint32_t(width)) << 32 | uint32_t(height));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

r3::BlendFactor blendFactor(int32_t code, bool source) {
  switch (code) {
    case 0:
      return r3::BlendFactor::Zero;
    case 1:
      return r3::BlendFactor::SrcAlpha;
    case 2:
      // The colour of the other side: destination for the source factor.
      return source ? r3::BlendFactor::DestColor : r3::BlendFactor::SrcColor;
    case 3:
      return r3::BlendFactor::DestAlpha;
    case 4:
      return r3::BlendFactor::One;
    case 5:
      return r3::BlendFactor::InvSrcAlpha;
    case 6:
      return source ? r3::BlendFactor::InvDestColor : r3::BlendFactor::InvSrcColor;
    case 7:
      return r3::BlendFactor::InvDestAlpha;
    default:
      reportNotSupported("grAlphaBlendFunction factor");
      // An unknown code is reported and falls back to One for the source and Zero for the
      // destination, so that side draws as if unblended.
      return source ? r3::BlendFactor::One : r3::BlendFactor::Zero;
  }
}

}  // namespace

void reportNotSupported(const char* what) {
  std::lock_guard lock(gReportMutex);
  // The set keeps its own copy of the text, and only the first report of each text reaches
  // standard error.
  if (!gReports.insert(what).second) return;
  std::fprintf(stderr, "glide: %s not supported\n", what);
}

void forgetReports() {
  std::lock_guard lock(gReportMutex);
  // Lets every text be reported once more.
  gReports.clear();
}

void setGlideTextureMemory(uint32_t bytes) {
  // Kept between one page and the default: a request of 100 bytes gives 4096.
  gTextureMemory = std::clamp<uint32_t>(bytes, 1u << kPageBits, kDefaultTextureMemory);
}

void Device::init() {
  // Closing first releases the target and textures. The assignment then resets every field,
  // including a fresh rasterizer from the constructor, while keeping the version.
  close();
  *this = Device(version_);
  initialised_ = true;
  memory_.assign(gTextureMemory, 0);
  // Page count rounds up: 4097 bytes of memory need 2 pages.
  pageStamps_.assign((memory_.size() + (1u << kPageBits) - 1) >> kPageBits, 0);
}

void Device::shutdown() {
  close();
  initialised_ = false;
  memory_.clear();
  pageStamps_.clear();
  // When the device was not open, `forgetTextures` only drops the maps and destroys no handles.
  forgetTextures();
}

void Device::forgetTextures() {
  // Handles are handed back to the rasterizer only while open; `close` calls this before clearing
  // `open_` for that reason.
  if (open_)
    for (auto& [serial, made] : made_)
      if (made.handle) raster_->destroyTexture(made.handle);
  made_.clear();
  madeByKey_.clear();
  madeBytes_ = 0;
  cache_.clear();
}

bool Device::open(uintptr_t window, int32_t resolution, int32_t colorBuffers, int32_t auxBuffers) {
  // Refused before `init` or while already open.
  if (!initialised_ || open_) return false;
  Window w = reinterpret_cast<Window>(window);
  if (!w || !isWindow(w)) return false;
  // Only the ranges of the buffer counts are checked; a single colour buffer is kept either way.
  if (colorBuffers < 2 || colorBuffers > 3 || auxBuffers < 0 || auxBuffers > 1) return false;
  int width = 0, height = 0;
  switch (resolution) {
    case 3:
      width = 512, height = 384;
      break;
    case 6:
      width = 640, height = 400;
      break;
    case 7:
      width = 640, height = 480;
      break;
    case 8:
      width = 800, height = 600;
      break;
    // With no fixed resolution, the frame takes the window's client area.
    case kResolutionNone: {
      const Rect client = clientRect(w);
      width = client.width();
      height = client.height();
      break;
    }
    default:
      return false;
  }
  if (width < 1 || height < 1 || width > r3::kMaxTargetSize || height > r3::kMaxTargetSize)
    return false;
  width_ = width;
  height_ = height;
  window_ = window;
  // 16 bits per pixel, hence a pitch of width * 2 bytes. Depth starts at FLT_MAX, the far end,
  // with 4 bytes per float.
  color_.assign(size_t(width) * size_t(height), 0);
  depth_.assign(size_t(width) * size_t(height), FLT_MAX);
  r3::Target t;
  t.color = color_.data();
  t.width = width;
  t.height = height;
  t.pitch = std::ptrdiff_t(width) * 2;
  t.format = r3::ColorFormat::Rgb565;
  t.depth = depth_.data();
  t.depthPitch = std::ptrdiff_t(width) * 4;
  t.depthFormat = r3::DepthFormat::F32;
  if (raster_->setTarget(t) != r3::Result::Ok) return false;
  open_ = true;
  return true;
}

void Device::close() {
  if (!open_) return;
  // The target is dropped before the vectors are freed below, so the rasterizer keeps no pointer
  // into them.
  raster_->clearTarget();
  forgetTextures();
  open_ = false;
  readLocked_ = writeLocked_ = false;
  color_.clear();
  depth_.clear();
  window_ = 0;
}

void Device::clear(uint32_t color, uint32_t depth) {
  if (!open_) return;
  const r3::Rect all{0, 0, width_, height_};
  // The cleared colour is always opaque.
  raster_->clearColor(all, color | 0xFF000000u);
  // The w-buffer holds w; its far end is beyond any w drawn.
  float value = depth >= kDepthMax ? FLT_MAX : float(depth);
  // The z-buffer holds depth scaled to 0..1 (0x8000 clears to about 0.5); the w-buffer takes the
  // raw value.
  if (depthMode_ == 1) value = float(std::min(depth, kDepthMax)) / float(kDepthMax);
  r3::State s = raster_->state();
  // The depth source follows the current mode, as `prepare` sets it for drawing.
  s.depthSource = depthMode_ == 1 ? r3::DepthSource::Z : r3::DepthSource::W;
  raster_->setState(s);
  raster_->clearDepth(all, value);
}

void Device::swap() {
  if (!open_) return;
  const DisplayMode mode{width_, height_, formatForDepth(16)};
  // The display is switched to the frame's size at 16 bits only when it differs; if that switch
  // fails, nothing is presented.
  if (!(displayMode() == mode) && !setDisplayMode(mode)) return;
  Window w = reinterpret_cast<Window>(window_);
  if (isWindow(w)) setDisplayWindow(w);
  uint8_t* frame = displayFrame();
  if (!frame) return;
  // Drawing still in flight lands in `color_` before it is copied.
  raster_->finish();
  const size_t pitch = size_t(displayPitch());
  // The copy goes row by row because the display pitch may differ from width * 2.
  for (int y = 0; y < height_; ++y)
    std::memcpy(frame + size_t(y) * pitch, color_.data() + size_t(y) * size_t(width_),
                size_t(width_) * 2);
  presentDisplay();
}

bool Device::lockFrame(int32_t type, int32_t buffer, int32_t writeMode, int32_t origin,
                       GrLfbInfo* info) {
  // The caller's record must be at least as large as GrLfbInfo.
  if (!open_ || !info || info->size < int32_t(sizeof(GrLfbInfo))) return false;
  const bool write = (type & kLfbWrite) != 0;
  if (buffer != kBufferBack) {
    reportNotSupported("grLfbLock of a buffer other than the back buffer");
    return false;
  }
  if (origin != kOriginUpperLeft ||
      (write && writeMode != kLfbWriteMode565 && writeMode != kLfbWriteModeAny)) {
    reportNotSupported("grLfbLock write mode or origin");
    return false;
  }
  raster_->finish();
  // The caller gets the colour buffer itself, not a copy, so writes change the frame directly.
  info->lfbPtr = color_.data();
  info->strideInBytes = uint32_t(width_) * 2;
  info->writeMode = kLfbWriteMode565;
  info->origin = kOriginUpperLeft;
  (write ? writeLocked_ : readLocked_) = true;
  return true;
}

bool Device::unlockFrame(int32_t type, int32_t buffer) {
  // Read and write locks are held separately; the lock type picks which one is released.
  bool& held = (type & kLfbWrite) != 0 ? writeLocked_ : readLocked_;
  if (!open_ || buffer != kBufferBack || !held) return false;
  held = false;
  return true;
}

void Device::setColorCombine(int32_t function, int32_t factor, int32_t local, int32_t other) {
  // What the client asks for: the iterated colour alone (function local,
  // factor zero), or the texel scaled by the iterated colour.
  const bool plain = function == 1 && factor == 0 && local == 0;
  // The textured form is the texel times the iterated colour, with other = 1 naming the texture.
  const bool textured = function == 3 && factor == 1 && local == 0 && other == 1;
  if (!plain && !textured) reportNotSupported("grColorCombine mode");
  // `prepare` textures only when this is 1; any other request, reported or not, draws as the plain
  // iterated colour.
  colorOther_ = textured ? 1 : 2;
}

void Device::setAlphaCombine(int32_t function, int32_t factor, int32_t local, int32_t other) {
  const bool iterated = function == 1 && factor == 0 && local == 0;
  const bool textured = function == 3 && factor == 1 && local == 0 && other == 1;
  // Either comes to the iterated alpha: every texel is opaque (see prepare).
  if (!iterated && !textured) reportNotSupported("grAlphaCombine mode");
}

void Device::setTexCombine(int32_t rgbFunction, int32_t rgbFactor) {
  if (rgbFunction != 0 && !(rgbFunction == 1 && rgbFactor == 0))
    reportNotSupported("grTexCombine mode");
  // Any nonzero function turns the texture unit on, even one just reported as unsupported.
  texUnitOn_ = rgbFunction != 0;
}

void Device::setFilter(int32_t minify, int32_t magnify) {
  // Code 1 on either side makes the filtering bilinear.
  bilinear_ = magnify == 1 || minify == 1;
}

void Device::setClamp(int32_t s, int32_t t) {
  // Code 1 clamps; anything else wraps.
  clampS_ = s == 1;
  clampT_ = t == 1;
}

void Device::setDepthMode(int32_t mode) {
  // 0 off, 1 z-buffer, 2 w-buffer.
  if (mode < 0 || mode > 2) {
    reportNotSupported("grDepthBufferMode mode");
    return;
  }
  depthMode_ = mode;
}

void Device::setDepthFunction(int32_t compare) {
  // Out-of-range codes are ignored silently; codes 0..7 are cast straight to r3::Compare, so that
  // enum's order must match.
  if (compare < 0 || compare > 7) return;
  depthFunc_ = r3::Compare(compare);
}

void Device::setBlend(int32_t rgbSource, int32_t rgbDest) {
  srcBlend_ = blendFactor(rgbSource, true);
  dstBlend_ = blendFactor(rgbDest, false);
  // One and Zero together just replace the destination, so blending is turned off for them.
  blend_ = !(srcBlend_ == r3::BlendFactor::One && dstBlend_ == r3::BlendFactor::Zero);
}

void Device::setFogTable(const uint8_t* table) {
  // Copies exactly as many bytes as the table holds; a null pointer leaves the table as it was.
  if (table) std::memcpy(fogTable_.data(), table, fogTable_.size());
}

bool Device::dims(const GrTexInfo* info, Dims& out) const {
  if (!info) return false;
  int side = 0;
  int ratio = 0;  // log2(width / height)
  // In version 3, largeLod is log2 of the side (0..8 gives 1..256) and aspectRatio is log2(width /
  // height). For example, largeLod 8 with aspect 1 gives 256 x 128.
  if (version_ == 3) {
    if (info->largeLod < 0 || info->largeLod > 8) return false;
    side = 1 << info->largeLod;
    if (info->aspectRatio < -3 || info->aspectRatio > 3) return false;
    ratio = info->aspectRatio;
  } else {
    if (info->largeLod < 0 || info->largeLod > 8) return false;
    // In the other version, largeLod counts down from 256 and aspect 3 is square. For example,
    // largeLod 0 with aspect 5 gives ratio -2, so 64 x 256.
    side = 256 >> info->largeLod;
    if (info->aspectRatio < 0 || info->aspectRatio > 6) return false;
    ratio = 3 - info->aspectRatio;
  }
  // Only 8-bit palette textures are accepted.
  if (info->format != kFormatPalette8) return false;
  // Neither side drops below 1: side 1 with ratio 3 gives 1 x 1.
  out.width = ratio >= 0 ? side : std::max(side >> -ratio, 1);
  out.height = ratio >= 0 ? std::max(side >> ratio, 1) : side;
  return true;
}

uint32_t Device::textureBytes(const GrTexInfo* info) const {
  Dims d;
  if (!dims(info, d)) {
    reportNotSupported("texture description");
    return 0;
  }
  // One byte per texel: 256 x 128 needs 32768 bytes.
  return uint32_t(d.width) * uint32_t(d.height);
}

void Device::download(uint32_t address, const GrTexInfo* info) {
  Dims d;
  if (!dims(info, d) || !info->data) {
    reportNotSupported("texture download description");
    return;
  }
  const uint64_t bytes = uint64_t(d.width) * uint64_t(d.height);
  // The sum is taken in 64 bits, so an address near the top of uint32_t cannot wrap past the
  // check.
  if (uint64_t(address) + bytes > memory_.size()) {
    reportNotSupported("texture download outside texture memory");
    return;
  }
  std::memcpy(memory_.data() + address, info->data, size_t(bytes));
  ++memoryStamp_;
  // Every page the bytes touch gets this download's stamp: 256 bytes at address 4000 stamp pages 0
  // and 1.
  for (uint64_t p = address >> kPageBits; p <= (address + bytes - 1) >> kPageBits; ++p)
    pageStamps_[p] = memoryStamp_;
}

void Device::downloadPalette(const void* data) {
  if (!data) return;
  std::array<uint32_t, 256> next;
  std::memcpy(next.data(), data, sizeof next);
  // Forcing alpha to 0xFF makes every entry opaque, which `setAlphaCombine` and `prepare` rely on.
  for (uint32_t& c : next) c |= 0xFF000000u;
  // Reloading an identical palette keeps the stamp, so cached textures stay usable.
  if (next == palette_) return;
  palette_ = next;
  ++paletteStamp_;
}

void Device::source(uint32_t address, const GrTexInfo* info) {
  Dims d;
  // Cleared first, so any rejected source leaves drawing untextured.
  sourceValid_ = false;
  if (!dims(info, d)) {
    reportNotSupported("texture source description");
    return;
  }
  if (uint64_t(address) + uint64_t(d.width) * uint64_t(d.height) > memory_.size()) {
    reportNotSupported("texture source outside texture memory");
    return;
  }
  sourceValid_ = true;
  sourceAddress_ = address;
  source_ = d;
}

bool Device::vertex(const void* v, r3::Vertex& out) const {
  // Returning false drops the vertex; a layout without x and y drops them all.
  if (!v || layout.xy < 0) return false;
  const float x = removeSnap(readFloat(v, layout.xy));
  const float y = removeSnap(readFloat(v, layout.xy + 4));
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxCoordinate ||
      std::fabs(y) > kMaxCoordinate)
    return false;
  out.x = x;
  out.y = y;
  const float q = layout.q >= 0 ? readFloat(v, layout.q) : 1.0f;
  // q becomes the reciprocal w and a divisor below, so it must be finite and positive.
  if (!std::isfinite(q) || !(q > 0.0f)) return false;
  out.rhw = q;
  out.z = layout.z >= 0 ? std::clamp(readFloat(v, layout.z) / float(kDepthMax), 0.0f, 1.0f) : 0.0f;
  uint32_t r = 255, g = 255, b = 255, a = 255;
  if (layout.rgb >= 0) {
    r = channel(readFloat(v, layout.rgb));
    g = channel(readFloat(v, layout.rgb + 4));
    b = channel(readFloat(v, layout.rgb + 8));
  }
  if (layout.a >= 0) a = channel(readFloat(v, layout.a));
  // Missing colour parameters leave opaque white, packed as 0xAARRGGBB.
  out.diffuse = a << 24 | r << 16 | g << 8 | b;
  out.specular = 0xFF000000u;
  out.u = out.v = 0;
  if (layout.st0 >= 0 && sourceValid_) {
    // s and t count 256 along the longer side, times 1/w.
    const int longer = std::max(source_.width, source_.height);
    const float sSpan = 256.0f * float(source_.width) / float(longer);
    const float tSpan = 256.0f * float(source_.height) / float(longer);
    // For a 256 x 128 source, sSpan is 256 and tSpan is 128, so s = 128 and t = 64 at q = 1 give u
    // = v = 0.5.
    out.u = readFloat(v, layout.st0) / q / sSpan;
    out.v = readFloat(v, layout.st0 + 4) / q / tSpan;
    if (!std::isfinite(out.u) || !std::isfinite(out.v)) return false;
  }
  return true;
}

void Device::prepare() {
  // A fresh state each draw, so whatever is not set below keeps the defaults of r3::State.
  r3::State s;
  // A test that always passes without a write leaves the depth buffer
  // alone: not reading it draws the same pixels.
  const bool depthUsed = depthMode_ != 0 && (depthMask_ || depthFunc_ != r3::Compare::Always);
  s.depthTest = depthUsed;
  s.depthWrite = depthUsed && depthMask_;
  s.depthFunc = depthFunc_;
  s.depthSource = depthMode_ == 1 ? r3::DepthSource::Z : r3::DepthSource::W;
  s.perspective = true;
  // Texturing needs the textured colour combine, the texture unit on and a valid source.
  const bool textured = colorOther_ == 1 && texUnitOn_ && sourceValid_;
  if (textured) {
    Made* m = sourceTexture();
    // If no texture could be made, handle 0 goes to the rasterizer.
    s.texture = m ? m->handle : 0;
    // Palette entries are opaque, so texel alpha times iterated alpha is the
    // iterated alpha: one combine serves the textured and the iterated
    // alpha, and it is the one the rasterizer modulates fastest.
    s.textureBlend = r3::TextureBlend::ModulateAlpha;
    s.filter = bilinear_ ? r3::Filter::Bilinear : r3::Filter::Point;
    s.addressU = clampS_ ? r3::Address::Clamp : r3::Address::Wrap;
    s.addressV = clampT_ ? r3::Address::Clamp : r3::Address::Wrap;
    s.colorKey = chroma_;
    s.colorKeyMatch = r3::ColorKeyMatch::Rgb;
    s.colorKeyValue = chromaValue_;
  }
  s.blend = blend_;
  s.srcBlend = srcBlend_;
  s.dstBlend = dstBlend_;
  // Any nonzero fog mode turns on the lookup-table fog.
  if (fogMode_ != 0) {
    s.fog = r3::Fog::Table;
    s.fogTableMode = r3::FogTableMode::Lookup;
    s.fogLookup = fogTable_;
    s.fogColor = fogColor_;
  }
  raster_->setState(s);
}

Device::Made* Device::sourceTexture() {
  // The address, width and height are packed into one key; sides of at most 256 fit in 10 bits.
  // For example, 0x1000 with 64 x 32 gives 0x1000 << 20 | 64 << 10 | 32.
  const uint64_t address =
      uint64_t(sourceAddress_) << 20 | uint64_t(source_.width) << 10 | uint64_t(source_.height);
  Cached& c = cache_[address];
  const size_t bytes = size_t(source_.width) * size_t(source_.height);
  const uint8_t* at = memory_.data() + sourceAddress_;
  // Serials start at 1, so an empty entry, with `made` at 0, is never found.
  auto found = made_.find(c.made);
  bool stale = found == made_.end();
  for (uint64_t p = sourceAddress_ >> kPageBits;
       !stale && p <= (sourceAddress_ + bytes - 1) >> kPageBits; ++p)
    stale = pageStamps_[p] > c.memoryStamp;
  if (!stale) {
    Made& m = found->second;
    // Equal content counts as well as an equal stamp, so a palette reloaded with the same entries
    // needs no new texture.
    if (m.paletteStamp == paletteStamp_ || m.palette == palette_) {
      m.paletteStamp = paletteStamp_;
      m.lastUse = ++useClock_;
      return &m;
    }
  }
  // Memory unchanged since it was last looked at holds the bytes it held.
  const uint64_t bytesKey =
      stale ? contentKey(at, bytes, source_.width, source_.height) : found->second.bytesKey;
  if (stale) c.memoryStamp = ++memoryStamp_;  // later downloads get higher stamps
  // The palette is hashed again only after it has changed.
  if (paletteKeyStamp_ != paletteStamp_) {
    paletteKey_ = contentKey(reinterpret_cast<const uint8_t*>(palette_.data()),
                             sizeof palette_, 256, 1);
    paletteKeyStamp_ = paletteStamp_;
  }
  const uint64_t key = bytesKey ^ paletteKey_;
  for (auto [i, end] = madeByKey_.equal_range(key); i != end; ++i) {
    auto candidate = made_.find(i->second);
    if (candidate == made_.end()) continue;
    Made& m = candidate->second;
    // An equal key may still come from other bytes, so the size, the palette and every byte are
    // compared.
    if (m.width == source_.width && m.height == source_.height && m.palette == palette_ &&
        std::memcmp(m.bytes.data(), at, bytes) == 0) {
      c.made = candidate->first;
      m.paletteStamp = paletteStamp_;
      m.lastUse = ++useClock_;
      return &m;
    }
  }
  // Keeps what was made from up to the texture memory's size and 1 MB
  // more, and no more than 4096 textures, the longest unused going first.
  const uint64_t budget = memory_.size() + (uint64_t(1) << 20);
  constexpr size_t kMostMade = 4096;
  // Evicts the least recently used texture, found by a linear scan, until the new one fits. With
  // `made_` empty, the loop stops even if the new texture alone exceeds the budget. Holding 4096
  // textures frees one slot.
  while (!made_.empty() && (madeBytes_ + bytes > budget || made_.size() >= kMostMade)) {
    auto oldest = made_.begin();
    for (auto i = made_.begin(); i != made_.end(); ++i)
      if (i->second.lastUse < oldest->second.lastUse) oldest = i;
    // Several textures can share a key, so only this serial's entry is removed.
    for (auto [i, end] = madeByKey_.equal_range(oldest->second.key); i != end; ++i)
      if (i->second == oldest->first) {
        madeByKey_.erase(i);
        break;
      }
    if (oldest->second.handle) raster_->destroyTexture(oldest->second.handle);
    madeBytes_ -= oldest->second.bytes.size();
    made_.erase(oldest);
  }
  // Cleared first, so if making the texture fails, the entry points at nothing.
  c.made = 0;
  const r3::TextureHandle handle =
      raster_->createTexture(r3::TextureFormat::Palette8, source_.width, source_.height);
  if (!handle) return nullptr;
  raster_->setTexturePalette(handle, palette_);
  // The row pitch is the width, at one byte per texel.
  raster_->uploadTexture(handle, at, source_.width);
  const uint64_t serial = nextMade_++;
  Made& m = made_[serial];
  m.handle = handle;
  m.width = source_.width;
  m.height = source_.height;
  m.key = key;
  m.bytesKey = bytesKey;
  m.bytes.assign(at, at + bytes);
  m.palette = palette_;
  m.paletteStamp = paletteStamp_;
  m.lastUse = ++useClock_;
  madeByKey_.emplace(key, serial);
  madeBytes_ += bytes;
  c.made = serial;
  return &m;
}

// `open` must have succeeded for anything to be drawn.
void Device::drawPrimitive(r3::Primitive primitive, const void* const* vertices, uint32_t count) {
  if (!open_) return;
  prepare();
  // A bad vertex spoils its own triangle or line of a list, and the whole
  // of a fan, strip or polygon.
  const uint32_t group = primitive == r3::Primitive::TriangleList ? 3
                         : primitive == r3::Primitive::LineList   ? 2
                         : primitive == r3::Primitive::PointList  ? 1
                                                                  : count;
  // Good groups are packed together in `scratch_`. For example, in a list of 7 vertices, triangles
  // start at vertices 0 and 3 and the seventh vertex is ignored; if vertex 4 is bad, only the
  // first triangle is drawn.
  scratch_.resize(count);
  uint32_t kept = 0;
  // For fans, strips and polygons the group is the count, which must be above zero (`drawArray`
  // returns on zero).
  for (uint32_t first = 0; first + group <= count; first += group) {
    bool good = true;
    for (uint32_t i = 0; i < group && good; ++i)
      good = vertex(vertices[first + i], scratch_[kept + i]);
    if (good) kept += group;
  }
  if (kept) raster_->draw(primitive, std::span(scratch_.data(), kept));
}

void Device::drawTriangle(const void* a, const void* b, const void* c) {
  const void* list[3] = {a, b, c};
  drawPrimitive(r3::Primitive::TriangleList, list, 3);
}

void Device::drawLine(const void* a, const void* b) {
  const void* list[2] = {a, b};
  drawPrimitive(r3::Primitive::LineList, list, 2);
}

void Device::drawPoint(const void* a) {
  // The address of the single pointer serves as a one-element array.
  drawPrimitive(r3::Primitive::PointList, &a, 1);
}

}  // namespace platform::glide
