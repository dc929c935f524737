/*
 * Checks the Glide-compatible device, reached through the platform library registry, against the
 * software rasterizer and in its texture, frame-lock, input-checking and registration behaviour.
 * Each fixture test registers the libraries, makes a 64x64 popup window and looks entry points up
 * by their decorated names through Glide3, as a client would; open then initialises the device and
 * opens it on that window. Drawing goes through the looked-up functions, and glideFrame(3) reads
 * the resulting frame back for comparison. TearDown resets the device, restores the default
 * texture memory size and clears the library registry, so each test starts from the same state.
 */
#include "platform/glide/glide.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/glide/glide_api.h"
#include "platform/os/library.h"
#include "platform/raster3d/raster3d.h"
#include "platform/window/window.h"

namespace {

using namespace platform::glide;
namespace r3 = platform::raster3d;

// Bitwise reflected CRC-32. The register starts at all ones and each byte is XORed into its low
// bits. Each of the eight shifts XORs in the polynomial only when the bit shifted out was 1: 0u -
// (crc & 1u) is either all ones or zero, so the AND works as a branchless mask. The result is
// inverted at the end. Here it only compares two pixel buffers byte for byte.
uint32_t crc32(const void* data, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// One client vertex as 15 floats. The tests fill index 0 and 1 with x and y, 3 to 5 and 7 with
// colour channels, 8 with q, and 9 and 10 with texture coordinates. The byte offsets given to the
// layout are these indices times four: 0, 12, 24, 28, 32 and 36 for indices 0, 3, 6, 7, 8 and 9.
struct V {
  float f[15];
};

// The newer library's entry points, looked up as the client does.
struct Glide3 {
  platform::Library lib = platform::loadLibrary(kGlide3File);
  template <typename Fn>
  Fn* get(const char* name) {
    // Fn must be the signature that the exported name really has, because the cast cannot check
    // it.
    return reinterpret_cast<Fn*>(platform::getProcAddress(lib, name));
  }
};

class GlideStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGlide();
    registerGlideLibraries(true, true);
    platform::registerWindowClass("GlideStandInTest", 0, &platform::defWindowProc);
    window_ = platform::createWindow(0, "GlideStandInTest", "t", platform::WS_POPUP, 0, 0, 64, 64);
  }
  // The device is reset before the registry and the window go. Texture memory is put back because
  // TexturesFollowMemoryAndPalette shrinks it.
  void TearDown() override {
    resetGlide();
    setGlideTextureMemory(kDefaultTextureMemory);
    platform::resetLibraries();
    platform::destroyWindow(window_);
  }
  // Opens the newer device at 640x480 with the client's vertex layout.
  void open(Glide3& g) {
    // Init has to come before the window open; BadInputIsRefusedAndChecked shows that an open
    // called first fails.
    g.get<GrGlideInitFn>("_grGlideInit@0")();
    // Each call gives an attribute code, a byte offset into V and a mode. Dividing an offset by
    // four gives the float it reads: 12 is f[3], 32 is f[8] and 36 is f[9].
    auto layout = g.get<Gr3VertexLayoutFn>("_grVertexLayout@12");
    layout(0x01, 0, 1);
    layout(0x20, 12, 1);
    layout(0x02, 24, 1);
    layout(0x10, 28, 1);
    layout(0x04, 32, 1);
    layout(0x40, 36, 1);
    // A zero handle means the window did not open.
    ASSERT_NE(g.get<Gr3SstWinOpenFn>("_grSstWinOpen@28")(reinterpret_cast<uintptr_t>(window_), 7, 0,
                                                         0, 0, 3, 1),
              0u);
  }
  platform::Window window_ = nullptr;
};

// One drawing configuration. Each flag switches the matching device call and the matching
// reference-state field together.
struct Case {
  const char* name;
  bool textured, bilinear, chroma, additive, fog, depth;
};

// For each case, the same state goes to the device and to a reference Rasterizer that draws into a
// 640x480 RGB565 target with float depth. The same 60 seeded triangles go to both, and the two
// colour buffers must have equal CRCs.
TEST_F(GlideStandInTest, DrawsAsTheRasterizerDoesWithTheSameState) {
  const Case cases[] = {
      {"Gouraud", false, false, false, false, false, false},
      {"TexturedPoint", true, false, false, false, false, true},
      {"TexturedBilinearKeyed", true, true, true, false, false, true},
      {"Additive", true, false, true, true, false, false},
      {"TableFog", true, false, false, false, true, true},
  };
  // A 64x64 texture of palette indices with black (index 0) holes.
  std::vector<uint8_t> texels(64 * 64);
  std::array<uint32_t, 256> palette{};
  std::mt19937 texRng(7);
  for (auto& t : texels) t = uint8_t(texRng() % 8);
  // Entries 1 to 255 get a random RGB with full alpha. Entry 0 is forced to opaque black, so the
  // chroma key value 0 matches the index-0 texels exactly. Since indices run 0 to 7, about one
  // texel in eight is a hole.
  for (int i = 1; i < 256; ++i) palette[size_t(i)] = 0xFF000000u | (texRng() & 0xFFFFFF);
  palette[0] = 0xFF000000u;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh Glide3, an open and a shutdown at the end of the loop, so no device
    // state carries over between cases.
    Glide3 g;
    open(g);
    std::vector<uint16_t> color(640 * 480);
    // Depth starts at FLT_MAX so the first fragment at each pixel passes the LessEqual test.
    std::vector<float> depth(640 * 480, FLT_MAX);
    r3::Rasterizer ref{1};
    // Strides are in bytes: 640 pixels times 2 for RGB565 is 1280, and 640 times 4 for F32 depth
    // is 2560.
    r3::Target t{color.data(),        640, 480, 1280, r3::ColorFormat::Rgb565, depth.data(), 2560,
                 r3::DepthFormat::F32};
    ASSERT_EQ(ref.setTarget(t), r3::Result::Ok);
    const r3::TextureHandle tex = ref.createTexture(r3::TextureFormat::Palette8, 64, 64);
    ref.uploadTexture(tex, texels.data(), 64);
    ref.setTexturePalette(tex, palette);

    // The device's state, and the rasterizer's state it must come to.
    g.get<GrBufferClearFn>("_grBufferClear@12")(0x203040, 0, 0xFFFF);
    // The reference clear adds the full alpha byte to the same 0x203040 colour.
    ref.clearColor({0, 0, 640, 480}, 0xFF203040u);
    // The fill lambda below computes the first two fields as countr_zero(side), so 6 stands for a
    // 64-texel side (2^6 = 64).
    GrTexInfo info{6, 6, 0, kFormatPalette8, texels.data()};
    g.get<GrTexDownloadMipMapFn>("_grTexDownloadMipMap@16")(0, 8192, 3, &info);
    g.get<Gr3TexDownloadTableFn>("_grTexDownloadTable@8")(kTablePalette, palette.data());
    // The source must name the same address (8192) and info as the download, so that the device
    // draws those bytes.
    g.get<GrTexSourceFn>("_grTexSource@16")(0, 8192, 3, &info);
    r3::State s;
    s.perspective = true;
    // Device vertices carry q in f[8], and the reference vertices take the same q as their fourth
    // field, so both sides interpolate and depth-test on the same value.
    s.depthSource = r3::DepthSource::W;
    g.get<GrDepthBufferModeFn>("_grDepthBufferMode@4")(c.depth ? 2 : 0);
    g.get<GrDepthBufferFunctionFn>("_grDepthBufferFunction@4")(3);
    g.get<GrDepthMaskFn>("_grDepthMask@4")(1);
    s.depthTest = s.depthWrite = c.depth;
    s.depthFunc = r3::Compare::LessEqual;
    if (c.textured) {
      g.get<GrCombineFn>("_grColorCombine@20")(3, 1, 0, 1, 0);
      g.get<GrTexCombineFn>("_grTexCombine@28")(0, 1, 0, 0, 0, 0, 0);
      s.texture = tex;
      s.textureBlend = r3::TextureBlend::Modulate;
    } else {
      g.get<GrCombineFn>("_grColorCombine@20")(1, 0, 0, 2, 0);
    }
    g.get<GrCombineFn>("_grAlphaCombine@20")(1, 0, 0, 2, 0);
    g.get<GrTexFilterModeFn>("_grTexFilterMode@12")(0, c.bilinear, c.bilinear);
    s.filter = c.bilinear ? r3::Filter::Bilinear : r3::Filter::Point;
    g.get<GrChromakeyModeFn>("_grChromakeyMode@4")(c.chroma);
    g.get<GrChromakeyValueFn>("_grChromakeyValue@4")(0);
    // The reference key is on only when texturing. No case sets chroma without a texture, so the
    // two sides always agree.
    s.colorKey = c.chroma && c.textured;
    s.colorKeyMatch = r3::ColorKeyMatch::Rgb;
    if (c.additive) {
      g.get<GrAlphaBlendFunctionFn>("_grAlphaBlendFunction@16")(1, 4, 4, 0);
      s.blend = true;
      s.srcBlend = r3::BlendFactor::SrcAlpha;
      s.dstBlend = r3::BlendFactor::One;
    }
    if (c.fog) {
      uint8_t table[64];
      // The device's helper fills the 64-entry table, and the very same bytes are copied into the
      // reference lookup. This compares how the table is applied, not how it is generated.
      g.get<GuFogGenerateExp2Fn>("_guFogGenerateExp2@8")(table, 0.3f);
      g.get<GrFogTableFn>("_grFogTable@4")(table);
      g.get<GrFogColorValueFn>("_grFogColorValue@4")(0x8090A0);
      g.get<GrFogModeFn>("_grFogMode@4")(2);
      s.fog = r3::Fog::Table;
      s.fogTableMode = r3::FogTableMode::Lookup;
      std::memcpy(s.fogLookup.data(), table, 64);
      s.fogColor = 0x8090A0;
    }
    ref.setState(s);

    // Seeded triangles, half of them with the snap offset on x and y.
    std::mt19937 rng(1234);
    // Picks a value on a 10000-step grid over [lo, hi). For example, uni(-40, 680) with rng() %
    // 10000 = 5000 gives -40 + 720 * 0.5 = 320.
    auto uni = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 10000) / 10000.0f; };
    auto draw = g.get<GrDrawTriangleFn>("_grDrawTriangle@12");
    for (int tri = 0; tri < 60; ++tri) {
      V v[3] = {};
      r3::Vertex rv[3];
      // Even triangles add kSnapOffset to x and y on the device side only. The reference gets the
      // plain coordinates, so the test expects the device to take the offset back off before
      // rasterising.
      const bool snapped = tri % 2 == 0;
      for (int i = 0; i < 3; ++i) {
        // Coordinates are truncated to sixteenths, so both sides start from the same value: 100.07
        // * 16 = 1601.12, which truncates to 1601 and gives 100.0625. The ranges reach 40 pixels
        // past each edge, so some triangles leave the frame.
        const float x = float(int(uni(-40, 680) * 16)) / 16,
                    y = float(int(uni(-40, 520) * 16)) / 16;
        const float q = uni(0.05f, 2.0f);
        const float r = float(rng() % 256), gg = float(rng() % 256), b = float(rng() % 256),
                    a = float(rng() % 256);
        // Device coordinates are multiplied by q. The reference divides by q to undo that and by
        // 256 to turn 256ths into its units; for example, sow = 192 * q gives 0.75.
        const float sow = uni(-128, 384) * q, tow = uni(-128, 384) * q;
        float* f = v[i].f;
        f[0] = snapped ? x + kSnapOffset : x;
        f[1] = snapped ? y + kSnapOffset : y;
        f[3] = r, f[4] = gg, f[5] = b, f[6] = 0, f[7] = a, f[8] = q, f[9] = sow, f[10] = tow;
        // The reference packs the same 0-255 channel values as ARGB. For example, a=255, r=16,
        // g=32, b=48 gives 0xFF102030.
        rv[i] = {x,
                 y,
                 0.0f,
                 q,
                 uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(gg) << 8 | uint32_t(b),
                 0xFF000000u,
                 sow / q / 256.0f,
                 tow / q / 256.0f};
      }
      draw(&v[0], &v[1], &v[2]);
      ref.draw(r3::Primitive::TriangleList, rv);
    }
    const GlideFrame frame = glideFrame(3);
    // The pixel counts must match before the bytes, two per pixel, are compared.
    ASSERT_EQ(frame.pixels.size(), color.size());
    EXPECT_EQ(crc32(frame.pixels.data(), frame.pixels.size() * 2),
              crc32(color.data(), color.size() * 2));
    EXPECT_NE(crc32(color.data(), color.size() * 2), 0u);
    g.get<GrGlideShutdownFn>("_grGlideShutdown@0")();
  }
}

// Textures drawn are what texture memory holds at the source address with
// the palette of the moment: after a download over them, a download of the
// same bytes elsewhere, a palette change and back, and after so many other
// textures that the ones made first are let go.
TEST_F(GlideStandInTest, TexturesFollowMemoryAndPalette) {
  // Two 4096-byte blocks of texture memory. A 64x64 texture of 8-bit indices is 64 * 64 = 4096
  // bytes, so addresses 0 and 4096 hold one each.
  setGlideTextureMemory(2 * 4096);
  Glide3 g;
  open(g);
  auto download = g.get<GrTexDownloadMipMapFn>("_grTexDownloadMipMap@16");
  auto table = g.get<Gr3TexDownloadTableFn>("_grTexDownloadTable@8");
  auto source = g.get<GrTexSourceFn>("_grTexSource@16");
  auto draw = g.get<GrDrawTriangleFn>("_grDrawTriangle@12");
  g.get<GrCombineFn>("_grColorCombine@20")(3, 1, 0, 1, 0);
  g.get<GrTexCombineFn>("_grTexCombine@28")(0, 1, 0, 0, 0, 0, 0);
  g.get<GrCombineFn>("_grAlphaCombine@20")(3, 1, 0, 1, 0);
  g.get<GrTexFilterModeFn>("_grTexFilterMode@12")(0, 0, 0);
  g.get<GrDepthBufferModeFn>("_grDepthBufferMode@4")(0);

  // The texel at (s, t) (in 256ths of the texture) of the 64x64 texture at
  // the address, as drawn on a white square.
  auto texel = [&](uint32_t address, float s, float t) {
    // The null data pointer means the source only points at memory. What gets drawn is whatever
    // was last downloaded at the address.
    GrTexInfo info{6, 6, 0, kFormatPalette8, nullptr};
    source(0, address, 3, &info);
    V v[4] = {};
    // Two triangles cover a 16x16 square. Pixel (8, 8) is row 8 of the 640-wide frame, well
    // inside. Since s and t are the same at all four vertices, every pixel samples one texel.
    const float xy[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    for (int i = 0; i < 4; ++i) {
      float* f = v[i].f;
      f[0] = xy[i][0], f[1] = xy[i][1];
      // White vertex colour and q of 1 mean modulation keeps the texel colour and s and t are used
      // as given.
      f[3] = f[4] = f[5] = f[7] = 255;
      f[8] = 1, f[9] = s, f[10] = t;
    }
    draw(&v[0], &v[1], &v[2]);
    draw(&v[0], &v[2], &v[3]);
    return glideFrame(3).pixels[8 * 640 + 8];
  };
  auto fill = [&](uint32_t address, uint8_t index, int side) {
    std::vector<uint8_t> texels(size_t(side * side), index);
    // lod is log2 of the side: 64 gives 6 and 8 gives 3. This holds only for power-of-two sides.
    const int32_t lod = std::countr_zero(unsigned(side));
    GrTexInfo info{lod, lod, 0, kFormatPalette8, texels.data()};
    download(0, address, 3, &info);
  };
  std::array<uint32_t, 256> warm{}, cold{};
  // Only indices 1 and 2 are drawn. In RGB565, 0xFF0000 is 0xF800, 0x00FF00 is 0x07E0, 0x0000FF is
  // 0x001F and white is 0xFFFF.
  warm[1] = 0xFF0000, warm[2] = 0x00FF00;
  cold[1] = 0x0000FF, cold[2] = 0xFFFFFF;
  table(kTablePalette, warm.data());

  fill(0, 1, 64);
  EXPECT_EQ(texel(0, 128, 128), 0xF800);
  // New bytes at an address that was already drawn from must change what is drawn.
  fill(0, 2, 64);
  EXPECT_EQ(texel(0, 128, 128), 0x07E0);
  fill(4096, 1, 64);  // the first texture's bytes again, elsewhere
  EXPECT_EQ(texel(4096, 128, 128), 0xF800);
  // The copy at 4096 must leave address 0 alone, and address 0 now holds index 2.
  EXPECT_EQ(texel(0, 128, 128), 0x07E0);
  // A palette change recolours both textures with no new download, and switching back must give
  // the earlier colours again.
  table(kTablePalette, cold.data());
  EXPECT_EQ(texel(4096, 128, 128), 0x001F);
  EXPECT_EQ(texel(0, 128, 128), 0xFFFF);
  table(kTablePalette, warm.data());
  EXPECT_EQ(texel(4096, 128, 128), 0xF800);
  // An 8x8 texture over the first row of the one at 4096.
  fill(4096, 2, 8);
  // The 8x8 texture covers the first 64 bytes at 4096. s = t = 1 in 256ths falls on texel (0, 0)
  // of the 64x64 view (1/256 * 64 = 0.25), which now holds index 2. Texel (32, 32) at 128 keeps
  // index 1.
  EXPECT_EQ(texel(4096, 1, 1), 0x07E0);
  EXPECT_EQ(texel(4096, 128, 128), 0xF800);

  // Hundreds of different textures through one place, then the first ones.
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> texels(64 * 64, 1);
    texels[size_t(i)] = 2;
    GrTexInfo info{6, 6, 0, kFormatPalette8, texels.data()};
    download(0, 0, 3, &info);
    ASSERT_EQ(texel(0, 128, 128), 0xF800);
  }
  // After the churn, both addresses must still draw their latest bytes. Texel (0, 0) at 4096 is
  // back to index 1 from the full-size fill.
  fill(0, 2, 64);
  EXPECT_EQ(texel(0, 128, 128), 0x07E0);
  fill(4096, 1, 64);
  EXPECT_EQ(texel(4096, 1, 1), 0xF800);
}

// A lock waits for the draws before it (queued on other threads) and hands
// out the frame itself; a write lands under the draws after the unlock.
TEST_F(GlideStandInTest, FrameLocksSeeEveryEarlierDraw) {
  Glide3 g;
  open(g);
  auto lock = g.get<GrLfbLockFn>("_grLfbLock@24");
  auto unlock = g.get<GrLfbUnlockFn>("_grLfbUnlock@8");
  g.get<GrBufferClearFn>("_grBufferClear@12")(0x000000, 0, 0xFFFF);
  g.get<GrCombineFn>("_grColorCombine@20")(1, 0, 0, 2, 0);
  auto draw = g.get<GrDrawTriangleFn>("_grDrawTriangle@12");
  auto vertex = [](float x, float y) {
    V v{};
    v.f[0] = x, v.f[1] = y, v.f[3] = 255, v.f[8] = 1;  // red, q 1
    return v;
  };
  // The triangle covers the upper-left half of the frame: (10, 10) is inside it and (630, 470)
  // lies past its diagonal.
  V a = vertex(0, 0), b = vertex(640, 0), c = vertex(0, 480);
  draw(&a, &b, &c);

  GrLfbInfo info;
  info.size = sizeof info;
  // A lock that succeeds returns 1 and fills info. info.size has to be set first, because a record
  // that reports a smaller size is refused below.
  ASSERT_EQ(lock(0, kBufferBack, kLfbWriteModeAny, kOriginUpperLeft, 0, &info), 1);
  ASSERT_NE(info.lfbPtr, nullptr);
  // 640 pixels at 2 bytes each. The lock asked for any mode and reports back the 565 format it
  // hands out.
  EXPECT_EQ(info.strideInBytes, 1280u);
  EXPECT_EQ(info.writeMode, kLfbWriteMode565);
  const auto* px = static_cast<const uint16_t*>(info.lfbPtr);
  EXPECT_EQ(px[10 * 640 + 10], 0xF800);  // under the triangle
  EXPECT_EQ(px[470 * 640 + 630], 0x0000);
  EXPECT_EQ(unlock(0, kBufferBack), 1);
  EXPECT_EQ(unlock(0, kBufferBack), 0);  // not held any more

  // The two stores hit one pixel outside the first triangle and one under it.
  ASSERT_EQ(lock(kLfbWrite, kBufferBack, kLfbWriteMode565, kOriginUpperLeft, 0, &info), 1);
  auto* out = static_cast<uint16_t*>(info.lfbPtr);
  out[470 * 640 + 630] = 0x001F;
  out[10 * 640 + 10] = 0x001F;
  EXPECT_EQ(unlock(kLfbWrite, kBufferBack), 1);
  V d = vertex(0, 0), e = vertex(32, 0), f = vertex(0, 32);
  // This small triangle over (10, 10) is drawn after the unlock. It covers the written blue there,
  // while (630, 470) keeps the write.
  draw(&d, &e, &f);
  const GlideFrame frame = glideFrame(3);
  EXPECT_EQ(frame.pixels[470 * 640 + 630], 0x001F);
  EXPECT_EQ(frame.pixels[10 * 640 + 10], 0xF800);

  // Refused: the front buffer, another write format or origin, a record
  // too small.
  EXPECT_EQ(lock(0, kBufferFront, kLfbWriteModeAny, kOriginUpperLeft, 0, &info), 0);
  EXPECT_EQ(lock(kLfbWrite, kBufferBack, 1, kOriginUpperLeft, 0, &info), 0);
  EXPECT_EQ(lock(0, kBufferBack, kLfbWriteModeAny, 1, 0, &info), 0);
  EXPECT_EQ(lock(0, kBufferBack, kLfbWriteModeAny, kOriginUpperLeft, 0, nullptr), 0);
  info.size = 4;
  // A size of 4 is smaller than the GrLfbInfo record.
  EXPECT_EQ(lock(0, kBufferBack, kLfbWriteModeAny, kOriginUpperLeft, 0, &info), 0);
}

// open is not called here. The device is brought up step by step so that each refusal along the
// way can be checked.
TEST_F(GlideStandInTest, BadInputIsRefusedAndChecked) {
  Glide3 g;
  // No window before the device is initialised, and none without a window.
  auto winOpen = g.get<Gr3SstWinOpenFn>("_grSstWinOpen@28");
  EXPECT_EQ(winOpen(reinterpret_cast<uintptr_t>(window_), 7, 0, 0, 0, 3, 1), 0u);
  g.get<GrGlideInitFn>("_grGlideInit@0")();
  EXPECT_EQ(winOpen(0, 7, 0, 0, 0, 3, 1), 0u);
  // A resolution argument of 42 is refused as well.
  EXPECT_EQ(winOpen(reinterpret_cast<uintptr_t>(window_), 42, 0, 0, 0, 3, 1), 0u);
  // Resolution 0xFF takes the window's inside.
  EXPECT_NE(winOpen(reinterpret_cast<uintptr_t>(window_), kResolutionNone, 0, 0, 0, 3, 1), 0u);
  // The frame takes the 64-pixel width of the window made in SetUp.
  EXPECT_EQ(glideFrame(3).width, 64);

  // Downloads that would leave texture memory are dropped.
  auto maxAddress = g.get<GrTexAddressFn>("_grTexMaxAddress@4");
  // Nothing in this test shrinks memory, so the top address is the default size.
  EXPECT_EQ(maxAddress(0), kDefaultTextureMemory);
  std::vector<uint8_t> texels(256 * 256, 5);
  GrTexInfo big{8, 8, 0, kFormatPalette8, texels.data()};
  // 256 * 256 one-byte texels need 65536 bytes. Placing them 100 bytes before the end would
  // overrun memory.
  EXPECT_EQ(g.get<GrTexTextureMemRequiredFn>("_grTexTextureMemRequired@8")(3, &big), 65536u);
  g.get<GrTexDownloadMipMapFn>("_grTexDownloadMipMap@16")(0, kDefaultTextureMemory - 100, 3, &big);
  GrTexInfo bad{12, 12, 9, 1, texels.data()};
  // These fields yield a required size of 0. The download with them, and the one with a null info,
  // have no expectation beyond returning.
  EXPECT_EQ(g.get<GrTexTextureMemRequiredFn>("_grTexTextureMemRequired@8")(3, &bad), 0u);
  g.get<GrTexDownloadMipMapFn>("_grTexDownloadMipMap@16")(0, 0, 3, &bad);
  g.get<GrTexDownloadMipMapFn>("_grTexDownloadMipMap@16")(0, 0, 3, nullptr);

  // Vertices that are not finite draw nothing.
  V v[3] = {};
  // q is 1 on all three vertices. A 30-pixel right triangle at the origin then gets a NaN for its
  // third x.
  for (auto& x : v) x.f[8] = 1.0f;
  v[1].f[0] = 30;
  v[2].f[1] = 30;
  v[2].f[0] = std::numeric_limits<float>::quiet_NaN();
  g.get<GrBufferClearFn>("_grBufferClear@12")(0, 0, 0xFFFF);
  g.get<GrCombineFn>("_grColorCombine@20")(1, 0, 0, 2, 0);
  // Only three attributes are laid out, at byte offsets 0, 12 and 32, which are f[0], f[3] and
  // f[8].
  auto layout = g.get<Gr3VertexLayoutFn>("_grVertexLayout@12");
  layout(0x01, 0, 1);
  layout(0x20, 12, 1);
  layout(0x04, 32, 1);
  auto draw = g.get<GrDrawTriangleFn>("_grDrawTriangle@12");
  auto lit = [] {
    size_t n = 0;
    // Counts pixels that differ from the black clear.
    for (uint16_t p : glideFrame(3).pixels) n += p != 0;
    return n;
  };
  draw(&v[0], &v[1], &v[2]);
  EXPECT_EQ(lit(), 0u);
  v[2].f[0] = 0;
  // Finite again, and with red 255 so that drawn pixels differ from the clear, the triangle must
  // light pixels.
  for (auto& x : v) x.f[3] = 255;
  draw(&v[0], &v[1], &v[2]);
  EXPECT_GT(lit(), 0u);
}

// Each value of VORANTIS_GLIDE is set before registerGlideLibraries runs. Unrecognised text offers
// both libraries, as "both" does.
TEST(GlideLibraries, TheEnvironmentChoosesWhichAreOffered) {
  struct Row {
    const char* value;
    bool three, two;
  };
  for (const Row& r : {Row{"both", true, true}, Row{"3", true, false}, Row{"2", false, true},
                       Row{"none", false, false}, Row{"junk", true, true}}) {
    setenv("VORANTIS_GLIDE", r.value, 1);
    registerGlideLibraries();
    const platform::Library three = platform::loadLibrary(kGlide3File);
    const platform::Library two = platform::loadLibrary(kGlide2File);
    EXPECT_EQ(three != nullptr, r.three) << r.value;
    EXPECT_EQ(two != nullptr, r.two) << r.value;
    // Every name of each list is there.
    for (std::string_view n : kGlide3Names) {
      EXPECT_TRUE(!three || platform::getProcAddress(three, std::string(n).c_str())) << n;
    }
    for (std::string_view n : kGlide2Names) {
      EXPECT_TRUE(!two || platform::getProcAddress(two, std::string(n).c_str())) << n;
    }
  }
  // Clears the variable and the registry; this test has no fixture to do it.
  unsetenv("VORANTIS_GLIDE");
  platform::resetLibraries();
}

}  // namespace
