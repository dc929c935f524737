// The software 3D accelerator behind the Direct3D and Glide stand-ins:
// screen-space triangles, lines and points of transformed-and-lit vertices,
// drawn into a caller-owned colour buffer and optional depth buffer.
//
// Conventions:
// - Vertex positions are snapped to 1/16 pixel. A pixel is covered when its
//   sample point lies inside the triangle or on a top or left edge, so
//   triangles that share an edge never draw a pixel twice.
// - Sample points sit on integer coordinates by default (the Direct3D rule);
//   State::halfPixelCenters moves them to x + 0.5, y + 0.5.
// - Texture u, v are normalised (0..1 spans the texture once) and are
//   interpolated through 1/w when State::perspective is set, as are the
//   colours. Depth z is interpolated linearly in screen space; w = 1/rhw is
//   interpolated through 1/w.
// - Nothing is ever written outside the target or the clip rectangle;
//   primitives with non-finite or absurdly large coordinates are dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform::raster3d {

enum class Result {
  Ok,
  InvalidArgument,  // bad sizes, formats, pitches or index out of range
  InvalidHandle,    // texture handle that was never made or was destroyed
  NoTarget,         // drawing before a valid target was set
  OutOfMemory,
};

// The 32-byte transformed-and-lit vertex, laid out as the client builds it.
struct Vertex {
  float x, y;         // screen position in pixels
  float z;            // depth, 0..1
  float rhw;          // 1/w
  uint32_t diffuse;   // ARGB
  uint32_t specular;  // RGB added after texturing; alpha is the vertex fog factor (255 = no fog)
  float u, v;
};
static_assert(sizeof(Vertex) == 32);

enum class ColorFormat { Rgb565, Rgb555, Xrgb8888 };
enum class DepthFormat { None, U16, F32 };

struct Target {
  void* color = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t pitch = 0;  // bytes per row
  ColorFormat format = ColorFormat::Rgb565;
  void* depth = nullptr;
  std::ptrdiff_t depthPitch = 0;
  DepthFormat depthFormat = DepthFormat::None;
};

// Largest target side accepted; coordinates beyond the guard band are dropped.
inline constexpr int kMaxTargetSize = 4096;
inline constexpr float kGuardBand = 16384.0f;

struct Rect {
  int x0, y0, x1, y1;  // x1, y1 exclusive
  bool operator==(const Rect&) const = default;
};

enum class Compare { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

enum class BlendFactor {
  Zero,
  One,
  SrcColor,
  InvSrcColor,
  SrcAlpha,
  InvSrcAlpha,
  DestAlpha,  // the colour buffers keep no alpha: destination alpha is 1
  InvDestAlpha,
  DestColor,
  InvDestColor,
};

// How the texel combines with the interpolated diffuse colour.
enum class TextureBlend {
  Decal,          // colour and alpha from the texture
  Modulate,       // colour texel x diffuse; alpha from the texture when it has alpha, else diffuse
  DecalAlpha,     // colour mixed from diffuse to texel by texel alpha; alpha diffuse
  ModulateAlpha,  // colour and alpha texel x diffuse
  Add,            // colour texel + diffuse (saturated); alpha diffuse
};

enum class Filter { Point, Bilinear };
enum class Address { Wrap, Clamp };
enum class Shade { Flat, Gouraud };
// Which winding is culled; on screen (y down) clockwise vertices are front
// facing for the client.
enum class Cull { None, Clockwise, CounterClockwise };
// What the depth buffer holds: screen z, or w (= 1/rhw) for a w-buffer.
enum class DepthSource { Z, W };
enum class Fog { None, Vertex, Table };
// Lookup: the factor comes from State::fogLookup, a table of fog amounts
// (0 = none, 255 = all fog colour) at the w values of fogLookupW,
// interpolated between entries.
enum class FogTableMode { Linear, Exp, Exp2, Lookup };
inline constexpr int kFogLookupEntries = 64;
// The w of lookup entry i: four steps per octave from w = 1.
float fogLookupW(int index);
// Colour key: compare the raw texel (palette index or packed value) or its
// RGB after expansion to 8 bits per channel.
enum class ColorKeyMatch { Texel, Rgb };

using TextureHandle = uint32_t;  // 0 = no texture

struct State {
  // Depth.
  bool depthTest = false;
  bool depthWrite = false;
  Compare depthFunc = Compare::LessEqual;
  DepthSource depthSource = DepthSource::Z;

  // Colour.
  Shade shade = Shade::Gouraud;
  bool specular = false;
  bool perspective = true;

  // Texture.
  TextureHandle texture = 0;
  TextureBlend textureBlend = TextureBlend::Modulate;
  Filter filter = Filter::Point;
  Address addressU = Address::Wrap;
  Address addressV = Address::Wrap;
  bool colorKey = false;
  ColorKeyMatch colorKeyMatch = ColorKeyMatch::Texel;
  uint32_t colorKeyValue = 0;

  // Alpha.
  bool alphaTest = false;
  Compare alphaFunc = Compare::Always;
  uint8_t alphaRef = 0;
  bool blend = false;
  BlendFactor srcBlend = BlendFactor::One;
  BlendFactor dstBlend = BlendFactor::Zero;

  // Fog: vertex fog takes the factor from the specular alpha; table fog
  // computes it per pixel from w. A factor of 1 leaves the colour alone.
  Fog fog = Fog::None;
  FogTableMode fogTableMode = FogTableMode::Linear;
  float fogStart = 0.0f;
  float fogEnd = 1.0f;
  float fogDensity = 1.0f;
  uint32_t fogColor = 0;  // 0x00RRGGBB
  std::array<uint8_t, kFogLookupEntries> fogLookup{};

  Cull cull = Cull::None;
  bool halfPixelCenters = false;
  Rect clip = {0, 0, kMaxTargetSize, kMaxTargetSize};  // intersected with the target

  bool operator==(const State&) const = default;
};

enum class TextureFormat { Rgb565, Argb1555, Argb4444, Argb8888, Palette8 };

enum class Primitive { TriangleList, TriangleStrip, TriangleFan, LineList, LineStrip, PointList };

// Largest texture side accepted (any size from 1, powers of two are fastest).
inline constexpr int kMaxTextureSize = 2048;

struct DrawStats {
  uint64_t triangles = 0;  // triangles that reached the rasterizer (after culling)
  uint64_t pixels = 0;     // pixels that passed every test and were written
};

// Most threads one rasterizer draws with.
inline constexpr int kMaxRasterThreads = 64;

// With more than one thread, draws and clears are queued and drawn when the
// result is needed (finish(), stats(), a new target, a full queue): each
// triangle set up once, then bands of rows (two per thread, at least 16 rows
// each) taken one at a time, each drawn whole by one thread in queue order;
// every pixel comes out as with one.
class Rasterizer {
 public:
  // threads: 0 takes VORANTIS_RASTER_THREADS, else every core; 1 draws
  // each primitive at once on the calling thread.
  explicit Rasterizer(int threads = 0);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // The buffers stay owned by the caller and must outlive their use here.
  Result setTarget(const Target& target);
  void clearTarget();

  void setState(const State& state);
  const State& state() const { return state_; }

  // Clears to the colour (0xAARRGGBB, converted to the target format) or to
  // the depth value (z 0..1 or w, by the state's depth source) inside the
  // rectangle clipped to the target.
  Result clearColor(const Rect& rect, uint32_t argb);
  Result clearDepth(const Rect& rect, float value);

  // Textures: created empty (black), filled by uploadTexture. Palette8
  // textures take 256 0xAARRGGBB entries.
  TextureHandle createTexture(TextureFormat format, int width, int height);
  Result uploadTexture(TextureHandle texture, const void* pixels, std::ptrdiff_t pitch);
  Result setTexturePalette(TextureHandle texture, std::span<const uint32_t> palette);
  Result destroyTexture(TextureHandle texture);
  bool isTexture(TextureHandle texture) const;

  Result draw(Primitive primitive, std::span<const Vertex> vertices);
  Result drawIndexed(Primitive primitive, std::span<const Vertex> vertices,
                     std::span<const uint16_t> indices);

  // Waits until everything drawn so far is in the target. The target's
  // colour and depth memory may be read or written by others only after it.
  void finish();
  int threads() const;

  const DrawStats& stats();  // finishes first
  void resetStats();

  struct Impl;

 private:
  State state_;
  DrawStats stats_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::raster3d
