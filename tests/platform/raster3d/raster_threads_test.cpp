// Scenes drawn with several threads must give the bytes one thread gives:
// random states of every kind, every primitive, clears, texture changes
// and reads in the middle of a scene.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/raster3d/raster3d.h"

namespace {

using namespace platform::raster3d;

// A colour and depth buffer pair owned by the test. Rows are padded past their pixels, so pitch
// and width differ. The colour buffer starts as 0x5A bytes, so any byte the rasterizer leaves
// alone, including padding, still holds that value when two runs are compared.
struct Surface {
  int w, h;
  ColorFormat format;
  DepthFormat depthFormat;
  std::vector<uint8_t> color, depth;

  Surface(int width, int height, ColorFormat f, DepthFormat df)
      : w(width), h(height), format(f), depthFormat(df) {
    color.assign(std::size_t(pitch()) * h, 0x5A);
    depth.assign(std::size_t(depthPitch()) * h, 0);
  }
  // Colour row bytes are 4 or 2 per pixel plus 12 bytes of padding; for example w = 97 in Xrgb8888
  // gives 97·4 + 12 = 400.
  int pitch() const { return w * (format == ColorFormat::Xrgb8888 ? 4 : 2) + 12; }
  // Depth row bytes are 2 per pixel for U16 and 4 otherwise, plus 4 bytes of padding.
  int depthPitch() const { return w * (depthFormat == DepthFormat::U16 ? 2 : 4) + 4; }
  Target target() {
    Target t;
    t.color = color.data();
    t.width = w;
    t.height = h;
    t.pitch = pitch();
    t.format = format;
    t.depth = depth.data();
    t.depthPitch = depthPitch();
    t.depthFormat = depthFormat;
    return t;
  }
};

template <typename E>
E pick(std::mt19937& rng, int count) {
  // Gives rng() % count cast to the enum, so the values run from 0 to count-1.
  return static_cast<E>(rng() % unsigned(count));
}

// Every field is drawn from rng in a fixed order, so the same generator state always yields the
// same State, whatever the thread count.
State randomState(std::mt19937& rng, const std::vector<TextureHandle>& textures, int w, int h) {
  State s;
  s.depthTest = rng() & 1;
  s.depthWrite = rng() & 1;
  s.depthFunc = pick<Compare>(rng, 8);
  s.depthSource = pick<DepthSource>(rng, 2);
  s.shade = pick<Shade>(rng, 2);
  s.specular = rng() & 1;
  // Perspective is on for three draws in four.
  s.perspective = rng() % 4 != 0;
  // One draw in five is untextured (handle 0); the rest pick one of the live handles.
  s.texture = rng() % 5 == 0 ? 0 : textures[rng() % textures.size()];
  s.textureBlend = pick<TextureBlend>(rng, 5);
  s.filter = pick<Filter>(rng, 2);
  s.addressU = pick<Address>(rng, 2);
  s.addressV = pick<Address>(rng, 2);
  s.colorKey = rng() % 4 == 0;
  s.colorKeyMatch = pick<ColorKeyMatch>(rng, 2);
  s.colorKeyValue = rng() % 4;
  s.alphaTest = rng() % 3 == 0;
  s.alphaFunc = pick<Compare>(rng, 8);
  s.alphaRef = uint8_t(rng());
  s.blend = rng() % 3 == 0;
  s.srcBlend = pick<BlendFactor>(rng, 10);
  s.dstBlend = pick<BlendFactor>(rng, 10);
  s.fog = pick<Fog>(rng, 3);
  s.fogTableMode = pick<FogTableMode>(rng, 4);
  s.fogStart = float(rng() % 4);
  // fogEnd lies 0 to 7 past fogStart.
  s.fogEnd = s.fogStart + float(rng() % 8);
  s.fogDensity = 0.1f * float(rng() % 10);
  s.fogColor = rng() & 0xFFFFFF;
  for (auto& f : s.fogLookup) f = uint8_t(rng());
  s.cull = pick<Cull>(rng, 3);
  s.halfPixelCenters = rng() & 1;
  // One state in four gets a clip rectangle. It starts 5 pixels before a random point, so it can
  // begin at a negative coordinate and reach past the target.
  if (rng() % 4 == 0) {
    const int x0 = int(rng() % unsigned(w)), y0 = int(rng() % unsigned(h));
    s.clip = {x0 - 5, y0 - 5, x0 + int(rng() % unsigned(w)), y0 + int(rng() % unsigned(h))};
  }
  return s;
}

Vertex randomVertex(std::mt19937& rng, int w, int h, bool big) {
  // Big vertices spread half the width beyond each side, so their triangles reach far off the
  // target; the others stay within 8 pixels of it.
  const float margin = big ? 0.5f * float(w) : 8.0f;
  std::uniform_real_distribution<float> px(-margin, float(w) + margin),
      py(-margin, float(h) + margin), unit(0.0f, 1.0f), rhw(0.05f, 2.0f), uv(-1.0f, 2.0f);
  Vertex v;
  v.x = px(rng);
  v.y = py(rng);
  v.z = unit(rng);
  v.rhw = rhw(rng);
  v.diffuse = uint32_t(rng());
  v.specular = uint32_t(rng());
  v.u = uv(rng);
  v.v = uv(rng);
  return v;
}

// Draws one random scene; the same seed draws the same scene whatever the
// thread count. Reads in the middle (through finish) are folded into the
// returned digest, as a caller that locks the target would see them.
struct SceneResult {
  std::vector<uint8_t> color, depth;
  std::vector<uint64_t> midReads;
  DrawStats stats;
};

// Folds each byte into the running value by xor and then multiply, so both the byte values and
// their order change the result.
uint64_t digest(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

SceneResult drawScene(int threads, uint32_t seed, int w, int h, ColorFormat f, DepthFormat df,
                      int draws) {
  std::mt19937 rng(seed);
  Surface surf(w, h, f, df);
  Rasterizer r(threads);
  // The rasterizer must report the thread count it was built with.
  EXPECT_EQ(r.threads(), threads);
  EXPECT_EQ(r.setTarget(surf.target()), Result::Ok);

  std::vector<TextureHandle> textures;
  const TextureFormat formats[] = {TextureFormat::Rgb565, TextureFormat::Argb1555,
                                   TextureFormat::Argb4444, TextureFormat::Argb8888,
                                   TextureFormat::Palette8};
  // Texel and palette bytes come from the scene's own rng, so their contents depend only on the
  // seed and the order of uploads.
  auto upload = [&](TextureHandle t, TextureFormat tf, int tw, int th) {
    const int bytes = tf == TextureFormat::Argb8888 ? 4 : tf == TextureFormat::Palette8 ? 1 : 2;
    std::vector<uint8_t> texels(std::size_t(tw) * th * bytes);
    // About a third of the texel bytes are forced to zero; the others take a second rng value.
    for (auto& b : texels) b = uint8_t(rng() % 3 == 0 ? 0 : rng());
    // Rows are passed tightly packed, with a pitch of tw·bytes.
    EXPECT_EQ(r.uploadTexture(t, texels.data(), tw * bytes), Result::Ok);
    if (tf == TextureFormat::Palette8) {
      std::vector<uint32_t> pal(256);
      for (auto& p : pal) p = uint32_t(rng());
      EXPECT_EQ(r.setTexturePalette(t, pal), Result::Ok);
    }
  };
  std::vector<TextureFormat> textureFormats;
  for (int i = 0; i < 6; ++i) {
    const TextureFormat tf = formats[i % 5];
    // Sizes by index are 8x16, 16x8, 32x16, 8x8, 16x16 and 12x8. Index 5 reuses Rgb565 with a
    // width that is not a power of two.
    const int tw = i == 5 ? 12 : 8 << (i % 3), th = 16 >> (i % 2);
    const TextureHandle t = r.createTexture(tf, tw, th);
    EXPECT_NE(t, 0u);
    upload(t, tf, tw, th);
    textures.push_back(t);
    textureFormats.push_back(tf);
  }

  SceneResult out;
  const Primitive prims[] = {Primitive::TriangleList, Primitive::TriangleStrip,
                             Primitive::TriangleFan,  Primitive::LineList,
                             Primitive::LineStrip,    Primitive::PointList};
  for (int d = 0; d < draws; ++d) {
    // Values 0 to 4 each pick an extra event with chance 1 in 40. Every other value only draws.
    const unsigned event = rng() % 40;
    if (event == 0) {
      const int x0 = int(rng() % unsigned(w)) - 4, y0 = int(rng() % unsigned(h)) - 4;
      r.clearColor({x0, y0, x0 + int(rng() % unsigned(w)), y0 + int(rng() % unsigned(h))},
                   uint32_t(rng()));
    } else if (event == 1) {
      r.clearDepth({0, int(rng() % unsigned(h)), w, h}, float(rng() % 3) * 0.5f);
    } else if (event == 2) {
      // A texture download between two draws that use it.
      const std::size_t k = rng() % textures.size();
      const TextureFormat tf = textureFormats[k];
      // Recomputes the creation size of texture k, so the upload matches the texture's dimensions.
      const int tw = k == 5 ? 12 : 8 << (k % 3), th = 16 >> (k % 2);
      upload(textures[k], tf, tw, th);
    } else if (event == 4) {
      // A texture destroyed while draws that use it are queued, and a new
      // one made in its place.
      const std::size_t k = rng() % textures.size();
      const TextureFormat tf = textureFormats[k];
      const int tw = k == 5 ? 12 : 8 << (k % 3), th = 16 >> (k % 2);
      EXPECT_EQ(r.destroyTexture(textures[k]), Result::Ok);
      // The new handle replaces the old one in the list, so later random states can pick it.
      textures[k] = r.createTexture(tf, tw, th);
      EXPECT_NE(textures[k], 0u);
      upload(textures[k], tf, tw, th);
    } else if (event == 3) {
      // A read in the middle of the scene.
      r.finish();
      // Shifting the depth digest by one bit keeps equal colour and depth digests from cancelling
      // to zero.
      out.midReads.push_back(digest(surf.color) ^ (digest(surf.depth) << 1));
    }
    // The state is built after the event, so a texture that was just replaced or re-uploaded can
    // be used at once.
    r.setState(randomState(rng, textures, w, h));
    const Primitive prim = prims[rng() % 6];
    const bool big = rng() % 4 == 0;
    // Each draw has 3 to 14 vertices.
    std::vector<Vertex> vs(3 + rng() % 12);
    for (auto& v : vs) v = randomVertex(rng, w, h, big);
    if (rng() & 1) {
      // Each indexed draw has 3 to 22 indices, each less than the vertex count.
      std::vector<uint16_t> idx(3 + rng() % 20);
      for (auto& i : idx) i = uint16_t(rng() % vs.size());
      EXPECT_EQ(r.drawIndexed(prim, vs, idx), Result::Ok);
    } else {
      EXPECT_EQ(r.draw(prim, vs), Result::Ok);
    }
  }
  out.stats = r.stats();
  out.color = surf.color;
  out.depth = surf.depth;
  return out;
}

TEST(RasterThreads, RandomScenesGiveTheBytesOfOneThread) {
  struct Case {
    int w, h;
    ColorFormat f;
    DepthFormat df;
  };
  const Case cases[] = {{97, 83, ColorFormat::Xrgb8888, DepthFormat::F32},
                        {160, 120, ColorFormat::Rgb565, DepthFormat::U16},
                        {64, 200, ColorFormat::Rgb555, DepthFormat::F32},
                        {320, 240, ColorFormat::Rgb565, DepthFormat::F32}};
  // Seeds run on across the cases, so the 16 scenes all use different seeds.
  uint32_t seed = 1;
  for (const Case& c : cases) {
    for (int scene = 0; scene < 4; ++scene, ++seed) {
      // The single-thread run is the reference that each multi-thread run must match byte for
      // byte.
      const SceneResult one = drawScene(1, seed, c.w, c.h, c.f, c.df, 200);
      for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " seed " << seed << " threads "
                                          << threads);
        const SceneResult many = drawScene(threads, seed, c.w, c.h, c.f, c.df, 200);
        // Whole buffers are compared with EXPECT_TRUE, so a mismatch reports only false, not the
        // buffer contents.
        EXPECT_TRUE(many.color == one.color);
        EXPECT_TRUE(many.depth == one.depth);
        EXPECT_EQ(many.midReads, one.midReads);
        EXPECT_EQ(many.stats.pixels, one.stats.pixels);
        EXPECT_EQ(many.stats.triangles, one.stats.triangles);
      }
    }
  }
}

// One large queued scene (far more than the small-scene threshold) that
// every thread has rows of, with a target change in the middle.
TEST(RasterThreads, LargeScenesAndTargetChanges) {
  // Both surfaces are drawn in one Rasterizer. The state is set once, before the first target, and
  // must still apply after the target changes.
  auto draw = [](int threads) {
    Surface a(640, 480, ColorFormat::Rgb565, DepthFormat::U16);
    Surface b(640, 480, ColorFormat::Rgb565, DepthFormat::U16);
    Rasterizer r(threads);
    std::mt19937 rng(99);
    State s;
    s.depthTest = s.depthWrite = true;
    s.depthFunc = Compare::LessEqual;
    r.setState(s);
    for (Surface* surf : {&a, &b}) {
      EXPECT_EQ(r.setTarget(surf->target()), Result::Ok);
      r.clearDepth({0, 0, 640, 480}, 1.0f);
      r.clearColor({0, 0, 640, 480}, 0x102030);
      for (int i = 0; i < 150; ++i) {
        // One vertex spread wide plus two near the target gives long triangles that cross many
        // rows.
        Vertex v[3] = {randomVertex(rng, 640, 480, true), randomVertex(rng, 640, 480, false),
                       randomVertex(rng, 640, 480, false)};
        r.draw(Primitive::TriangleList, v);
      }
    }
    r.finish();
    // Both colour buffers and then both depth buffers are joined into one vector, so a single
    // comparison covers every byte.
    std::vector<uint8_t> all = a.color;
    all.insert(all.end(), b.color.begin(), b.color.end());
    all.insert(all.end(), a.depth.begin(), a.depth.end());
    all.insert(all.end(), b.depth.begin(), b.depth.end());
    return all;
  };
  const auto one = draw(1);
  EXPECT_TRUE(draw(4) == one);
  EXPECT_TRUE(draw(7) == one);
}

// Scenes of more triangles than the threads set up at once: a strip and an
// indexed fan long enough to be split between set-up rounds, with lines, a
// clear and a state change between them, give the bytes and the counts of
// one thread.
TEST(RasterThreads, ScenesLongerThanOneSetUpRound) {
  struct Drawn {
    std::vector<uint8_t> bytes;
    uint64_t triangles, pixels;
  };
  auto draw = [](int threads) {
    Surface surf(320, 240, ColorFormat::Rgb565, DepthFormat::U16);
    Rasterizer r(threads);
    EXPECT_EQ(r.setTarget(surf.target()), Result::Ok);
    std::mt19937 rng(7);
    State s;
    s.depthTest = s.depthWrite = true;
    s.depthFunc = Compare::LessEqual;
    // With clockwise culling on, about half of the strip's triangles are dropped. The triangle
    // counts from the split run must still equal those of one thread.
    s.cull = Cull::Clockwise;
    r.setState(s);
    r.clearDepth({0, 0, 320, 240}, 1.0f);
    // 20003 vertices make a strip of 20001 triangles.
    std::vector<Vertex> strip(20003);
    for (Vertex& v : strip) v = randomVertex(rng, 320, 240, false);
    r.draw(Primitive::TriangleStrip, strip);
    std::vector<Vertex> lines(64);
    for (Vertex& v : lines) v = randomVertex(rng, 320, 240, true);
    r.draw(Primitive::LineStrip, lines);
    r.clearColor({40, 30, 200, 100}, 0x123456);
    s.shade = Shade::Flat;
    s.cull = Cull::None;
    r.setState(s);
    std::vector<Vertex> fan(30000);
    for (Vertex& v : fan) v = randomVertex(rng, 320, 240, false);
    // 40000 fan indices make 39998 triangles. Each index is below 30000, so it fits in uint16_t.
    std::vector<uint16_t> indices(40000);
    for (uint16_t& i : indices) i = uint16_t(rng() % fan.size());
    r.drawIndexed(Primitive::TriangleFan, fan, indices);
    Drawn out;
    out.triangles = r.stats().triangles;
    out.pixels = r.stats().pixels;
    out.bytes = surf.color;
    out.bytes.insert(out.bytes.end(), surf.depth.begin(), surf.depth.end());
    return out;
  };
  const auto one = draw(1);
  for (int threads : {2, 5}) {
    const auto many = draw(threads);
    EXPECT_TRUE(many.bytes == one.bytes) << threads << " threads";
    EXPECT_EQ(many.triangles, one.triangles);
    EXPECT_EQ(many.pixels, one.pixels);
  }
}

TEST(RasterThreads, ErrorsAreReportedAtOnceWhileQueueing) {
  std::vector<uint16_t> color(32 * 32);
  Rasterizer r(4);
  Vertex tri[3] = {};
  // Drawing before any target is set must fail with NoTarget.
  EXPECT_EQ(r.draw(Primitive::TriangleList, tri), Result::NoTarget);
  Target t;
  t.color = color.data();
  t.width = t.height = 32;
  // The pitch is exactly 32 pixels at 2 bytes each, and no depth buffer is given.
  t.pitch = 64;
  ASSERT_EQ(r.setTarget(t), Result::Ok);
  // Index 3 is out of range for three vertices, so the indexed draw must fail with
  // InvalidArgument.
  const uint16_t idx[3] = {0, 1, 3};
  EXPECT_EQ(r.drawIndexed(Primitive::TriangleList, tri, idx), Result::InvalidArgument);
  const TextureHandle tex = r.createTexture(TextureFormat::Rgb565, 4, 4);
  State s;
  s.texture = tex;
  r.setState(s);
  // The draw is queued while the texture is still alive. The texture is then destroyed while that
  // draw may still be pending.
  EXPECT_EQ(r.draw(Primitive::TriangleList, tri), Result::Ok);
  EXPECT_EQ(r.destroyTexture(tex), Result::Ok);
  // The state is set again with the stale handle, and the next draw must report InvalidHandle
  // straight away.
  r.setState(s);
  EXPECT_EQ(r.draw(Primitive::TriangleList, tri), Result::InvalidHandle);
}

}  // namespace
