// Random triangles drawn by the rasterizer and by the reference model, per
// state combination. Coverage and the integer paths must match exactly;
// paths that go through floating-point texture coordinates, depth or fog
// tables may differ by a little at texel and depth boundaries.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "tests/platform/raster3d/reference_model.h"

namespace {

using namespace platform::raster3d;

// Target size in pixels; random vertices reach 15 pixels past every edge, so clipping is always
// exercised.
constexpr int kW = 97, kH = 83;

// Standard reflected CRC-32 computed bit by bit. 0u - (c & 1) is all ones when the low bit is set,
// so it selects the polynomial without a branch. It is used only to compare whole frames.
uint32_t crc32(const void* data, std::size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// One state combination: set edits a default State, and textured picks the palettized texture or,
// with texture565, the 5-6-5 one. The remaining flags choose the buffer formats.
struct Combo {
  const char* name;
  std::function<void(State&)> set;
  bool textured;
  int tolerance;          // per channel
  double maxBadFraction;  // share of pixels allowed beyond the tolerance
  bool depth16 = false;   // 16-bit depth buffer instead of float
  bool target565 = false;
  bool texture565 = false;  // a 5-6-5 texture instead of the palettized one
  bool target555 = false;
};

// The texels of the 5-6-5 texture: few values, so the colour key finds them.
constexpr uint16_t k565Texels[] = {0x0000, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410};

struct Scene {
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;
};

// x and y run 15 pixels past each side, z covers 0..1, and rhw 0.2..2 gives w = 1 / rhw in 0.5..5.
// u and v run from -1 to 2, so both wrapping and clamping are reached. Colours are random 32-bit
// values, alpha included.
Vertex randomVertex(std::mt19937& rng) {
  std::uniform_real_distribution<float> px(-15.0f, kW + 15.0f), py(-15.0f, kH + 15.0f);
  std::uniform_real_distribution<float> z(0.0f, 1.0f), rhw(0.2f, 2.0f), uv(-1.0f, 2.0f);
  Vertex v;
  v.x = px(rng);
  v.y = py(rng);
  v.z = z(rng);
  v.rhw = rhw(rng);
  v.diffuse = uint32_t(rng());
  v.specular = uint32_t(rng());
  v.u = uv(rng);
  v.v = uv(rng);
  return v;
}

class ReferenceTest : public ::testing::TestWithParam<Combo> {};

TEST_P(ReferenceTest, RandomTrianglesMatchTheModel) {
  const Combo& combo = GetParam();
  // A fixed seed gives every combination the same texture and triangles on every run, so a failure
  // reproduces.
  std::mt19937 rng(12345);

  // A 16 x 8 palettized texture, so that the raw-texel colour key has
  // something to find; the palette has alpha so that blending sees it.
  constexpr int kTw = 16, kTh = 8;
  std::vector<uint32_t> palette(256);
  for (auto& p : palette) p = uint32_t(rng());
  // Entry 0 is opaque black, so a key of 0 finds it whether matched by index or by RGB.
  palette[0] = 0xFF000000u;
  std::vector<uint8_t> texels(kTw * kTh);
  // Only indices 0..5 occur, so index 0 appears often enough for the colour key to matter.
  for (auto& t : texels) t = uint8_t(rng() % 6);
  std::vector<uint16_t> texels565;
  if (combo.texture565) {
    for (int i = 0; i < kTw * kTh; ++i) texels565.push_back(k565Texels[rng() % 6]);
  }

  Rasterizer r{1};
  constexpr uint32_t kClear = 0xFF203040u;
  std::vector<uint32_t> color(kW * kH, kClear);
  const bool target16 = combo.target565 || combo.target555;
  // Both sides go through the same pack and expand pair for 16-bit targets, so only rasterization
  // differences remain.
  auto pack16 = [&](uint32_t c) {
    return combo.target555 ? refmodel::pack555(c) : refmodel::pack565(c);
  };
  auto expand16 = [&](uint16_t v) {
    return combo.target555 ? refmodel::expand555(v) : refmodel::expand565(v);
  };
  std::vector<uint16_t> color16(kW * kH, pack16(kClear));
  std::vector<float> depth(kW * kH, 0.5f);
  // 32768 is the middle of the 16-bit range, like 0.5 in the float buffer, so both less and
  // greater comparisons pass for some pixels.
  std::vector<uint16_t> depth16(kW * kH, 32768);
  Target t;
  t.color = color.data();
  t.width = kW;
  t.height = kH;
  t.pitch = kW * 4;
  t.format = ColorFormat::Xrgb8888;
  if (target16) {
    t.color = color16.data();
    t.pitch = kW * 2;
    t.format = combo.target555 ? ColorFormat::Rgb555 : ColorFormat::Rgb565;
  }
  t.depth = depth.data();
  t.depthPitch = kW * 4;
  t.depthFormat = DepthFormat::F32;
  if (combo.depth16) {
    t.depth = depth16.data();
    t.depthPitch = kW * 2;
    t.depthFormat = DepthFormat::U16;
  }
  ASSERT_EQ(r.setTarget(t), Result::Ok);

  refmodel::Frame fb;
  fb.w = kW;
  fb.h = kH;
  fb.color = color;
  fb.rgb565 = combo.target565;
  fb.rgb555 = combo.target555;
  // The model works in 32-bit colour; it starts from the expanded 16-bit clear value, so both
  // sides begin equal.
  if (target16) std::fill(fb.color.begin(), fb.color.end(), expand16(color16[0]));
  fb.depth = depth;
  fb.depth16 = combo.depth16;
  // The model keeps 16-bit depth as floats on the integer scale, starting from the same 32768.
  if (combo.depth16) std::fill(fb.depth.begin(), fb.depth.end(), 32768.0f);
  refmodel::Texture rtex;
  rtex.w = kTw;
  rtex.h = kTh;
  if (combo.texture565) {
    for (uint16_t v : texels565) {
      // raw keeps the stored texel for the colour key; argb is its decoded colour for shading.
      rtex.raw.push_back(v);
      rtex.argb.push_back(refmodel::expand565(v));
    }
  } else {
    for (uint8_t i : texels) {
      rtex.raw.push_back(i);
      rtex.argb.push_back(palette[i]);
    }
  }

  State st;
  if (combo.textured && combo.texture565) {
    st.texture = r.createTexture(TextureFormat::Rgb565, kTw, kTh);
    ASSERT_NE(st.texture, 0u);
    ASSERT_EQ(r.uploadTexture(st.texture, texels565.data(), kTw * 2), Result::Ok);
  } else if (combo.textured) {
    st.texture = r.createTexture(TextureFormat::Palette8, kTw, kTh);
    ASSERT_NE(st.texture, 0u);
    ASSERT_EQ(r.setTexturePalette(st.texture, palette), Result::Ok);
    ASSERT_EQ(r.uploadTexture(st.texture, texels.data(), kTw), Result::Ok);
  }
  // The combination edits st after the texture handle is set and before setState. The same st then
  // goes to the model, so both sides see identical state.
  combo.set(st);
  r.setState(st);

  for (int i = 0; i < 60; ++i) {
    Vertex v[3] = {randomVertex(rng), randomVertex(rng), randomVertex(rng)};
    ASSERT_EQ(r.draw(Primitive::TriangleList, v), Result::Ok);
    // The model draws the same triangle with the same state into fb, and gets the texture only for
    // textured combinations.
    refmodel::triangle(fb, st, combo.textured ? &rtex : nullptr, v[0], v[1], v[2], v[0]);
  }

  if (target16) {
    // The rasterizer's 16-bit output is expanded with the same function the model used, so the
    // comparison is made in 32 bits.
    for (int i = 0; i < kW * kH; ++i) color[i] = expand16(color16[i]);
  }
  int bad = 0, worst = 0;
  for (int i = 0; i < kW * kH; ++i) {
    int diff = 0;
    // Shifts 0, 8 and 16 take blue, green and red; alpha is left out of the per-pixel difference.
    for (int s = 0; s < 24; s += 8)
      diff = std::max(diff, std::abs(refmodel::ch(color[i], s) - refmodel::ch(fb.color[i], s)));
    worst = std::max(worst, diff);
    if (diff > combo.tolerance) ++bad;
  }
  // At 0.002 of 97 x 83 = 8051 pixels, int(16.1) = 16 pixels may exceed the tolerance.
  EXPECT_LE(bad, int(combo.maxBadFraction * kW * kH))
      << combo.name << ": " << bad << " pixels differ, worst by " << worst;
  // Exact combinations also compare checksums of the whole frames, so alpha bytes must agree as
  // well.
  if (combo.tolerance == 0 && combo.maxBadFraction == 0.0) {
    EXPECT_EQ(crc32(color.data(), color.size() * 4), crc32(fb.color.data(), fb.color.size() * 4));
  }
}

// Fields are positional in Combo order: name, state edit, textured, tolerance, maxBadFraction,
// then depth16, target565, texture565 and target555.
const Combo kCombos[] = {
    {"FlatUntextured", [](State& s) { s.shade = Shade::Flat; }, false, 0, 0.0},
    {"FlatBlendedAlphaTested",
     [](State& s) {
       s.shade = Shade::Flat;
       s.blend = true;
       s.srcBlend = BlendFactor::SrcAlpha;
       s.dstBlend = BlendFactor::InvSrcAlpha;
       s.alphaTest = true;
       s.alphaFunc = Compare::Greater;
       // Only fragments whose alpha is above 100 pass.
       s.alphaRef = 100;
     },
     false, 0, 0.0},
    {"FlatAdditiveHalfPixelCentres",
     [](State& s) {
       s.shade = Shade::Flat;
       s.blend = true;
       s.srcBlend = BlendFactor::One;
       s.dstBlend = BlendFactor::One;
       s.halfPixelCenters = true;
       // The clip is x0, y0, x1, y1 with half-open bounds, so x runs 5..79 and y 7..69. Centres at
       // +0.5 shift which pixels an edge takes, and both sides must agree exactly.
       s.clip = {5, 7, 80, 70};
     },
     false, 0, 0.0},
    {"GouraudAffine", [](State& s) { s.perspective = false; }, false, 1, 0.0},
    {"GouraudPerspectiveSpecular", [](State& s) { s.specular = true; }, false, 1, 0.0},
    {"TexturedPointModulate", [](State&) {}, true, 1, 0.002},
    {"TexturedPointDecalClamp",
     [](State& s) {
       s.textureBlend = TextureBlend::Decal;
       s.addressU = Address::Clamp;
       s.addressV = Address::Clamp;
     },
     true, 0, 0.002},
    {"TexturedBilinearModulateAlpha",
     [](State& s) {
       s.filter = Filter::Bilinear;
       s.textureBlend = TextureBlend::ModulateAlpha;
     },
     true, 2, 0.002},
    {"TexturedColourKeyAdd",
     [](State& s) {
       s.textureBlend = TextureBlend::Add;
       s.colorKey = true;
       // Key value 0 compared with raw texels, that is palette index 0.
       s.colorKeyValue = 0;
     },
     true, 1, 0.002},
    {"TexturedDecalAlphaRgbKey",
     [](State& s) {
       s.textureBlend = TextureBlend::DecalAlpha;
       s.colorKey = true;
       // Rgb matching compares decoded colour, so opaque black palette entry 0 is keyed.
       s.colorKeyMatch = ColorKeyMatch::Rgb;
       s.colorKeyValue = 0;
     },
     true, 1, 0.002},
    {"DepthGreaterEqualZ",
     [](State& s) {
       s.depthTest = true;
       s.depthWrite = true;
       s.depthFunc = Compare::GreaterEqual;
       s.shade = Shade::Flat;
     },
     false, 0, 0.002},
    {"DepthLessEqualW",
     [](State& s) {
       s.depthTest = true;
       s.depthWrite = true;
       s.depthFunc = Compare::LessEqual;
       // Depth compares w = 1 / rhw instead of z, and LessEqual keeps the nearer w.
       s.depthSource = DepthSource::W;
       s.shade = Shade::Flat;
     },
     false, 0, 0.002},
    {"Depth16GreaterEqualTexturedGouraud",
     [](State& s) {
       s.depthTest = true;
       s.depthWrite = true;
       s.depthFunc = Compare::GreaterEqual;
     },
     true, 1, 0.002, true},
    {"Depth16LessEqualWBlendedSpecular",
     [](State& s) {
       s.depthTest = true;
       s.depthWrite = true;
       s.depthFunc = Compare::LessEqual;
       s.depthSource = DepthSource::W;
       s.specular = true;
       s.blend = true;
       s.srcBlend = BlendFactor::InvSrcColor;
       s.dstBlend = BlendFactor::DestColor;
     },
     false, 1, 0.002, true},
    {"Depth16AffineSpecularTextured565",
     [](State& s) {
       s.depthTest = true;
       s.depthWrite = true;
       s.depthFunc = Compare::GreaterEqual;
       s.perspective = false;
       s.specular = true;
       s.textureBlend = TextureBlend::ModulateAlpha;
     },
     true, 1, 0.002, true, true},
    {"Depth16NotEqualFlatKeyedAlphaTested",
     [](State& s) {
       s.depthTest = true;
       s.depthWrite = true;
       s.depthFunc = Compare::NotEqual;
       s.shade = Shade::Flat;
       s.colorKey = true;
       s.alphaTest = true;
       s.alphaFunc = Compare::Less;
       // Flat shading with both the colour key, at State's default value, and an alpha test
       // passing alpha below 200.
       s.alphaRef = 200;
     },
     true, 0, 0.002, true},
    {"VertexFogBlended",
     [](State& s) {
       s.fog = Fog::Vertex;
       // The fog colour is plain RGB, without alpha.
       s.fogColor = 0x80C0E0;
       s.blend = true;
       s.srcBlend = BlendFactor::SrcAlpha;
       s.dstBlend = BlendFactor::One;
     },
     false, 1, 0.0},
    {"TableFogLinearTextured",
     [](State& s) {
       s.fog = Fog::Table;
       s.fogTableMode = FogTableMode::Linear;
       s.fogStart = 0.6f;
       // The ramp runs from w 0.6 to w 3, while w lies in 0.5..5, so pixels fall before, inside
       // and beyond it.
       s.fogEnd = 3.0f;
       s.fogColor = 0x405060;
     },
     true, 2, 0.002},
    {"TableFogExp2CullCcw",
     [](State& s) {
       s.fog = Fog::Table;
       s.fogTableMode = FogTableMode::Exp2;
       s.fogDensity = 0.7f;
       s.fogColor = 0xFFFFFF;
       // Counter-clockwise triangles are culled on both sides, so the two winding decisions must
       // agree.
       s.cull = Cull::CounterClockwise;
     },
     false, 1, 0.0},
    {"TableFogLookupTextured",
     [](State& s) {
       s.fog = Fog::Table;
       s.fogTableMode = FogTableMode::Lookup;
       // A ramp with a step in it: 0 near, full fog from w = 3 on.
       for (int i = 0; i < kFogLookupEntries; ++i)
         s.fogLookup[size_t(i)] = uint8_t(i < 2 ? 0 : i < 6 ? 40 * i : 255);
       // Entries 2..5 hold 80, 120, 160 and 200; every later entry is 255.
       s.fogColor = 0x6080A0;
     },
     true, 2, 0.002},
    {"TableFogExpTextured",
     [](State& s) {
       s.fog = Fog::Table;
       s.fogTableMode = FogTableMode::Exp;
       s.fogDensity = 0.9f;
       s.fogColor = 0x20A040;
     },
     true, 2, 0.002},
    // A 5-6-5 target stores by truncation, so a difference of one step in
    // 8 bits before it can show as a whole 5-bit step (8 or 9) after it.
    {"Target565FlatUntextured", [](State& s) { s.shade = Shade::Flat; }, false, 0, 0.0, false,
     true},
    {"Target565Texture565DecalKeyed",
     [](State& s) {
       s.textureBlend = TextureBlend::Decal;
       s.colorKey = true;
       // 0xF800 is one of the k565Texels values, so some texels are keyed out.
       s.colorKeyValue = 0xF800;
     },
     true, 0, 0.002, false, true, true},
    {"Target565Texture565ModulateBlendedDepth16",
     [](State& s) {
       s.depthTest = true;
       s.depthWrite = true;
       s.depthFunc = Compare::GreaterEqual;
       s.blend = true;
       s.srcBlend = BlendFactor::SrcAlpha;
       s.dstBlend = BlendFactor::InvSrcAlpha;
     },
     true, 9, 0.002, true, true, true},
    {"Target565Texture565BilinearExpFog",
     [](State& s) {
       s.filter = Filter::Bilinear;
       s.fog = Fog::Table;
       s.fogTableMode = FogTableMode::Exp;
       s.fogDensity = 0.5f;
       s.fogColor = 0xC0C0C0;
     },
     true, 9, 0.002, false, true, true},
    // The usual textured state with every stage on: depth-tested
    // perspective bilinear texturing, table fog and alpha blending.
    {"Depth16BilinearTableFogBlended",
     [](State& s) {
       s.depthTest = true;
       s.depthFunc = Compare::GreaterEqual;
       s.filter = Filter::Bilinear;
       s.textureBlend = TextureBlend::ModulateAlpha;
       s.fog = Fog::Table;
       s.fogTableMode = FogTableMode::Exp2;
       s.fogDensity = 0.6f;
       s.fogColor = 0x3060A0;
       s.blend = true;
       s.srcBlend = BlendFactor::SrcAlpha;
       s.dstBlend = BlendFactor::InvSrcAlpha;
     },
     true, 2, 0.002, true},
    {"Target555Texture565BilinearVertexFogBlendedDepth16",
     [](State& s) {
       s.depthTest = true;
       s.depthWrite = true;
       s.depthFunc = Compare::GreaterEqual;
       s.filter = Filter::Bilinear;
       s.fog = Fog::Vertex;
       s.fogColor = 0xE08020;
       s.blend = true;
       s.srcBlend = BlendFactor::InvSrcColor;
       s.dstBlend = BlendFactor::DestColor;
     },
     true, 9, 0.002, true, false, true, true},
};

// Instances are named by Combo::name, so each combination passes or fails on its own.
INSTANTIATE_TEST_SUITE_P(Combos, ReferenceTest, ::testing::ValuesIn(kCombos),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
