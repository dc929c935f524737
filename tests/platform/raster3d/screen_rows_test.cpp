// Flat 2-D quads (the HUD's panels) have a loop of their own: every case
// must come out byte for byte as the general loops draw it, and the aligned
// ones must really take the short loop.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/screen_rows.h"

namespace {

using namespace platform::raster3d;

// A quad in screen pixels with its texture corners (normalised u, v).
struct Quad {
  // Corners come in either order: the "mirrored" case gives x1 < x0 and y1 < y0, and u and v run
  // past 0..1 where the texture is meant to repeat.
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

// Blend, texture-combine, colour-key and alpha-test settings plus the diffuse colour of the
// corners; drawCase copies each field into the State. The diffuse alphas differ from look to look,
// so modulation and blending see more than full alpha.
struct Look {
  BlendFactor src, dst;
  bool blend;
  TextureBlend combine;
  bool key;
  ColorKeyMatch keyMatch;
  bool alphaTest;
  uint32_t diffuse;
};

// expectShort says whether detail::screenSpansDrawn() must move when the short loop is enabled;
// every case here sets perspective, with 1/w of 1 on every corner.
struct Case {
  const char* name;
  int texW, texH;
  TextureFormat texFormat;
  Quad quad;
  Rect clip;
  bool halfPixel;
  bool clampU, clampV;
  bool perspective;
  bool expectShort;  // the aligned ones must take the short loop
};

// Clips to the largest target, so only the frame's own edges cut the quad.
constexpr Rect kAll = {0, 0, kMaxTargetSize, kMaxTargetSize};

// Placements of a 16x8 (or odd-sized) texture on a 48x40 frame.
const Case kCases[] = {
    {"aligned", 16, 8, TextureFormat::Rgb565, {5, 3, 21, 11, 0, 0, 1, 1}, kAll, false, false, false,
     true, true},
    {"odd size, clamped", 13, 7, TextureFormat::Argb1555, {2, 9, 15, 16, 0, 0, 1, 1}, kAll, false,
     true, true, true, true},
    {"uneven scale", 16, 8, TextureFormat::Argb1555, {2, 2, 17, 10, 0, 0, 1, 1}, kAll, false,
     false, false, true, false},
    {"partly left and above", 16, 8, TextureFormat::Argb4444, {-7, -5, 9, 3, 0, 0, 1, 1}, kAll,
     false, false, false, true, true},
    {"partly right and below", 16, 8, TextureFormat::Argb8888, {40, 36, 56, 44, 0, 0, 1, 1}, kAll,
     false, false, false, true, true},
    {"clip rectangle", 16, 8, TextureFormat::Palette8, {4, 4, 36, 20, 0, 0, 2, 2}, {7, 6, 30, 17},
     false, false, false, true, true},
    {"wrapped twice", 16, 8, TextureFormat::Palette8, {1, 1, 33, 17, -0.5f, 0.25f, 1.5f, 2.25f},
     kAll, false, false, false, true, true},
    {"half size", 16, 8, TextureFormat::Rgb565, {3, 3, 11, 7, 0, 0, 1, 1}, kAll, false, false,
     false, true, true},
    {"double size", 16, 8, TextureFormat::Argb1555, {0, 0, 32, 16, 0, 0, 1, 1}, kAll, false, false,
     false, false, true},
    {"half-pixel centres", 16, 8, TextureFormat::Argb8888, {6, 6, 22, 14, 0, 0, 1, 1}, kAll, true,
     false, false, true, true},
    {"sub-pixel offset", 16, 8, TextureFormat::Rgb565, {6.3f, 6.6f, 22.3f, 14.6f, 0, 0, 1, 1},
     kAll, false, false, false, true, true},
    {"mirrored", 16, 8, TextureFormat::Argb4444, {20, 20, 4, 12, 0, 0, 1, 1}, kAll, false, false,
     false, true, true},
    {"one pixel", 16, 8, TextureFormat::Rgb565, {47, 39, 48, 40, 0.5f, 0.5f, 0.5625f, 0.625f},
     kAll, false, false, false, true, true},
    {"far outside", 16, 8, TextureFormat::Rgb565, {-4000, -3000, -3984, -2992, 0, 0, 1, 1}, kAll,
     false, false, false, true, false},
};

// Looks 4 and 5 switch the alpha test on, which drawCase runs as Greater than 0x50.
const Look kLooks[] = {
    {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, true, TextureBlend::Modulate, true,
     ColorKeyMatch::Texel, false, 0x7FFFFFFFu},
    {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, true, TextureBlend::ModulateAlpha, false,
     ColorKeyMatch::Texel, false, 0xF0C08040u},
    {BlendFactor::One, BlendFactor::Zero, false, TextureBlend::Decal, true, ColorKeyMatch::Rgb,
     false, 0xFFFFFFFFu},
    {BlendFactor::Zero, BlendFactor::SrcAlpha, true, TextureBlend::ModulateAlpha, true,
     ColorKeyMatch::Texel, false, 0x80FFFFFFu},
    {BlendFactor::InvSrcAlpha, BlendFactor::SrcAlpha, true, TextureBlend::Add, false,
     ColorKeyMatch::Texel, true, 0x60404040u},
    {BlendFactor::DestColor, BlendFactor::InvSrcColor, true, TextureBlend::DecalAlpha, true,
     ColorKeyMatch::Rgb, true, 0xA0FF2010u},
    {BlendFactor::One, BlendFactor::One, true, TextureBlend::Modulate, false, ColorKeyMatch::Texel,
     false, 0xFF808080u},
    {BlendFactor::InvDestColor, BlendFactor::Zero, true, TextureBlend::Decal, false,
     ColorKeyMatch::Texel, false, 0xFFFFFFFFu},
};

// Small enough that every case, format and look can be drawn twice quickly.
constexpr int kRowsW = 48, kRowsH = 40;

// Xrgb8888 takes 4 bytes a pixel, Rgb565 and Rgb555 take 2.
int bytesPer(ColorFormat f) {
  return f == ColorFormat::Xrgb8888 ? 4 : 2;
}

// Draws the case into a frame that starts with the same noise each time
// and returns the frame bytes (with the padding after each row) and the
// pixels written.
struct Drawn {
  // The whole frame, padding included, so a write past a row's last pixel shows as a difference.
  std::vector<uint8_t> bytes;
  // The rasterizer's own count of pixels written, taken from stats() after the draws.
  uint64_t pixels = 0;
};

// shortLoop sets a switch that applies beyond this Rasterizer. It is turned back on before
// returning, so later draws see it enabled.
Drawn drawCase(const Case& c, const Look& look, ColorFormat format, Shade shade, bool shortLoop,
               int threads, int copies) {
  detail::setScreenRowsEnabled(shortLoop);
  // Six spare bytes after each row, e.g. 48 * 2 + 6 = 102 for Rgb565; the noise there has to come
  // out unchanged from both runs.
  const int pitch = kRowsW * bytesPer(format) + 6;
  std::vector<uint8_t> frame(std::size_t(pitch) * kRowsH);
  // A fixed seed, so the fast and the general run start from the same frame bytes.
  std::mt19937 noise(7);
  for (uint8_t& b : frame) b = uint8_t(noise());
  Rasterizer r(threads);
  Target t;
  t.color = frame.data();
  t.width = kRowsW;
  t.height = kRowsH;
  t.pitch = pitch;
  t.format = format;
  EXPECT_EQ(r.setTarget(t), Result::Ok);

  const TextureHandle tex = r.createTexture(c.texFormat, c.texW, c.texH);
  // Palette8 takes 1 byte a texel, Argb8888 4, the others 2. Rows are packed tightly, e.g. 13 * 2
  // = 26 bytes for the 13x7 Argb1555 case.
  const int bpt = c.texFormat == TextureFormat::Palette8   ? 1
                  : c.texFormat == TextureFormat::Argb8888 ? 4
                                                           : 2;
  std::vector<uint8_t> texels(std::size_t(c.texW) * c.texH * bpt);
  std::mt19937 rng(11);
  // About one byte in five is forced to zero, next to colorKeyValue 0 below and palette entry 0
  // set to 0. The texture rng is seeded apart from the frame noise.
  for (uint8_t& b : texels) b = uint8_t(rng() % 5 == 0 ? 0 : rng());
  EXPECT_EQ(r.uploadTexture(tex, texels.data(), c.texW * bpt), Result::Ok);
  if (c.texFormat == TextureFormat::Palette8) {
    std::vector<uint32_t> palette(256);
    for (uint32_t& p : palette) p = rng();
    palette[0] = 0;
    r.setTexturePalette(tex, palette);
  }

  State s;
  s.shade = shade;
  s.perspective = c.perspective;
  s.texture = tex;
  s.textureBlend = look.combine;
  s.addressU = c.clampU ? Address::Clamp : Address::Wrap;
  s.addressV = c.clampV ? Address::Clamp : Address::Wrap;
  s.colorKey = look.key;
  s.colorKeyMatch = look.keyMatch;
  s.colorKeyValue = 0;
  s.alphaTest = look.alphaTest;
  s.alphaFunc = Compare::Greater;
  s.alphaRef = 0x50;
  s.blend = look.blend;
  s.srcBlend = look.src;
  s.dstBlend = look.dst;
  s.halfPixelCenters = c.halfPixel;
  s.clip = c.clip;
  r.setState(s);

  const Quad& q = c.quad;
  // The second and fourth corners differ a little in flat shading, which
  // takes its colour from them.
  const uint32_t other = shade == Shade::Flat ? look.diffuse ^ 0x00102030u : look.diffuse;
  // The corners go round the quad, so the fan makes triangles (0,1,2) and (0,2,3). Depth and 1/w
  // are 1 on every corner and the specular is 0xFF000000.
  const Vertex v[4] = {{q.x0, q.y0, 1, 1, look.diffuse, 0xFF000000u, q.u0, q.v0},
                       {q.x1, q.y0, 1, 1, other, 0xFF000000u, q.u1, q.v0},
                       {q.x1, q.y1, 1, 1, look.diffuse, 0xFF000000u, q.u1, q.v1},
                       {q.x0, q.y1, 1, 1, other, 0xFF000000u, q.u0, q.v1}};
  // With copies above one the same quad is drawn again over itself, and with blending each copy
  // mixes into the one before.
  for (int i = 0; i < copies; ++i) EXPECT_EQ(r.draw(Primitive::TriangleFan, v), Result::Ok);
  Drawn d;
  d.pixels = r.stats().pixels;
  d.bytes = frame;
  detail::setScreenRowsEnabled(true);
  return d;
}

// 14 cases times 8 looks times 3 formats times 2 shades gives 672 pairs of runs. Each pair must
// write the same pixel count and the same bytes, padding included.
TEST(ScreenRows, EveryCaseMatchesTheGeneralLoops) {
  for (const Case& c : kCases) {
    for (const Look& look : kLooks) {
      for (ColorFormat format :
           {ColorFormat::Rgb565, ColorFormat::Rgb555, ColorFormat::Xrgb8888}) {
        for (Shade shade : {Shade::Gouraud, Shade::Flat}) {
          SCOPED_TRACE(testing::Message() << c.name << ", look " << (&look - kLooks) << ", format "
                                          << int(format) << ", shade " << int(shade));
          const uint64_t before = detail::screenSpansDrawn();
          const Drawn fast = drawCase(c, look, format, shade, true, 1, 1);
          // The span counter is cumulative, so only a change during the fast run shows that the
          // short loop was taken.
          const bool tookShort = detail::screenSpansDrawn() != before;
          const Drawn general = drawCase(c, look, format, shade, false, 1, 1);
          EXPECT_EQ(fast.pixels, general.pixels);
          EXPECT_TRUE(fast.bytes == general.bytes);
          EXPECT_EQ(tookShort, c.expectShort);
        }
      }
    }
  }
}

// Enough quads in one scene for several threads to draw it in bands.
TEST(ScreenRows, BandsOfSeveralThreadsMatchOneThread) {
  // Only looks 0 and 5 are used. Twenty copies go through three threads with the short loop on,
  // and are checked against one thread with it off.
  for (const Case& c : kCases) {
    for (const Look& look : {kLooks[0], kLooks[5]}) {
      SCOPED_TRACE(c.name);
      const Drawn banded = drawCase(c, look, ColorFormat::Rgb565, Shade::Gouraud, true, 3, 20);
      const Drawn general = drawCase(c, look, ColorFormat::Rgb565, Shade::Gouraud, false, 1, 20);
      EXPECT_EQ(banded.pixels, general.pixels);
      EXPECT_TRUE(banded.bytes == general.bytes);
    }
  }
}

// A colour that varies over the quad, or 1/w other than 1, needs the
// general loops.
TEST(ScreenRows, VaryingColourOrDepthScaleTakesTheGeneralLoops) {
  // The aligned case takes the short loop in the first test, so here only the changed corner
  // colour or 1/w can keep it out.
  const Case& c = kCases[0];
  // Variant 0 changes only the first corner's colour. Variant 1 puts 1/w at 0.5 on every corner
  // with all colours equal.
  for (int variant = 0; variant < 2; ++variant) {
    Drawn out[2];
    uint64_t spans[2];
    for (int shortLoop = 0; shortLoop < 2; ++shortLoop) {
      detail::setScreenRowsEnabled(shortLoop != 0);
      // A frame without padding, filled with 0x1234. The colour format is left as Target gives it.
      std::vector<uint16_t> frame(std::size_t(kRowsW) * kRowsH, 0x1234);
      Rasterizer r(1);
      Target t;
      t.color = frame.data();
      t.width = kRowsW;
      t.height = kRowsH;
      t.pitch = kRowsW * 2;
      r.setTarget(t);
      const TextureHandle tex = r.createTexture(TextureFormat::Rgb565, c.texW, c.texH);
      std::vector<uint16_t> texels(std::size_t(c.texW) * c.texH, 0xFFFF);
      r.uploadTexture(tex, texels.data(), c.texW * 2);
      // Only the texture is set on a default State. The texels are all 0xFFFF.
      State s;
      s.texture = tex;
      r.setState(s);
      const Quad& q = c.quad;
      const uint32_t second = variant == 0 ? 0xFF102030u : 0xFFFFFFFFu;
      const float rhw = variant == 0 ? 1.0f : 0.5f;
      // The first corner is in both triangles of the fan.
      const Vertex v[4] = {{q.x0, q.y0, 1, rhw, second, 0, q.u0, q.v0},
                           {q.x1, q.y0, 1, rhw, 0xFFFFFFFFu, 0, q.u1, q.v0},
                           {q.x1, q.y1, 1, rhw, 0xFFFFFFFFu, 0, q.u1, q.v1},
                           {q.x0, q.y1, 1, rhw, 0xFFFFFFFFu, 0, q.u0, q.v1}};
      const uint64_t before = detail::screenSpansDrawn();
      r.draw(Primitive::TriangleFan, v);
      out[shortLoop].pixels = r.stats().pixels;
      // The spans counted for this run alone. Index 1 is the run with the short loop enabled,
      // which must count none.
      spans[shortLoop] = detail::screenSpansDrawn() - before;
      out[shortLoop].bytes.assign(reinterpret_cast<const uint8_t*>(frame.data()),
                                  reinterpret_cast<const uint8_t*>(frame.data() + frame.size()));
    }
    detail::setScreenRowsEnabled(true);
    EXPECT_EQ(spans[1], 0u) << variant;
    EXPECT_EQ(out[0].pixels, out[1].pixels);
    EXPECT_TRUE(out[0].bytes == out[1].bytes) << variant;
  }
}

}  // namespace
