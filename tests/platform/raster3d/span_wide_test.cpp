// The eight-pixel AVX2 span loops against the four-pixel SSE2 ones: random
// scenes of every state, weighted toward the states the game draws most
// (perspective-correct, depth-tested, wrapped power-of-two textures, with
// and without fog and blending), must give the same bytes either way.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/span_select.h"

namespace {

using namespace platform::raster3d;

// Returns the enumerator whose value is rng() mod count, that is 0 to count-1, so count must not
// exceed the enum's range.
template <typename E>
E pickWide(std::mt19937& rng, int count) {
  return static_cast<E>(rng() % unsigned(count));
}

// The fields are drawn at random first, then one of three equally likely profiles overrides some
// of them. pow2 runs parallel to textures, and pow2[t] is checked against the same index t that
// picked the texture.
State randomState(std::mt19937& rng, const std::vector<TextureHandle>& textures,
                  const std::vector<bool>& pow2) {
  State s;
  s.depthTest = rng() % 4 != 0;
  s.depthWrite = rng() % 4 != 0;
  // GreaterEqual half the time, otherwise any of the eight comparisons, which can pick
  // GreaterEqual again.
  s.depthFunc = rng() % 2 ? Compare::GreaterEqual : pickWide<Compare>(rng, 8);
  s.depthSource = pickWide<DepthSource>(rng, 2);
  s.shade = rng() % 4 ? Shade::Gouraud : Shade::Flat;
  s.perspective = rng() % 4 != 0;
  const std::size_t t = rng() % textures.size();
  // One draw in six gets handle 0, that is no texture.
  s.texture = rng() % 6 == 0 ? 0 : textures[t];
  s.textureBlend = rng() % 2 ? TextureBlend::Modulate : pickWide<TextureBlend>(rng, 5);
  s.filter = pickWide<Filter>(rng, 2);
  s.fog = rng() % 2 ? Fog::None : pickWide<Fog>(rng, 3);
  s.fogTableMode = pickWide<FogTableMode>(rng, 4);
  s.fogStart = float(rng() % 4);
  // fogEnd is never below fogStart and equals it when rng() % 8 is 0.
  s.fogEnd = s.fogStart + float(rng() % 8);
  s.fogDensity = 0.1f * float(rng() % 10);
  s.fogColor = rng() & 0xFFFFFF;
  for (auto& f : s.fogLookup) f = uint8_t(rng());
  s.blend = rng() % 3 == 0;
  s.srcBlend = rng() % 2 ? BlendFactor::SrcAlpha : pickWide<BlendFactor>(rng, 10);
  s.dstBlend = rng() % 2 ? BlendFactor::InvSrcAlpha : pickWide<BlendFactor>(rng, 10);
  s.halfPixelCenters = rng() & 1;
  switch (rng() % 3) {
    case 0:  // the usual textured state, as it comes
      // An untextured or non-power-of-two pick is replaced by textures[0], the 256x64 Rgb565
      // texture.
      if (s.texture == 0 || !pow2[t]) s.texture = textures[0];
      s.depthTest = true;
      s.perspective = true;
      s.shade = Shade::Gouraud;
      break;
    case 1:  // screen-space colour with specular
      if (s.texture == 0 || !pow2[t]) s.texture = textures[0];
      s.depthTest = true;
      s.perspective = false;
      s.specular = true;
      s.depthSource = DepthSource::Z;
      break;
    default:  // anything
      s.specular = rng() & 1;
      s.addressU = pickWide<Address>(rng, 2);
      s.addressV = pickWide<Address>(rng, 2);
      s.colorKey = rng() % 3 == 0;
      s.colorKeyMatch = pickWide<ColorKeyMatch>(rng, 2);
      // Key values 0 to 3, next to texels forced to zero about one byte in three.
      s.colorKeyValue = rng() % 4;
      s.alphaTest = rng() % 3 == 0;
      s.alphaFunc = pickWide<Compare>(rng, 8);
      s.alphaRef = uint8_t(rng());
      break;
  }
  return s;
}

// Colour rows carry 8 spare bytes and depth rows 4. Both buffers are compared whole, so stray
// writes into the padding are caught.
struct WideSurface {
  int w, h;
  ColorFormat format;
  DepthFormat depthFormat;
  std::vector<uint8_t> color, depth;
  int pitch() const { return w * (format == ColorFormat::Xrgb8888 ? 4 : 2) + 8; }
  int depthPitch() const { return w * (depthFormat == DepthFormat::U16 ? 2 : 4) + 4; }
};

WideSurface drawScene(uint32_t seed, int w, int h, ColorFormat f, DepthFormat df) {
  std::mt19937 rng(seed);
  WideSurface surf{w, h, f, df, {}, {}};
  surf.color.assign(std::size_t(surf.pitch()) * h, 0x5A);
  surf.depth.assign(std::size_t(surf.depthPitch()) * h, 0);
  // The depth noise comes from the same rng, which is reseeded with the same value on each run, so
  // textures, states and vertices also come out the same for the narrow and the wide run.
  for (std::size_t i = 0; i < surf.depth.size(); ++i) surf.depth[i] = uint8_t(rng() & 0x3F);
  Rasterizer r(1);
  Target t;
  t.color = surf.color.data();
  t.width = w;
  t.height = h;
  t.pitch = surf.pitch();
  t.format = f;
  t.depth = surf.depth.data();
  t.depthPitch = surf.depthPitch();
  t.depthFormat = df;
  EXPECT_EQ(r.setTarget(t), Result::Ok);

  // Power-of-two textures up to 256 texels wide (wrapping goes across the
  // whole row), one of them with a side that is not.
  struct Tex {
    TextureFormat format;
    int w, h;
  };
  const Tex kinds[] = {{TextureFormat::Rgb565, 256, 64},   {TextureFormat::Argb4444, 16, 16},
                       {TextureFormat::Argb8888, 8, 32},   {TextureFormat::Palette8, 64, 8},
                       {TextureFormat::Argb1555, 12, 16},  {TextureFormat::Rgb565, 1, 1}};
  std::vector<TextureHandle> textures;
  std::vector<bool> pow2;
  for (const Tex& k : kinds) {
    const TextureHandle th = r.createTexture(k.format, k.w, k.h);
    const int bytes =
        k.format == TextureFormat::Argb8888 ? 4 : k.format == TextureFormat::Palette8 ? 1 : 2;
    std::vector<uint8_t> texels(std::size_t(k.w) * k.h * bytes);
    for (auto& b : texels) b = uint8_t(rng() % 3 == 0 ? 0 : rng());
    EXPECT_EQ(r.uploadTexture(th, texels.data(), k.w * bytes), Result::Ok);
    if (k.format == TextureFormat::Palette8) {
      std::vector<uint32_t> pal(256);
      for (auto& p : pal) p = uint32_t(rng());
      EXPECT_EQ(r.setTexturePalette(th, pal), Result::Ok);
    }
    textures.push_back(th);
    // x & (x - 1) is zero only for a power of two (or zero). 12x16 fails because 12 & 11 is 8,
    // while 1x1 passes.
    pow2.push_back((k.w & (k.w - 1)) == 0 && (k.h & (k.h - 1)) == 0);
  }

  // Positions reach 30% past each edge so that triangles get clipped, and u, v span -3 to 3 so
  // that addressing wraps or clamps.
  std::uniform_real_distribution<float> px(-0.3f * float(w), 1.3f * float(w)),
      py(-0.3f * float(h), 1.3f * float(h)), unit(0.0f, 1.0f), rhw(0.05f, 2.0f),
      uv(-3.0f, 3.0f);
  for (int d = 0; d < 40; ++d) {
    r.setState(randomState(rng, textures, pow2));
    // 3, 6, 9 or 12 vertices, so one to four triangles per draw.
    std::vector<Vertex> vs(3 * (1 + rng() % 4));
    for (Vertex& v : vs) {
      v.x = px(rng);
      v.y = py(rng);
      v.z = unit(rng);
      v.rhw = rhw(rng);
      v.diffuse = uint32_t(rng());
      v.specular = uint32_t(rng());
      v.u = uv(rng);
      v.v = uv(rng);
    }
    EXPECT_EQ(r.draw(Primitive::TriangleList, vs), Result::Ok);
  }
  // Called before the buffers are returned and compared.
  r.finish();
  return surf;
}

TEST(WideSpans, RandomScenesMatchTheFourPixelLoops) {
  // A false return from turning wide spans on means the machine lacks AVX2, and the test is
  // skipped.
  if (!platform::raster3d::detail::setWideSpans(true)) GTEST_SKIP() << "no AVX2";
  struct Case {
    int w, h;
    ColorFormat f;
    DepthFormat df;
  };
  const Case cases[] = {{161, 67, ColorFormat::Rgb565, DepthFormat::U16},
                        {97, 83, ColorFormat::Xrgb8888, DepthFormat::F32},
                        {130, 41, ColorFormat::Rgb555, DepthFormat::U16},
                        {77, 50, ColorFormat::Rgb565, DepthFormat::F32},
                        {64, 64, ColorFormat::Xrgb8888, DepthFormat::None}};
  uint32_t seed = 7;
  for (const Case& c : cases) {
    // The seed keeps counting across cases, so the 300 scenes use seeds 7 to 306.
    for (int scene = 0; scene < 60; ++scene, ++seed) {
      SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " seed " << seed);
      platform::raster3d::detail::setWideSpans(false);
      const WideSurface narrow = drawScene(seed, c.w, c.h, c.f, c.df);
      platform::raster3d::detail::setWideSpans(true);
      const WideSurface wide = drawScene(seed, c.w, c.h, c.f, c.df);
      // ASSERT stops at the first scene that differs, and the trace names its size and seed.
      ASSERT_TRUE(wide.color == narrow.color);
      ASSERT_TRUE(wide.depth == narrow.depth);
    }
  }
}

}  // namespace
