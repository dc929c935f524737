// Fill rule, winding, depth conventions, the pixel pipeline at known pixels,
// texture formats, and the guarantees against bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/raster3d/raster3d.h"

namespace {

using namespace platform::raster3d;

// A 32-bit frame with an optional float or 16-bit depth buffer, placed inside
// a larger allocation whose border must never change.
struct Frame {
  // Width in pixels of the canary margin on each side of the target.
  static constexpr int kBorder = 8;
  // The margin is filled with this value; any other value there means a write landed outside the
  // target.
  static constexpr uint32_t kCanary = 0xDEADBEEFu;
  // stride is the row length of mem in pixels: the width plus a margin on each side.
  int w, h, stride;
  std::vector<uint32_t> mem;
  std::vector<float> depth;
  std::vector<uint16_t> depth16;
  // Each Frame owns its own rasterizer, bound to this frame's buffers by the constructor.
  Rasterizer r{1};

  // Fills all of mem with the canary, then paints the inner w x h area opaque black. The target
  // starts at the inner origin with the padded row as its pitch, so a write past a row end lands
  // in the margin. Depth buffers, when asked for, are unpadded and start at 0.
  Frame(int width, int height, DepthFormat df = DepthFormat::None)
      : w(width), h(height), stride(width + 2 * kBorder) {
    mem.assign(std::size_t(stride) * (height + 2 * kBorder), kCanary);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = 0xFF000000u;
    Target t;
    t.color = &at(0, 0);
    t.width = w;
    t.height = h;
    t.pitch = stride * 4;
    t.format = ColorFormat::Xrgb8888;
    t.depthFormat = df;
    if (df == DepthFormat::F32) {
      depth.assign(std::size_t(w) * h, 0.0f);
      t.depth = depth.data();
      t.depthPitch = w * 4;
    } else if (df == DepthFormat::U16) {
      depth16.assign(std::size_t(w) * h, 0);
      t.depth = depth16.data();
      t.depthPitch = w * 2;
    }
    EXPECT_EQ(r.setTarget(t), Result::Ok);
  }
  // Coordinates are relative to the inner area; values down to -kBorder reach the margin, which
  // bordersIntact relies on.
  uint32_t& at(int x, int y) { return mem[std::size_t(y + kBorder) * stride + x + kBorder]; }
  // Alpha is masked off, so tests compare colour only.
  uint32_t rgb(int x, int y) { return at(x, y) & 0xFFFFFFu; }
  // Walks the whole padded area but checks only pixels outside the target: a ring 8 pixels wide on
  // every side.
  bool bordersIntact() {
    for (int y = -kBorder; y < h + kBorder; ++y)
      for (int x = -kBorder; x < w + kBorder; ++x) {
        bool inside = x >= 0 && y >= 0 && x < w && y < h;
        if (!inside && at(x, y) != kCanary) return false;
      }
    return true;
  }
};

// Fields in order are x, y, z, rhw, diffuse, specular, u, v. The specular is opaque black, which
// adds nothing and, under vertex fog, means no fog.
Vertex vtx(float x, float y, uint32_t diffuse = 0xFFFFFFFFu, float z = 0.5f, float rhw = 1.0f,
           float u = 0, float v = 0) {
  return Vertex{x, y, z, rhw, diffuse, 0xFF000000u, u, v};
}

// Additive state that adds 1 to each channel per covered pixel.
State countingState() {
  // With the vertex colour 0x010101 over the black frame, a pixel's value equals how many times it
  // was covered; 0x020202 marks a double hit.
  State s;
  s.shade = Shade::Flat;
  s.blend = true;
  s.srcBlend = BlendFactor::One;
  s.dstBlend = BlendFactor::One;
  return s;
}

// The two triangles share the diagonal from (2,3) to (12,13). Each pixel on it must go to exactly
// one of them, or it would read 0x020202.
TEST(FillRule, SquareOfTwoTrianglesIsCoveredOnce) {
  for (bool half : {false, true}) {
    Frame f(20, 20);
    State s = countingState();
    s.halfPixelCenters = half;
    f.r.setState(s);
    uint32_t c = 0xFF010101u;
    Vertex quad[6] = {vtx(2, 3, c), vtx(12, 3, c),  vtx(12, 13, c),
                      vtx(2, 3, c), vtx(12, 13, c), vtx(2, 13, c)};
    ASSERT_EQ(f.r.draw(Primitive::TriangleList, quad), Result::Ok);
    // Integer sample points 2..11 or centres 2.5..11.5: ten pixels either way.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        bool in = x >= 2 && x < 12 && y >= 3 && y < 13;
        EXPECT_EQ(f.rgb(x, y), in ? 0x010101u : 0u) << x << "," << y << " half " << half;
      }
  }
}

// Many shared edges at arbitrary sub-pixel positions; any gap or overlap shows as 0 or 0x020202
// inside the rectangle.
TEST(FillRule, JitteredMeshCoversItsRectangleExactlyOnce) {
  std::mt19937 rng(7);
  constexpr int kN = 7;
  Frame f(64, 64);
  f.r.setState(countingState());
  // Grid points inside jittered by sub-pixel amounts; the border stays straight.
  float px[kN][kN], py[kN][kN];
  std::uniform_real_distribution<float> jitter(-3.3f, 3.3f);
  for (int j = 0; j < kN; ++j)
    for (int i = 0; i < kN; ++i) {
      // Columns lie 9 apart and rows 8.5 apart. Interior points move at most 3.3, so two
      // neighbours close in by at most 6.6 and cells never fold over.
      px[j][i] = 4.0f + i * 9.0f + ((i > 0 && i < kN - 1) ? jitter(rng) : 0.0f);
      py[j][i] = 5.0f + j * 8.5f + ((j > 0 && j < kN - 1) ? jitter(rng) : 0.0f);
    }
  std::vector<Vertex> tris;
  uint32_t c = 0xFF010101u;
  for (int j = 0; j + 1 < kN; ++j)
    for (int i = 0; i + 1 < kN; ++i) {
      Vertex a = vtx(px[j][i], py[j][i], c), b = vtx(px[j][i + 1], py[j][i + 1], c);
      Vertex d = vtx(px[j + 1][i], py[j + 1][i], c), e = vtx(px[j + 1][i + 1], py[j + 1][i + 1], c);
      // Mixed windings and diagonals.
      if ((i + j) & 1) {
        tris.insert(tris.end(), {a, b, e, a, d, e});
      } else {
        tris.insert(tris.end(), {b, a, d, b, d, e});
      }
    }
  ASSERT_EQ(f.r.draw(Primitive::TriangleList, tris), Result::Ok);
  // The outer edges stay on the grid: x from 4 to 58 and y from 5 to 56, with pixel x inside when
  // 4 <= x < 58.
  float x0 = 4.0f, x1 = 4.0f + 6 * 9.0f, y0 = 5.0f, y1 = 5.0f + 6 * 8.5f;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      // ASSERT stops at the first wrong pixel instead of reporting thousands.
      ASSERT_EQ(f.rgb(x, y), in ? 0x010101u : 0u) << x << "," << y;
    }
}

// Four triangles of one hexagon drawn as a fan, a list and a strip; equal buffers show that vertex
// order and primitive type do not change coverage.
TEST(FillRule, FanStripAndListDrawTheSamePixels) {
  uint32_t c = 0xFF010101u;
  Vertex ring[6] = {vtx(20.3f, 20.1f, c), vtx(35.7f, 12.2f, c), vtx(38.1f, 28.9f, c),
                    vtx(22.4f, 37.3f, c), vtx(8.8f, 30.6f, c),  vtx(6.1f, 14.4f, c)};
  Frame fan(48, 48), list(48, 48), strip(48, 48);
  for (Frame* f : {&fan, &list, &strip}) f->r.setState(countingState());
  ASSERT_EQ(fan.r.draw(Primitive::TriangleFan, ring), Result::Ok);
  std::vector<Vertex> tl;
  for (int i = 1; i + 1 < 6; ++i) tl.insert(tl.end(), {ring[0], ring[i], ring[i + 1]});
  ASSERT_EQ(list.r.draw(Primitive::TriangleList, tl), Result::Ok);
  // The same polygon as a strip: 1, 2, 0, 3, 5, 4.
  Vertex st[6] = {ring[1], ring[2], ring[0], ring[3], ring[5], ring[4]};
  // In ring indices the strip makes (1,2,0), (2,0,3), (0,3,5) and (3,5,4). The last two split quad
  // 0-3-4-5 along 3-5, where the fan uses 0-4, so equal buffers also show that coverage does not
  // depend on the diagonal.
  ASSERT_EQ(strip.r.draw(Primitive::TriangleStrip, st), Result::Ok);
  EXPECT_EQ(fan.mem, list.mem);
  EXPECT_EQ(fan.mem, strip.mem);
  // Every pixel is either margin canary or covered at most once.
  for (uint32_t p : fan.mem) EXPECT_TRUE(p == Frame::kCanary || (p & 0xFFFFFF) <= 0x010101u);
}

TEST(Winding, ReversedTrianglesDrawTheSamePixelsAndCullingPicksOne) {
  Vertex cw[3] = {vtx(3.2f, 2.7f), vtx(27.9f, 9.1f), vtx(11.5f, 25.3f)};
  Vertex ccw[3] = {cw[0], cw[2], cw[1]};
  Frame a(32, 32), b(32, 32);
  a.r.setState(State{});
  b.r.setState(State{});
  ASSERT_EQ(a.r.draw(Primitive::TriangleList, cw), Result::Ok);
  ASSERT_EQ(b.r.draw(Primitive::TriangleList, ccw), Result::Ok);
  EXPECT_EQ(a.mem, b.mem);
  // The triangle covers well over 100 pixels, so the equalities here are meaningful.
  EXPECT_GT(a.r.stats().pixels, 100u);

  State cullCw;
  cullCw.cull = Cull::Clockwise;
  Frame c(32, 32);
  c.r.setState(cullCw);
  c.r.draw(Primitive::TriangleList, cw);
  EXPECT_EQ(c.r.stats().pixels, 0u);
  c.r.draw(Primitive::TriangleList, ccw);
  // With clockwise culling the cw list drew nothing, so the reversed list alone must produce the
  // unculled count.
  EXPECT_EQ(c.r.stats().pixels, a.r.stats().pixels);
}

// With depth cleared to 0 and GreaterEqual, the larger z wins: 0.8 must beat 0.3 in either drawing
// order.
TEST(Depth, Direct3DConventionGreaterEqualAgainstZeroClearedBuffer) {
  for (DepthFormat df : {DepthFormat::U16, DepthFormat::F32}) {
    for (bool nearFirst : {false, true}) {
      Frame f(16, 16, df);
      State s;
      s.depthTest = s.depthWrite = true;
      s.depthFunc = Compare::GreaterEqual;
      s.shade = Shade::Flat;
      f.r.setState(s);
      ASSERT_EQ(f.r.clearDepth({0, 0, 16, 16}, 0.0f), Result::Ok);
      Vertex nearTri[3] = {vtx(0, 0, 0xFF00FF00u, 0.8f), vtx(16, 0, 0xFF00FF00u, 0.8f),
                           vtx(0, 16, 0xFF00FF00u, 0.8f)};
      Vertex farTri[3] = {vtx(0, 0, 0xFFFF0000u, 0.3f), vtx(16, 0, 0xFFFF0000u, 0.3f),
                          vtx(0, 16, 0xFFFF0000u, 0.3f)};
      f.r.draw(Primitive::TriangleList, nearFirst ? nearTri : farTri);
      f.r.draw(Primitive::TriangleList, nearFirst ? farTri : nearTri);
      EXPECT_EQ(f.rgb(2, 2), 0x00FF00u);
      if (df == DepthFormat::U16) {
        EXPECT_EQ(f.depth16[2 * 16 + 2], 52428);  // round(0.8 * 65535)
      }
    }
  }
}

// The near triangle has rhw 1, so w 1; the far one has rhw 0.1, so w 10. With the buffer cleared
// to 65535 the first draw passes, and LessEqual keeps w 1.
TEST(Depth, WBufferLessEqualKeepsTheNearerW) {
  for (DepthFormat df : {DepthFormat::F32, DepthFormat::U16}) {
    Frame f(16, 16, df);
    State s;
    s.depthTest = s.depthWrite = true;
    s.depthFunc = Compare::LessEqual;
    s.depthSource = DepthSource::W;
    s.shade = Shade::Flat;
    f.r.setState(s);
    ASSERT_EQ(f.r.clearDepth({0, 0, 16, 16}, 65535.0f), Result::Ok);
    // The z values contradict the w order; only w may count.
    Vertex nearTri[3] = {vtx(0, 0, 0xFF00FF00u, 0.1f, 1.0f), vtx(16, 0, 0xFF00FF00u, 0.1f, 1.0f),
                         vtx(0, 16, 0xFF00FF00u, 0.1f, 1.0f)};
    Vertex farTri[3] = {vtx(0, 0, 0xFFFF0000u, 0.9f, 0.1f), vtx(16, 0, 0xFFFF0000u, 0.9f, 0.1f),
                        vtx(0, 16, 0xFFFF0000u, 0.9f, 0.1f)};
    f.r.draw(Primitive::TriangleList, nearTri);
    f.r.draw(Primitive::TriangleList, farTri);
    EXPECT_EQ(f.rgb(3, 3), 0x00FF00u);
    if (df == DepthFormat::F32) {
      // The float buffer stores w itself, here 1.
      EXPECT_FLOAT_EQ(f.depth[3 * 16 + 3], 1.0f);
    }
  }
}

// The test at 0.5 against 0.25 passes and colours the pixel, but with depthWrite off the stored
// 0.25 stays.
TEST(Depth, WriteDisabledLeavesTheBuffer) {
  Frame f(8, 8, DepthFormat::F32);
  State s;
  s.depthTest = true;
  s.depthWrite = false;
  s.depthFunc = Compare::GreaterEqual;
  f.r.setState(s);
  f.r.clearDepth({0, 0, 8, 8}, 0.25f);
  Vertex t[3] = {vtx(0, 0, ~0u, 0.5f), vtx(8, 0, ~0u, 0.5f), vtx(0, 8, ~0u, 0.5f)};
  f.r.draw(Primitive::TriangleList, t);
  EXPECT_EQ(f.rgb(1, 1), 0xFFFFFFu);
  EXPECT_EQ(f.depth[8 + 1], 0.25f);
}

// One pixel drawn over a known destination with the given state; returns it.
uint32_t shadeOne(const State& s, uint32_t dest, Vertex v, DepthFormat df = DepthFormat::None) {
  Frame f(4, 4, df);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) f.at(x, y) = dest;
  f.r.setState(s);
  // The triangle (0,0), (4,0), (0,4) covers pixel (1,1) once. All three vertices share every other
  // attribute, so interpolation cannot change the result.
  Vertex a = v, b = v, c = v;
  a.x = 0, a.y = 0, b.x = 4, b.y = 0, c.x = 0, c.y = 4;
  f.r.draw(Primitive::TriangleList, std::span<const Vertex>(std::vector<Vertex>{a, b, c}));
  return f.rgb(1, 1);
}

int round255(int x) {
  // Rounds x / 255 to the nearest integer, the expected product of two 8-bit values: 0xC0 * 0x80 =
  // 24576 gives 96.
  return int(std::lround(x / 255.0));
}

TEST(Pipeline, BlendFactorsAtAKnownPixel) {
  State s;
  s.shade = Shade::Flat;
  s.blend = true;
  s.srcBlend = BlendFactor::SrcAlpha;
  s.dstBlend = BlendFactor::InvSrcAlpha;
  uint32_t got = shadeOne(s, 0xFF204080u, vtx(0, 0, 0x80C0F0A0u));
  // SrcAlpha weights the source by 0x80 and InvSrcAlpha weights the destination by 0x7F. Red is
  // round(192*128/255) + round(32*127/255) = 96 + 16 = 112.
  int r = round255(0xC0 * 0x80) + round255(0x20 * 0x7F);
  int g = round255(0xF0 * 0x80) + round255(0x40 * 0x7F);
  int b = round255(0xA0 * 0x80) + round255(0x80 * 0x7F);
  EXPECT_EQ(got, uint32_t(r << 16 | g << 8 | b));

  // Additive with source alpha, as the blended particles use it.
  s.srcBlend = BlendFactor::SrcAlpha;
  s.dstBlend = BlendFactor::One;
  // 0x80 * 0x40 / 255 rounds to 32; 0xF0 + 32 = 272 exceeds 255, so every channel saturates at
  // 0xFF.
  got = shadeOne(s, 0xFFF0F0F0u, vtx(0, 0, 0x40808080u));
  EXPECT_EQ(got, 0xFFFFFFu);
  s.srcBlend = BlendFactor::One;
  s.dstBlend = BlendFactor::SrcAlpha;
  // The destination is scaled by source alpha: 0x10 + round(100 * 128 / 255) = 16 + 50 = 66 per
  // channel.
  got = shadeOne(s, 0xFF646464u, vtx(0, 0, 0x80101010u));
  int v = 0x10 + round255(0x64 * 0x80);
  EXPECT_EQ(got, uint32_t(v << 16 | v << 8 | v));
}

// Alpha 0x7F fails GreaterEqual 0x80, so neither colour nor depth is written, even with depthFunc
// Always; 0x80 passes and writes both.
TEST(Pipeline, AlphaTestRejectsBeforeDepthWrite) {
  State s;
  s.shade = Shade::Flat;
  s.alphaTest = true;
  s.alphaFunc = Compare::GreaterEqual;
  s.alphaRef = 0x80;
  s.depthTest = true;
  s.depthWrite = true;
  s.depthFunc = Compare::Always;
  Frame f(4, 4, DepthFormat::F32);
  f.r.setState(s);
  f.r.clearDepth({0, 0, 4, 4}, 0.0f);
  Vertex lo[3] = {vtx(0, 0, 0x7FFF0000u, 0.9f), vtx(4, 0, 0x7FFF0000u, 0.9f),
                  vtx(0, 4, 0x7FFF0000u, 0.9f)};
  f.r.draw(Primitive::TriangleList, lo);
  EXPECT_EQ(f.rgb(1, 1), 0u);
  EXPECT_EQ(f.depth[4 + 1], 0.0f);
  Vertex hi[3] = {vtx(0, 0, 0x80FF0000u, 0.9f), vtx(4, 0, 0x80FF0000u, 0.9f),
                  vtx(0, 4, 0x80FF0000u, 0.9f)};
  f.r.draw(Primitive::TriangleList, hi);
  EXPECT_EQ(f.rgb(1, 1), 0xFF0000u);
  EXPECT_FLOAT_EQ(f.depth[4 + 1], 0.9f);
}

TEST(Pipeline, ColourKeyByTexelIndexOrByRgb) {
  // 2 x 1 palettized: index 0 is red (keyed by index only), index 1 black
  // (keyed by colour only).
  Frame f(8, 4);
  TextureHandle t = f.r.createTexture(TextureFormat::Palette8, 2, 1);
  std::vector<uint32_t> pal(256, 0xFF00FF00u);
  pal[0] = 0xFFFF0000u;
  pal[1] = 0xFF000000u;
  uint8_t texels[2] = {0, 1};
  ASSERT_EQ(f.r.setTexturePalette(t, pal), Result::Ok);
  ASSERT_EQ(f.r.uploadTexture(t, texels, 2), Result::Ok);
  State s;
  s.texture = t;
  s.textureBlend = TextureBlend::Decal;
  // The key value stays at State's default. These expectations need it to match index 0 under
  // Texel matching and black under Rgb matching.
  s.colorKey = true;
  for (ColorKeyMatch m : {ColorKeyMatch::Texel, ColorKeyMatch::Rgb}) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) f.at(x, y) = 0xFF0000FFu;
    s.colorKeyMatch = m;
    f.r.setState(s);
    // u runs 0..1 across 8 pixels of a 2-texel texture, so pixel 1 samples texel 0 and pixel 6
    // samples texel 1.
    Vertex q[4] = {vtx(0, 0, ~0u, 0.5f, 1, 0, 0), vtx(8, 0, ~0u, 0.5f, 1, 1, 0),
                   vtx(8, 4, ~0u, 0.5f, 1, 1, 1), vtx(0, 4, ~0u, 0.5f, 1, 0, 1)};
    ASSERT_EQ(f.r.draw(Primitive::TriangleFan, q), Result::Ok);
    bool byIndex = m == ColorKeyMatch::Texel;
    // Keyed texels leave the blue background; unkeyed ones draw their palette colour.
    EXPECT_EQ(f.rgb(1, 1), byIndex ? 0x0000FFu : 0xFF0000u);
    EXPECT_EQ(f.rgb(6, 1), byIndex ? 0x000000u : 0x0000FFu);
  }
}

TEST(Pipeline, VertexAndTableFog) {
  State s;
  s.shade = Shade::Flat;
  s.fog = Fog::Vertex;
  s.fogColor = 0x336699;
  Vertex v = vtx(0, 0, 0xFFFFFFFFu);
  v.specular = 0x00000000u;  // fog factor 0: all fog
  EXPECT_EQ(shadeOne(s, 0, v), 0x336699u);
  v.specular = 0xFF000000u;  // no fog
  EXPECT_EQ(shadeOne(s, 0, v), 0xFFFFFFu);
  v.specular = 0x80000000u;
  // Fog factor 0x80 keeps 128/255 of the white and adds 127/255 of the 0x33 fog red:
  // round((255*128 + 51*127) / 255) = round(153.4) = 153.
  int c = round255(0xFF * 0x80 + 0x33 * 0x7F);
  EXPECT_EQ(shadeOne(s, 0, v) >> 16, uint32_t(c));

  // Table fog from w: linear between 1 and 3 at w = 2 gives half.
  s.fog = Fog::Table;
  s.fogTableMode = FogTableMode::Linear;
  s.fogStart = 1.0f;
  s.fogEnd = 3.0f;
  s.fogColor = 0x000000;
  // rhw 0.5 is what gives w = 2; 0xC8 is 200, so red is expected near 100.
  Vertex t = vtx(0, 0, 0xFFC8C8C8u, 0.5f, 0.5f);
  uint32_t got = shadeOne(s, 0, t);
  EXPECT_NEAR(int(got >> 16), 0xC8 / 2, 1);
  // Exp2 with density 0.5 at w = 2: exp(-1).
  s.fogTableMode = FogTableMode::Exp2;
  s.fogDensity = 0.5f;
  got = shadeOne(s, 0, t);
  // Density 0.5 times w 2 is 1, and squared it is still 1, so 200 * e^-1 is about 73.
  EXPECT_NEAR(int(got >> 16), int(0xC8 * std::exp(-1.0)), 2);
  // Beyond the end of the table and for absurd w: all fog, no crash.
  s.fogTableMode = FogTableMode::Linear;
  // rhw 1e-30 puts w near 1e30, far past fogEnd 3, so black fog replaces the pixel completely.
  t.rhw = 1e-30f;
  EXPECT_EQ(shadeOne(s, 0x123456, t), 0u);
}

TEST(Pipeline, SpecularAddAndTextureBlends) {
  State s;
  s.shade = Shade::Flat;
  s.specular = true;
  Vertex v = vtx(0, 0, 0xFF808080u);
  v.specular = 0xFF10F020u;
  // The specular adds per channel and saturates: 0x80+0x10 = 0x90, 0x80+0xF0 clamps to 0xFF,
  // 0x80+0x20 = 0xA0.
  EXPECT_EQ(shadeOne(s, 0, v), 0x90FFA0u);

  Frame f(4, 4);
  TextureHandle t = f.r.createTexture(TextureFormat::Argb8888, 1, 1);
  uint32_t texel = 0x40C08020u;
  ASSERT_EQ(f.r.uploadTexture(t, &texel, 4), Result::Ok);
  struct Case {
    TextureBlend blend;
    uint32_t expect;
  };
  int d = 0x60;  // diffuse grey, alpha 0xFF
  // Add saturates: 0xC0+0x60 clamps to 0xFF, 0x80+0x60 = 0xE0 and 0x20+0x60 = 0x80. DecalAlpha
  // mixes the texel by its alpha 0x40 with the diffuse by 255 - 0x40 = 0xBF.
  const Case cases[] = {
      {TextureBlend::Decal, 0xC08020u},
      {TextureBlend::Modulate,
       uint32_t(round255(0xC0 * d) << 16 | round255(0x80 * d) << 8 | round255(0x20 * d))},
      {TextureBlend::Add, 0xFFE080u},
      {TextureBlend::DecalAlpha,
       uint32_t(round255(0xC0 * 0x40 + d * 0xBF) << 16 | round255(0x80 * 0x40 + d * 0xBF) << 8 |
                round255(0x20 * 0x40 + d * 0xBF))},
  };
  for (const Case& c : cases) {
    State ts;
    ts.texture = t;
    ts.textureBlend = c.blend;
    f.r.setState(ts);
    Vertex q[3] = {vtx(0, 0, 0xFF606060u), vtx(4, 0, 0xFF606060u), vtx(0, 4, 0xFF606060u)};
    ASSERT_EQ(f.r.draw(Primitive::TriangleList, q), Result::Ok);
    EXPECT_EQ(f.rgb(1, 1), c.expect) << int(c.blend);
  }
}

// Each raw value must decode to the listed ARGB. The first pass blends SrcAlpha onto black with a
// Zero destination, giving colour times alpha; the second draws the colour alone.
TEST(Textures, EveryFormatDecodes) {
  struct Case {
    TextureFormat format;
    uint32_t raw;
    uint32_t argb;
  };
  const Case cases[] = {
      {TextureFormat::Rgb565, 0xF81F, 0xFFFF00FFu},
      {TextureFormat::Rgb565, 0x07E0, 0xFF00FF00u},
      {TextureFormat::Argb1555, 0x7C00, 0x00FF0000u},
      {TextureFormat::Argb1555, 0x83E0, 0xFF00FF00u},
      {TextureFormat::Argb4444, 0x8F4C, 0x88FF44CCu},
      {TextureFormat::Argb8888, 0x12345678, 0x12345678u},
      {TextureFormat::Palette8, 7, 0x7F010203u},
  };
  for (const Case& c : cases) {
    Frame f(2, 2);
    TextureHandle t = f.r.createTexture(c.format, 1, 1);
    ASSERT_NE(t, 0u);
    if (c.format == TextureFormat::Palette8) {
      std::vector<uint32_t> pal(256, 0);
      pal[7] = 0x7F010203u;
      ASSERT_EQ(f.r.setTexturePalette(t, pal), Result::Ok);
    }
    ASSERT_EQ(f.r.uploadTexture(t, &c.raw, 4), Result::Ok);
    // Decal into a blend that writes the alpha as grey, then the colour.
    State s;
    s.texture = t;
    s.textureBlend = TextureBlend::Decal;
    s.blend = true;
    s.srcBlend = BlendFactor::SrcAlpha;
    s.dstBlend = BlendFactor::Zero;
    f.at(0, 0) = 0;
    f.r.setState(s);
    Vertex tri[3] = {vtx(0, 0), vtx(2, 0), vtx(0, 2)};
    f.r.draw(Primitive::TriangleList, tri);
    uint32_t a = c.argb >> 24;
    auto scaled = [&](int shift) { return uint32_t(round255(int((c.argb >> shift) & 255) * a)); };
    // For Argb1555 0x7C00 the alpha bit is clear, so the blended pass leaves black while the
    // unblended pass still shows the red.
    EXPECT_EQ(f.rgb(0, 0), scaled(16) << 16 | scaled(8) << 8 | scaled(0)) << std::hex << c.raw;
    s.blend = false;
    f.r.setState(s);
    f.r.draw(Primitive::TriangleList, tri);
    EXPECT_EQ(f.rgb(0, 0), c.argb & 0xFFFFFF) << std::hex << c.raw;
  }
}

// A clear rectangle far past the edges is clipped to the 8 x 4 buffer. Packing truncates, so green
// 0x80 becomes 0x80 >> 2 = 32 in six bits for 5-6-5 and 0x80 >> 3 = 16 in five bits for 5-5-5.
TEST(Targets, SixteenBitFormatsPackAndClear) {
  for (ColorFormat fmt : {ColorFormat::Rgb565, ColorFormat::Rgb555}) {
    std::vector<uint16_t> buf(8 * 4, 0);
    Rasterizer r{1};
    Target t;
    t.color = buf.data();
    t.width = 8;
    t.height = 4;
    // The pitch is in bytes: 8 pixels of 2 bytes each.
    t.pitch = 16;
    t.format = fmt;
    ASSERT_EQ(r.setTarget(t), Result::Ok);
    ASSERT_EQ(r.clearColor({-5, -5, 100, 100}, 0x00FF8040u), Result::Ok);
    uint16_t want = fmt == ColorFormat::Rgb565 ? uint16_t(0xF800 | (0x80 >> 2) << 5 | 0x40 >> 3)
                                               : uint16_t(0x7C00 | (0x80 >> 3) << 5 | 0x40 >> 3);
    EXPECT_EQ(buf[0], want);
    EXPECT_EQ(buf[31], want);
    // Blending reads the 16-bit pixel back: adding black leaves it.
    State s;
    s.blend = true;
    s.srcBlend = BlendFactor::One;
    s.dstBlend = BlendFactor::One;
    r.setState(s);
    Vertex tri[3] = {vtx(0, 0, 0xFF000000u), vtx(8, 0, 0xFF000000u), vtx(0, 4, 0xFF000000u)};
    // A black source under One + One adds zero, so the pixel keeps its value only if the blend
    // read the 16-bit pixel back and packed it again unchanged.
    r.draw(Primitive::TriangleList, tri);
    EXPECT_EQ(buf[1], want);
  }
}

// Each segment leaves out its end pixel. The first draws x 2..11 on row 3; the second starts at
// (12,3) and draws y 3..6. With the point that makes 10 + 4 + 1 = 15 pixels.
TEST(LinesAndPoints, LastPixelOfALineIsLeftOut) {
  Frame f(16, 8);
  f.r.setState(countingState());
  uint32_t c = 0xFF010101u;
  Vertex strip[3] = {vtx(2, 3, c), vtx(12, 3, c), vtx(12, 7, c)};
  ASSERT_EQ(f.r.draw(Primitive::LineStrip, strip), Result::Ok);
  // (12, 3) belongs to the second segment only.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(f.rgb(x, 3), (x >= 2 && x <= 12) ? 0x010101u : 0u) << x;
  for (int y = 4; y < 7; ++y) EXPECT_EQ(f.rgb(12, y), 0x010101u) << y;
  EXPECT_EQ(f.rgb(12, 7), 0u);
  // The point at (5.4, 6.4) lands on pixel (5, 6).
  Vertex p = vtx(5.4f, 6.4f, c);
  ASSERT_EQ(f.r.draw(Primitive::PointList, std::span<const Vertex>(&p, 1)), Result::Ok);
  EXPECT_EQ(f.rgb(5, 6), 0x010101u);
  EXPECT_EQ(f.r.stats().pixels, 15u);
}

TEST(Clipping, ClipRectangleAndTargetBound) {
  Frame f(32, 32);
  State s;
  // The clip is x0, y0, x1, y1 with half-open bounds: x 4..19 and y 6..17.
  s.clip = {4, 6, 20, 18};
  f.r.setState(s);
  // A triangle thousands of pixels past every edge must still fill the clip region exactly and
  // touch no margin pixel.
  Vertex big[3] = {vtx(-1000, -1000), vtx(3000, -1000), vtx(-1000, 3000)};
  ASSERT_EQ(f.r.draw(Primitive::TriangleList, big), Result::Ok);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(f.rgb(x, y), (x >= 4 && x < 20 && y >= 6 && y < 18) ? 0xFFFFFFu : 0u);
  EXPECT_TRUE(f.bordersIntact());
}

// NaN, infinite or huge positions, depths and rhw: every primitive type must still return Ok yet
// write no pixel.
TEST(Robustness, AbsurdVerticesDrawNothingAndNeverWriteOutside) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Frame f(24, 24, DepthFormat::F32);
  State s;
  s.depthTest = true;
  s.depthWrite = true;
  f.r.setState(s);
  const Vertex bad[] = {vtx(nan, 1),   vtx(1, inf),         vtx(1e30f, 5),
                        vtx(-1e9f, 2), vtx(5, 5, ~0u, nan), vtx(5, 5, ~0u, 0.5f, inf)};
  for (const Vertex& b : bad) {
    Vertex tri[3] = {b, vtx(20, 2), vtx(3, 20)};
    ASSERT_EQ(f.r.draw(Primitive::TriangleList, tri), Result::Ok);
    Vertex line[2] = {b, vtx(20, 20)};
    ASSERT_EQ(f.r.draw(Primitive::LineList, line), Result::Ok);
    ASSERT_EQ(f.r.draw(Primitive::PointList, std::span<const Vertex>(&b, 1)), Result::Ok);
  }
  EXPECT_EQ(f.r.stats().pixels, 0u);
  // Zero-area and degenerate triangles.
  Vertex flat[3] = {vtx(1, 1), vtx(10, 10), vtx(20, 20)};
  Vertex dot[3] = {vtx(5, 5), vtx(5, 5), vtx(5, 5)};
  // Collinear points and a triangle of one repeated vertex have zero area, so no pixel may be
  // written.
  f.r.draw(Primitive::TriangleList, flat);
  f.r.draw(Primitive::TriangleList, dot);
  EXPECT_EQ(f.r.stats().pixels, 0u);

  // Random triangles, lines and points reaching far beyond the target,
  // with textures sampled at wild coordinates.
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> pos(-20000.0f, 20000.0f), any(-1e6f, 1e6f);
  // The texture is created but never uploaded. It is then sampled bilinearly with table fog and
  // blending, so every stage sees the wild values.
  TextureHandle t = f.r.createTexture(TextureFormat::Rgb565, 3, 5);
  s.texture = t;
  s.filter = Filter::Bilinear;
  s.fog = Fog::Table;
  s.blend = true;
  s.srcBlend = BlendFactor::SrcAlpha;
  s.dstBlend = BlendFactor::InvSrcAlpha;
  f.r.setState(s);
  std::vector<Vertex> vs;
  for (int i = 0; i < 300; ++i) {
    Vertex v = vtx(pos(rng), pos(rng), uint32_t(rng()), any(rng), any(rng), any(rng), any(rng));
    // Every third vertex is placed inside the 24 x 24 target, so some primitives do reach it.
    if (i % 3 == 0) v.x = float(rng() % 24), v.y = float(rng() % 24);
    vs.push_back(v);
  }
  for (Primitive p : {Primitive::TriangleList, Primitive::TriangleStrip, Primitive::TriangleFan,
                      Primitive::LineList, Primitive::LineStrip, Primitive::PointList})
    ASSERT_EQ(f.r.draw(p, vs), Result::Ok);
  EXPECT_TRUE(f.bordersIntact());
}

// No target, bad pitches or formats, texture size limits, stale handles and out-of-range indices
// must each return an error result, and an invalid draw writes nothing.
TEST(Robustness, HandlesTargetsAndIndicesAreChecked) {
  Rasterizer r{1};
  Vertex tri[3] = {vtx(0, 0), vtx(4, 0), vtx(0, 4)};
  EXPECT_EQ(r.draw(Primitive::TriangleList, tri), Result::NoTarget);
  EXPECT_EQ(r.clearColor({0, 0, 1, 1}, 0), Result::NoTarget);

  std::vector<uint32_t> buf(16);
  Target t;
  t.color = buf.data();
  t.width = 4;
  t.height = 4;
  t.pitch = 8;  // too small for 32-bit pixels
  t.format = ColorFormat::Xrgb8888;
  EXPECT_EQ(r.setTarget(t), Result::InvalidArgument);
  t.pitch = std::ptrdiff_t(1) << 40;  // absurd: row offsets would overflow
  EXPECT_EQ(r.setTarget(t), Result::InvalidArgument);
  t.pitch = 16;
  t.format = ColorFormat(42);
  EXPECT_EQ(r.setTarget(t), Result::InvalidArgument);
  t.format = ColorFormat::Xrgb8888;
  t.depthFormat = DepthFormat(42);
  EXPECT_EQ(r.setTarget(t), Result::InvalidArgument);
  t.depthFormat = DepthFormat::None;
  t.width = 0;
  EXPECT_EQ(r.setTarget(t), Result::InvalidArgument);
  t.width = 4;
  t.depthFormat = DepthFormat::F32;  // but no depth buffer
  EXPECT_EQ(r.setTarget(t), Result::InvalidArgument);
  t.depthFormat = DepthFormat::None;
  ASSERT_EQ(r.setTarget(t), Result::Ok);
  // clearDepth fails because this target has no depth buffer.
  EXPECT_EQ(r.clearDepth({0, 0, 4, 4}, 0), Result::InvalidArgument);

  EXPECT_EQ(r.createTexture(TextureFormat::Rgb565, 0, 4), 0u);
  // Sizes must lie in 1..kMaxTextureSize.
  EXPECT_EQ(r.createTexture(TextureFormat::Rgb565, kMaxTextureSize + 1, 4), 0u);
  EXPECT_EQ(r.createTexture(TextureFormat(42), 4, 4), 0u);
  TextureHandle tex = r.createTexture(TextureFormat::Rgb565, 4, 4);
  ASSERT_NE(tex, 0u);
  uint16_t px[16] = {};
  // A 4-texel row of 2-byte texels needs 8 bytes, so a pitch of 4 is too small.
  EXPECT_EQ(r.uploadTexture(tex, px, 4), Result::InvalidArgument);  // pitch below a row
  EXPECT_EQ(r.uploadTexture(tex, nullptr, 8), Result::InvalidArgument);
  std::vector<uint32_t> pal(256);
  EXPECT_EQ(r.setTexturePalette(tex, pal), Result::InvalidArgument);  // not palettized
  EXPECT_EQ(r.destroyTexture(tex), Result::Ok);
  // A destroyed handle is rejected by every later call, and 0 is never a valid handle.
  EXPECT_EQ(r.destroyTexture(tex), Result::InvalidHandle);
  EXPECT_EQ(r.uploadTexture(tex, px, 8), Result::InvalidHandle);
  EXPECT_EQ(r.destroyTexture(0), Result::InvalidHandle);
  EXPECT_EQ(r.destroyTexture(0x12345678u), Result::InvalidHandle);
  // The slot is reused, but the old handle stays dead.
  TextureHandle again = r.createTexture(TextureFormat::Rgb565, 4, 4);
  EXPECT_NE(again, tex);
  EXPECT_FALSE(r.isTexture(tex));
  EXPECT_TRUE(r.isTexture(again));

  State s;
  s.texture = tex;
  r.setState(s);
  // The dead handle is reported by draw.
  EXPECT_EQ(r.draw(Primitive::TriangleList, tri), Result::InvalidHandle);
  s.texture = again;
  r.setState(s);
  EXPECT_EQ(r.draw(Primitive::TriangleList, tri), Result::Ok);
  // Destroying the bound texture makes the next draw fail, not read freed memory.
  r.destroyTexture(again);
  r.resetStats();
  EXPECT_EQ(r.draw(Primitive::TriangleList, tri), Result::InvalidHandle);
  EXPECT_EQ(r.stats().pixels, 0u);

  s.texture = 0;
  r.setState(s);
  const uint16_t badIndex[3] = {0, 1, 3};
  // Index 3 is past the three vertices, so the whole call fails before any pixel is drawn.
  EXPECT_EQ(r.drawIndexed(Primitive::TriangleList, tri, badIndex), Result::InvalidArgument);
  EXPECT_EQ(r.stats().pixels, 0u);
  const uint16_t good[3] = {2, 1, 0};
  EXPECT_EQ(r.drawIndexed(Primitive::TriangleList, tri, good), Result::Ok);
  EXPECT_GT(r.stats().pixels, 0u);
  EXPECT_EQ(r.draw(Primitive(99), tri), Result::InvalidArgument);

  // State values outside their enumerations draw something sane, never crash.
  State odd;
  odd.fog = Fog(9);
  odd.depthFunc = Compare(77);
  odd.blend = true;
  odd.srcBlend = BlendFactor(55);
  odd.dstBlend = BlendFactor(66);
  odd.shade = Shade(3);
  odd.cull = Cull(8);
  r.setState(odd);
  EXPECT_EQ(r.draw(Primitive::TriangleList, tri), Result::Ok);
}

}  // namespace
