#include "client/render/glide/glide.h"

#include <gtest/gtest.h>

#include "client/render/direct.h"
#include "client/render/glide/glide_textures.h"
#include "client/render/renderer.h"
#include "platform/os/library.h"
#include "tests/client/render/glide/recording_glide.h"

namespace {

namespace rg = recording_glide;
using Calls = std::vector<std::string>;

class GlideBackendTest : public ::testing::Test {
 protected:
  // The back end is reset before the recorder is installed, so each test starts from a closed
  // device. Fog is switched off because the fog switch decides the grFogMode that state changes
  // send.
  void SetUp() override {
    GlideReset();
    rg::install();
    DirectEnableFog(0);
  }
  void TearDown() override {
    // Libraries, the fog switch and the renderer choice are reset here so that no test carries
    // state into the next one.
    GlideReset();
    platform::resetLibraries();
    DirectEnableFog(0);
    SelectRenderer(0);
  }
  // Opens a version at a size; the record starts after it.
  void open(bool version2, int32_t width = 640, int32_t height = 480) {
    GlideUseVersion2(version2 ? 1 : 0);
    ASSERT_TRUE(GlideInit(0, width, height));
    // Clearing the record here leaves only the calls made after the device is open.
    rg::calls.clear();
  }
  // What a state change sends, without the fog mode it ends with.
  Calls after(void (*change)(int32_t), int32_t value) {
    // Clearing first means the returned list holds only what this one change sent.
    rg::calls.clear();
    change(value);
    return rg::calls;
  }
};

// Each row runs on both versions with a fresh reset, so the expected code depends only on the size
// and the windowed flag. The windowed row expects 255.
TEST_F(GlideBackendTest, ResolutionCodesFromTheScreenSize) {
  struct Row {
    int32_t width, height, windowed, code;
  };
  // 1024x768 has no code: the one in use (640x480 at start) stays.
  for (const Row& r : {Row{512, 384, 0, 3}, Row{640, 400, 0, 6}, Row{640, 480, 0, 7},
                       Row{800, 600, 0, 8}, Row{1024, 768, 0, 7}, Row{640, 400, 1, 255}}) {
    for (bool version2 : {false, true}) {
      GlideReset();
      rg::install();
      GlideUseVersion2(version2);
      ASSERT_TRUE(GlideInit(r.windowed, r.width, r.height));
      const Calls open = rg::matching("grSstWinOpen");
      ASSERT_EQ(open.size(), 1u);
      EXPECT_EQ(open[0], "grSstWinOpen 0 " + std::to_string(r.code) + " 0 0 0 3 1")
          << r.width << "x" << r.height << " version2 " << version2;
    }
  }
}

TEST_F(GlideBackendTest, OpeningDeclaresTheVertexAndTheDefaultState) {
  GlideUseVersion2(0);
  ASSERT_TRUE(GlideInit(0, 640, 480));
  // Init declares six vertex attributes at rising offsets. The last eight calls it makes set the
  // default combine, filter and depth state.
  EXPECT_EQ(rg::matching("grVertexLayout"),
            (Calls{"grVertexLayout 1 0 1", "grVertexLayout 32 12 1", "grVertexLayout 2 24 1",
                   "grVertexLayout 16 28 1", "grVertexLayout 4 32 1", "grVertexLayout 64 36 1"}));
  const Calls tail(rg::calls.end() - 8, rg::calls.end());
  EXPECT_EQ(tail,
            (Calls{"grTexCombine 0 1 0 0 0 0 0", "grTexFilterMode 0 1 1", "grTexMipMapMode 0 0 0",
                   "grColorCombine 3 1 0 1 0", "grAlphaCombine 3 1 0 1 0", "grDepthBufferMode 2",
                   "grDepthBufferFunction 3", "grDepthMask 1"}));
  // The far end of the depth range read at open clears the depth.
  GlideClear(0x102030);
  // The colour reaches grBufferClear unchanged: 0x102030 is 1056816. The depth 65535 is the far
  // end of the range read at open.
  EXPECT_EQ(rg::calls.back(), "grBufferClear 1056816 0 65535");
}

TEST_F(GlideBackendTest, AWindowThatDoesNotOpenIsNoDevice) {
  // A zero context fails version 1, and a zero opened answer fails version 2. Each failure ends
  // with grGlideShutdown and leaves the device closed.
  rg::answers.context = 0;
  GlideUseVersion2(0);
  EXPECT_FALSE(GlideInit(0, 640, 480));
  EXPECT_EQ(rg::calls.back(), "grGlideShutdown");
  EXPECT_FALSE(GlideIsOpen());
  rg::answers.opened = 0;
  GlideUseVersion2(1);
  EXPECT_FALSE(GlideInit(0, 640, 480));
  EXPECT_EQ(rg::calls.back(), "grGlideShutdown");
  rg::answers.opened = 1;
  EXPECT_TRUE(GlideInit(0, 640, 480));
}

TEST_F(GlideBackendTest, ShutdownClosesOnce) {
  open(false);
  GlideShutdown();
  GlideShutdown();
  // Version 1 closes its window before shutting down, and version 2 sends only the shutdown. A
  // second GlideShutdown adds no calls on either version.
  EXPECT_EQ(rg::calls, (Calls{"grSstWinClose 1", "grGlideShutdown"}));
  open(true);
  GlideShutdown();
  GlideShutdown();
  EXPECT_EQ(rg::calls, (Calls{"grGlideShutdown"}));
}

TEST_F(GlideBackendTest, EveryBlendingStateIsTheSameAndOpaqueForcesBilinear) {
  for (bool version2 : {false, true}) {
    GlideReset();
    rg::install();
    open(version2);
    const Calls one = after(&GlideSetBlendState, 1);
    // Blend states 1, 2 and -5 send identical calls. State 0 brings bilinear filtering back even
    // after GlideSetFilter(0).
    EXPECT_EQ(after(&GlideSetBlendState, 2), one);
    EXPECT_EQ(after(&GlideSetBlendState, -5), one);
    EXPECT_EQ(one.back(), "grFogMode 0");
    GlideSetFilter(0);
    const Calls opaque = after(&GlideSetBlendState, 0);
    EXPECT_NE(std::find(opaque.begin(), opaque.end(), "grTexFilterMode 0 1 1"), opaque.end());
    EXPECT_NE(std::find(opaque.begin(), opaque.end(), "grAlphaBlendFunction 4 0 4 0"),
              opaque.end());
    EXPECT_NE(std::find(one.begin(), one.end(), "grAlphaBlendFunction 1 4 4 0"), one.end());
  }
}

TEST_F(GlideBackendTest, DepthModesAndTransparency) {
  open(false);
  EXPECT_EQ(after(&GlideSetDepthMode, 0), (Calls{"grDepthMask 0", "grDepthBufferFunction 7"}));
  EXPECT_EQ(after(&GlideSetDepthMode, 1), (Calls{"grDepthMask 1", "grDepthBufferFunction 3"}));
  EXPECT_EQ(after(&GlideSetDepthMode, 2), (Calls{"grDepthMask 1", "grDepthBufferFunction 7"}));
  // Depth mode 3 sends nothing, and neither does transparency 0. Transparency 1 sets the combine
  // mode back to 0.
  EXPECT_EQ(after(&GlideSetDepthMode, 3), Calls{});
  GlideSetCombine(1);
  EXPECT_EQ(after(&GlideSetTransparency, 0), Calls{});
  EXPECT_EQ(after(&GlideSetTransparency, 1),
            (Calls{"grColorCombine 1 0 0 2 0", "grTexCombine 0 0 0 0 0 0 0"}));
  EXPECT_EQ(GlideCombineMode(), 0);
}

TEST_F(GlideBackendTest, FogFollowsTheFogSwitchAndTheDevicesTable) {
  open(false);
  GlideSetFogMode(true);
  EXPECT_EQ(rg::calls.back(), "grFogMode 0");  // fog not enabled
  DirectEnableFog(1);
  GlideSetFog(0x405060, 2.0f);
  EXPECT_EQ(GlideClearColor(), 0x405060u);
  EXPECT_EQ(rg::matching("grGet 4"), Calls{"grGet 4 4"});
  // A density of 2.0 reaches guFogGenerateExp2 as 0.02. The clear colour follows the fog colour.
  EXPECT_EQ(rg::matching("guFogGenerateExp2"), Calls{"guFogGenerateExp2 p 0.02"});
  EXPECT_EQ(rg::calls.back(), "grFogMode 2");
  // The entries are asked for once.
  GlideSetFog(0x405060, 3.0f);
  EXPECT_EQ(rg::matching("grGet 4").size(), 1u);
  GlideSetFogMode(false);
  EXPECT_EQ(rg::calls.back(), "grFogMode 0");

  // A device reporting no table, or more entries than a table can have,
  // draws without fog.
  for (int32_t entries : {0, 257}) {
    GlideReset();
    rg::install();
    // With 0 or 257 entries no table is built and fog stays off.
    rg::answers.fogEntries = entries;
    open(false);
    GlideSetFog(0x405060, 2.0f);
    EXPECT_TRUE(rg::matching("grFogTable").empty()) << entries;
    EXPECT_EQ(rg::calls.back(), "grFogMode 0") << entries;
  }
}

TEST_F(GlideBackendTest, OutlinesAreClosedWhiteAndOffset) {
  for (bool version2 : {false, true}) {
    GlideReset();
    rg::install();
    open(version2);
    GlideVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
      v[i].x = float(10 * i);
      v[i].y = 5.0f;
      v[i].r = 1.0f;
    }
    rg::vertexBase = v;
    rg::vertexCount = 3;
    // Three points give three lines, the last one closing back to v0. Coordinates are offset by
    // 786432 in place. A red value of 1.0 becomes 255, and blue becomes 255 from 0, which makes
    // the lines white. Counts of zero or below draw nothing.
    GlideDrawLine(3, v);
    EXPECT_EQ(rg::calls, (Calls{"grDrawLine v0 v1", "grDrawLine v1 v2", "grDrawLine v0 v2"}));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(v[i].x, float(10 * i) + 786432.0f);
      EXPECT_EQ(v[i].y, 5.0f + 786432.0f);
      EXPECT_EQ(v[i].r, 255.0f);
      EXPECT_EQ(v[i].b, 255.0f);
    }
    rg::calls.clear();
    GlideDrawLine(0, v);
    GlideDrawLine(-2, v);
    EXPECT_TRUE(rg::calls.empty());
  }
}

TEST_F(GlideBackendTest, PolygonsGoStraightFromTheCallersArray) {
  GlideVertex v[4] = {};
  rg::vertexBase = v;
  rg::vertexCount = 4;
  open(false);
  // Version 1 draws straight from the array and leaves the coordinates untouched. Version 2
  // offsets them in place, as v[3].y shows.
  GlideDrawStrip(4, v);
  EXPECT_EQ(rg::calls, (Calls{"grDrawVertexArrayContiguous 3 4 v0 60"}));
  EXPECT_EQ(v[0].x, 0.0f);
  GlideReset();
  rg::install();
  rg::vertexBase = v;
  rg::vertexCount = 4;
  open(true);
  GlideDrawStrip(4, v);
  EXPECT_EQ(rg::calls, (Calls{"grDrawPolygonVertexList 4 v0"}));
  EXPECT_EQ(v[3].y, 786432.0f);
}

TEST_F(GlideBackendTest, VertexArraysDrawWholeTriplesOfTheirOwnVertices) {
  GlideVertex v[4] = {};
  GlideVertex outside;
  rg::vertexBase = v;
  rg::vertexCount = 4;
  open(true);
  GlideVertex* five[5] = {&v[0], &v[1], &v[2], &v[3], &v[0]};
  // Only whole triples are drawn, so the fourth and fifth pointers are dropped. A triple that
  // holds a vertex from outside the array is skipped. Fewer than three pointers, or an empty
  // array, draws nothing.
  GlideDrawVertexArray(4, v, 5, five, false);
  EXPECT_EQ(rg::calls, (Calls{"grDrawTriangle v0 v1 v2"}));
  rg::calls.clear();
  GlideVertex* mixed[6] = {&v[0], &outside, &v[2], &v[1], &v[2], &v[3]};
  GlideDrawVertexArray(4, v, 6, mixed, true);
  EXPECT_EQ(rg::calls, (Calls{"grDrawTriangle v1 v2 v3"}));
  EXPECT_EQ(v[0].x, 786432.0f);  // snapped in place
  rg::calls.clear();
  GlideDrawVertexArray(4, v, 2, five, false);
  GlideDrawVertexArray(0, v, 3, five, false);
  EXPECT_TRUE(rg::calls.empty());
}

TEST_F(GlideBackendTest, Line3DAndTextureScale) {
  open(false);
  // The line's two points lie outside the vertex range, so the recorder logs them as p.
  GlideDrawLine3D(0x80FF4020u, 1, 2, 3, 4);
  EXPECT_EQ(rg::calls, (Calls{"grDrawLine p p"}));
  struct Row {
    int32_t w, h;
    float s, t;
  };
  for (const Row& r : {Row{64, 64, 256, 256}, Row{256, 32, 256, 32}, Row{32, 128, 64, 256}}) {
    float s = 0, t = 0;
    // The longer side scales to 256 and the shorter side keeps its ratio: 32x128 gives s 64 and t
    // 256.
    GlideTextureScale(r.w, r.h, &s, &t);
    EXPECT_EQ(s, r.s) << r.w << "x" << r.h;
    EXPECT_EQ(t, r.t) << r.w << "x" << r.h;
  }
}

TEST_F(GlideBackendTest, NothingBindsWithoutALibrary) {
  platform::resetLibraries();
  // With no library registered neither version opens, and no call reaches the recorder.
  EXPECT_FALSE(GlideInit(0, 640, 480));
  GlideUseVersion2(1);
  EXPECT_FALSE(GlideInit(0, 640, 480));
  EXPECT_TRUE(rg::calls.empty());
}

}  // namespace
