#include "client/render/pipe/render_pipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "client/render/direct.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/sprite.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"

using namespace RenderPipe;

namespace {

// A free-standing polygon with its own vertices, colours and plane.
struct TestPoly {
  MeshVert verts[8];
  MeshVert* vptr[8];
  TexCoord uv[8];
  ColourRecord colour{255, 200, 100, 50, 0xFFC86432u};
  const ColourRecord* cptr[8];
  MeshPlane plane;
  MeshPoly poly;

  TestPoly(std::initializer_list<std::array<float, 3>> points, uint32_t flags = 0,
           int32_t texture = 5) {
    int i = 0;
    for (const auto& p : points) {
      verts[i] = {p[0], p[1], p[2], 0, 0};
      vptr[i] = &verts[i];
      uv[i] = {float(i & 1), float(i >> 1)};
      cptr[i] = &colour;
      ++i;
    }
    poly.vertices = vptr;
    poly.uv = uv;
    poly.colours = cptr;
    poly.texture = texture;
    poly.flags = flags | (i == 4 ? kPolyFour : i == 8 ? kPolyEight : kPolyThree);
  }
  // Copies point at their own vertices, colours and plane.
  TestPoly(const TestPoly& o) : verts(), uv(), colour(o.colour), plane(o.plane), poly(o.poly) {
    for (int i = 0; i < 8; ++i) {
      verts[i] = o.verts[i];
      uv[i] = o.uv[i];
    }
    relink();
  }
  TestPoly& operator=(const TestPoly&) = delete;
  void relink() {
    for (int i = 0; i < 8; ++i) {
      vptr[i] = &verts[i];
      cptr[i] = &colour;
    }
    poly.vertices = vptr;
    poly.uv = uv;
    poly.colours = cptr;
    if (poly.plane) poly.plane = &plane;
  }
  // Plane facing -z (towards a camera at the origin looking along +z).
  TestPoly& facing(float nz) {
    plane.nx = plane.ny = 0;
    plane.nz = nz;
    poly.plane = &plane;
    poly.d = -(nz * verts[0].z);
    return *this;
  }
};

TestPoly Quad(float z, float half = 100.0f, uint32_t flags = 0, int32_t texture = 5) {
  return TestPoly({{{-half, -half, z}}, {{half, -half, z}}, {{half, half, z}}, {{-half, half, z}}},
                  flags, texture);
}

class RenderPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRendererForTest(&rec);
    SinCosTables::Build();
    SetProgramMode(0);
    Init();
    Matrix34 m;
    Mat34Init(m);
    LoadMatrix(m);
    SetObjectSpace(m);
    SetCameraPos(0, 0, 0);
    BeginFrame();
    rec.calls.clear();
  }
  void TearDown() override {
    Shutdown();
    SetRendererForTest(nullptr);
  }
  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : rec.calls) n += c == call;
    return n;
  }
  RecordingRenderer rec;
};

TEST_F(RenderPipeTest, BucketsFlushInOrderWithTheirStates) {
  TestPoly opaque = Quad(1000, 100, 0, 7), keyed = Quad(1000, 100, 0x40, 8),
           line = Quad(1000, 100, 0, 9), alpha = Quad(1000, 100, 8, 10),
           overlay = Quad(1000, 100, 0x20, 11), sky = Quad(1000, 100, 0, 12);
  EXPECT_EQ(SubmitPoly(opaque.poly, kModeOpaque), 1);
  EXPECT_EQ(SubmitPoly(keyed.poly, kModeOpaque), 1);
  EXPECT_EQ(SubmitPoly(line.poly, kModeLines), 1);
  EXPECT_EQ(SubmitPoly(alpha.poly, kModeTranslucent), 1);
  EXPECT_EQ(SubmitPoly(overlay.poly, kModeTranslucent), 1);
  EXPECT_EQ(SubmitPoly(sky.poly, kModeSky), 1);
  EndFrame(false, 0);
  const std::vector<std::string> want = {
      // sky: no fog, always-pass depth that writes
      "SetFogActive 0", "SetDepthMode 2", "SelectTexture 12", "DrawPolygon 4", "SetFogActive 1",
      "SetDepthMode 1",
      // main
      "SelectTexture 7", "DrawPolygon 4",
      // colour key
      "SetColorKey 1", "SelectTexture 8", "DrawPolygon 4", "SetColorKey 0",
      // alpha, flag 8 unfiltered
      "SetAlphaState 1", "SelectTexture 10", "SetFilter 0", "DrawPolygon 4", "SetFilter 1",
      "SetAlphaState 0",
      // lines: texture none
      "SelectTexture -1", "DrawLineStrip 4",
      // overlay: no depth test
      "SetAlphaState 1", "SetDepthMode 0", "SelectTexture 11", "DrawPolygon 4", "SetAlphaState 0",
      "SetDepthMode 1"};
  EXPECT_EQ(rec.calls, want);
  int32_t triangles = 0, pieces = -1;
  GetStats(&triangles, &pieces);
  EXPECT_EQ(triangles, 10);
  EXPECT_EQ(pieces, 0);
}

TEST_F(RenderPipeTest, EmptyFrameSetsNothingAndMainSortsByTexture) {
  EndFrame(false, 0);
  EXPECT_TRUE(rec.calls.empty());
  TestPoly a = Quad(1000, 100, 0, 9), b = Quad(1000, 100, 0, 3), c = Quad(1000, 100, 0, 9);
  SubmitPoly(a.poly, 0);
  SubmitPoly(b.poly, 0);
  SubmitPoly(c.poly, 0);
  EndFrame(false, 0);
  // Equal textures are selected once.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"SelectTexture 3", "DrawPolygon 4",
                                                 "SelectTexture 9", "DrawPolygon 4",
                                                 "DrawPolygon 4"}));
}

TEST_F(RenderPipeTest, FourHundredthOpaquePolygonFlushesAtOnce) {
  TestPoly q = Quad(1000);
  for (int i = 0; i < 399; ++i) SubmitPoly(q.poly, 0);
  EXPECT_EQ(count("DrawPolygon 4"), 0);
  SubmitPoly(q.poly, 0);
  EXPECT_EQ(count("DrawPolygon 4"), 400);
  EXPECT_EQ(Bucket(kKindMain).count, 0);
  SubmitPoly(q.poly, 0);
  EndFrame(false, 0);
  EXPECT_EQ(count("DrawPolygon 4"), 401);
}

TEST_F(RenderPipeTest, ClippedPolygonsLargerThanSixVerticesFitTheBucket) {
  // A diamond crossing all four screen edges without covering the screen's
  // corners: every submission carries eight vertices.
  TestPoly big({{{0, -800, 1000}}, {{800, 0, 1000}}, {{0, 800, 1000}}, {{-800, 0, 1000}}});
  int drawn = 0;
  for (int i = 0; i < 1500; ++i) drawn += SubmitPoly(big.poly, kModeTranslucent);
  EndFrame(false, 0);
  EXPECT_EQ(drawn, 1500);
  int polys = 0;
  for (const auto& c : rec.calls) polys += c.rfind("DrawPolygon", 0) == 0;
  EXPECT_EQ(polys, 1500);
  EXPECT_EQ(count("DrawPolygon 8"), 1500);
}

TEST(RenderPipeRules, DetailLevelAndViewRange) {
  const std::pair<int, int> fps[] = {{23, 0}, {22, 1}, {12, 2}, {11, 3}, {8, 3}, {7, 4}};
  for (auto [f, level] : fps) {
    SetDetailByFps(f);
    EXPECT_EQ(DetailLevel(), level) << f;
  }
  SetDetailByFps(30);
  EXPECT_EQ(AdjustViewRange(160000, true), 160000);
  EXPECT_EQ(AdjustViewRange(-200000, false), 4000);
  EXPECT_EQ(View().farZ, 4000.0f);
  EXPECT_EQ(View().nearZ, 20.0f);
  EXPECT_EQ(AdjustViewRange(160000, true), 160000);
}

TEST_F(RenderPipeTest, OcclusionFollowsThePreviousFramesQueries) {
  EXPECT_FALSE(OcclusionEnabled());
  BeginFrame();
  EndFrame(true, 0);
  EXPECT_FALSE(OcclusionEnabled());
  BeginFrame();
  EXPECT_FALSE(IsOccluded({320, 240, 0.001f}));
  EndFrame(true, 0);
  EXPECT_TRUE(OcclusionEnabled());
  // An occluding box in front: its faces become occluders this frame.
  BeginFrame();
  float depth = 0;
  EXPECT_EQ(TestBox(&depth, true, -200, -200, 500, 200, 200, 600), 1);
  EXPECT_EQ(depth, 500.0f);
  EXPECT_GT(OccluderCount(), 0);
  EXPECT_TRUE(IsOccluded({320, 240, 1.8f / 5000}));
  EXPECT_FALSE(IsOccluded({320, 240, 1.8f / 100}));  // in front of it
  EXPECT_FALSE(IsOccluded({5, 5, 1.8f / 5000}));     // beside it
  EndFrame(true, 0);
  EXPECT_TRUE(rec.calls.empty());  // occluders draw nothing
  // With the occluder display on, the box's six faces are lines as well.
  SetOccluderDisplay(1);
  BeginFrame();
  EXPECT_EQ(TestBox(&depth, true, -200, -200, 500, 200, 200, 600), 1);
  EXPECT_EQ(OccluderCount(), 6);
  EXPECT_EQ(Bucket(kKindLines).count, 6);
  EndFrame(true, 0);
  int lines = 0;
  for (const auto& c : rec.calls) lines += c.rfind("DrawLineStrip", 0) == 0;
  EXPECT_EQ(lines, 6);
  SetOccluderDisplay(0);
  rec.calls.clear();
  // A frame without a query turns the test off.
  BeginFrame();
  EndFrame(true, 0);
  EXPECT_FALSE(IsOccluded({320, 240, 1.8f / 5000}));
}

TEST(RenderPipeOccluder, PointBehindOccluderTable) {
  ClipVertex square[4];
  const float xs[4] = {10, 20, 20, 10}, ys[4] = {10, 10, 20, 20};
  for (int i = 0; i < 4; ++i) {
    square[i].sx = xs[i];
    square[i].sy = ys[i];
    square[i].rhw = i == 2 ? 0.5f : 0.25f;
  }
  Occluder o;
  ASSERT_TRUE(AddOccluder(o, 4, square));
  EXPECT_EQ(o.nearestDepth, 0.5f);
  struct Case {
    float x, y, rhw;
    bool behind;
  } cases[] = {
      {15, 15, 0.5f, true},   // exactly at the nearest depth
      {15, 15, 0.6f, false},  // in front
      {15, 10, 0.1f, true},   // top edge row: inside
      {15, 20, 0.1f, false},  // bottom edge row: outside
      {25, 15, 0.1f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PointBehindOccluder(o, {c.x, c.y, c.rhw}), c.behind) << c.x << "," << c.y;
  ClipVertex seven[7];
  Occluder kept = o;
  EXPECT_FALSE(AddOccluder(kept, 7, seven));
  Occluder empty;
  EXPECT_TRUE(AddOccluder(empty, 0, nullptr));
  EXPECT_FALSE(PointBehindOccluder(empty, {0, 0, 0}));
}

TEST_F(RenderPipeTest, ClippingAgainstNearPlaneAndScreen) {
  // One vertex behind the near plane: clipped at z = near.
  TestPoly tri({{{-10, 0, 100}}, {{10, 0, 100}}, {{0, 0, 5}}});
  EXPECT_EQ(SubmitPoly(tri.poly, 0), 1);
  const RenderBucket& main = Bucket(kKindMain);
  ASSERT_EQ(main.count, 1);
  const PolyRecord& r = *main.list[0];
  EXPECT_EQ(r.count, 4u);
  float largest = 0;
  for (uint32_t i = 0; i < r.count; ++i) largest = std::max(largest, r.vertices[i].rhw);
  EXPECT_FLOAT_EQ(largest, View().f / View().nearZ);
  // All behind: rejected.
  TestPoly behind({{{-10, 0, 5}}, {{10, 0, 5}}, {{0, 10, 5}}});
  EXPECT_EQ(SubmitPoly(behind.poly, 0), 0);
  // Off-screen parts are cut at the viewport.
  TestPoly wide = Quad(100, 1000);
  EXPECT_EQ(SubmitPoly(wide.poly, 0), 1);
  const PolyRecord& w = *main.list[1];
  for (uint32_t i = 0; i < w.count; ++i) {
    EXPECT_GE(w.vertices[i].x, View().left);
    EXPECT_LE(w.vertices[i].x, View().right);
    EXPECT_GE(w.vertices[i].y, View().top);
    EXPECT_LE(w.vertices[i].y, View().bottom);
  }
  // A vertex that is not finite rejects its polygon.
  TestPoly nan({{{0, 0, 100}}, {{10, 0, 100}}, {{0, std::nanf(""), 100}}});
  EXPECT_EQ(SubmitPoly(nan.poly, 0), 0);
}

// The lighting test of a clipped polygon looks from its first clipped
// vertex: a small light over the middle of a floor far larger than the view
// reaches none of the floor's own corners but the part on screen.
TEST_F(RenderPipeTest, ClippedPolygonsAreLitFromTheirFirstClippedVertex) {
  DynamicLight::InitPool();
  const int32_t at[3] = {0, 0, 95};
  ASSERT_NE(DynamicLight::Create(at, 7, 50, 1.0e7f, 0, 0), nullptr);
  const float near[3] = {0, 0, 100};
  ASSERT_EQ(DynamicLight::GatherNear(near, true, nullptr), 1);
  Matrix34 identity;
  Mat34Init(identity);
  DynamicLight::SetLightMatrix(identity);
  DynamicLight::TransformGathered();
  TestPoly floor = Quad(100, 100000);
  floor.facing(-1);
  ASSERT_EQ(SubmitPoly(floor.poly, 0), 1);
  const RenderBucket& main = Bucket(kKindMain);
  ASSERT_EQ(main.count, 1);
  int brighter = 0;
  for (uint32_t i = 0; i < main.list[0]->count; ++i)
    brighter += main.list[0]->vertices[i].diffuse != floor.colour.packed;
  EXPECT_GT(brighter, 0);
  DynamicLight::ReleaseGathered();
  DynamicLight::FreePool();
}

TEST_F(RenderPipeTest, BackFacingPolygonIsRejectedBeforeTransform) {
  TestPoly away = Quad(1000);
  away.facing(1.0f);  // the camera at the origin is behind its plane
  EXPECT_EQ(SubmitPoly(away.poly, 0), 0);
  EXPECT_EQ(away.verts[0].cacheSerial, 0);
  TestPoly toward = Quad(1000);
  toward.facing(-1.0f);
  EXPECT_EQ(SubmitPoly(toward.poly, 0), 1);
  EXPECT_EQ(uint32_t(toward.verts[0].cacheSerial), TransformSerial());
  // Hidden polygons never draw.
  TestPoly hidden = Quad(1000, 100, kPolyMarker);
  EXPECT_EQ(SubmitPoly(hidden.poly, 0), 0);
}

TEST_F(RenderPipeTest, TwoThousandthVertexWrapsTheCache) {
  std::vector<TestPoly> polys;
  polys.reserve(500);
  for (int i = 0; i < 500; ++i) polys.push_back(Quad(1000 + float(i)));
  const uint32_t serial = TransformSerial();
  for (int i = 0; i < 499; ++i) SubmitPoly(polys[size_t(i)].poly, kModeLines);
  EXPECT_EQ(TransformSerial(), serial);  // 1996 vertices
  // Shared vertices are reused: no new cache entries.
  SubmitPoly(polys[0].poly, kModeLines);
  EXPECT_EQ(TransformSerial(), serial);
  SubmitPoly(polys[499].poly, kModeLines);  // vertices 1997..2000
  EXPECT_EQ(TransformSerial(), serial);
  TestPoly next = Quad(900);
  SubmitPoly(next.poly, kModeLines);  // the 2001st entry wraps the ring
  EXPECT_EQ(TransformSerial(), serial + 1);
  // Vertices cached before are transformed again.
  EXPECT_NE(uint32_t(polys[1].verts[0].cacheSerial), TransformSerial());
  SubmitPoly(polys[1].poly, kModeLines);
  EXPECT_EQ(uint32_t(polys[1].verts[0].cacheSerial), TransformSerial());
}

TEST_F(RenderPipeTest, WorldPolygonsByPointCount) {
  WorldPoint pts[8];
  for (int i = 0; i < 8; ++i) pts[i] = {float(i * 10 - 40), float((i & 1) * 10), 1000, 0, 0};
  EXPECT_TRUE(DrawWorldPoly(8, pts, 0x00FF00));
  EXPECT_EQ(Bucket(kKindLines).count, 1);
  EXPECT_EQ(Bucket(kKindLines).list[0]->vertices[0].diffuse, 0xFF00FF00u);
  EXPECT_TRUE(DrawWorldPoly(3, pts, 0xFF0000));
  EXPECT_EQ(Bucket(kKindMain).count, 1);
  EXPECT_FALSE(DrawWorldPoly(5, pts, 0));
  // Shapes that are not seen say so and file nothing: behind the camera,
  // beside the view, and beyond the far plane.
  const float places[3][2] = {{0, -1000}, {1e6f, 1000}, {0, 1e9f}};
  for (const auto& at : places) {
    WorldPoint away[8];
    for (int i = 0; i < 8; ++i) away[i] = {pts[i].x + at[0], pts[i].y, at[1], 0, 0};
    for (int n : {3, 4, 8}) {
      BeginFrame();
      EXPECT_FALSE(DrawWorldPoly(n, away, 0x00FF00)) << n << " at " << at[0] << "," << at[1];
      EXPECT_EQ(Bucket(kKindLines).count + Bucket(kKindMain).count, 0);
    }
  }
}

TEST_F(RenderPipeTest, SpriteKindsSizesAndBudget) {
  Sprite sprite;
  sprite.texture = 4;
  const float at[3] = {0, 0, 1000};
  const float rhw = View().f / 1000;
  struct Case {
    int kind;
    float size;
    float halfW, halfH;
    int bucket;
  } cases[] = {
      {0, 100, 100 * rhw, 100 * rhw, kKindAlpha},
      {3, 40, 20, 20, kKindAlpha},
      {5, 40, 20, 20, kKindOverlay},
      {6, 100, 600, 2, kKindAlpha},
      {8, 30, 30, 30, kKindAlpha},
  };
  for (const Case& c : cases) {
    BeginFrame();
    ASSERT_TRUE(DrawSprite(at, &sprite, c.size, c.kind, 0)) << c.kind;
    const RenderBucket& b = Bucket(c.bucket);
    ASSERT_EQ(b.count, 1) << c.kind;
    const PolyRecord& r = *b.list[0];
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (uint32_t i = 0; i < r.count; ++i) {
      minX = std::min(minX, r.vertices[i].x);
      maxX = std::max(maxX, r.vertices[i].x);
      minY = std::min(minY, r.vertices[i].y);
      maxY = std::max(maxY, r.vertices[i].y);
    }
    const float wantW = std::min(View().right, View().centreX + c.halfW) -
                        std::max(View().left, View().centreX - c.halfW);
    EXPECT_NEAR(maxX - minX, wantW, 0.01f) << c.kind;
    EXPECT_NEAR(maxY - minY, 2 * c.halfH, 0.01f) << c.kind;
    EXPECT_EQ(r.texture, 4);
    EXPECT_EQ(GetLastDepth(), 1000);
  }
  // Kind 3 is dropped beyond 30000.
  const float far[3] = {0, 0, 40000};
  EXPECT_FALSE(DrawSprite(far, &sprite, 40, 3, 0));
  // Kind 4 is tested with an infinite depth range, then the range is back.
  const float veryFar[3] = {0, 0, 1e7f};
  EXPECT_TRUE(DrawSprite(veryFar, &sprite, 40, 4, 0));
  EXPECT_EQ(View().farZ, ViewRange());
  EXPECT_FALSE(DrawSprite(veryFar, &sprite, 40, 0, 0));
  // Budget: large sprites are dropped once the frame's area exceeds it;
  // small ones still draw.
  SetDetailByFps(7);  // level 4: budget 20000, threshold 128
  BeginFrame();
  const float near[3] = {0, 0, 25};  // f/z = 0.072
  EXPECT_TRUE(DrawSprite(near, &sprite, 1000, 8, 0));  // area 72² = 5184
  for (int i = 0; i < 3; ++i) DrawSprite(near, &sprite, 1000, 8, 0);
  EXPECT_GT(SpriteAreaDrawn(), 20000.0f);
  EXPECT_FALSE(DrawSprite(near, &sprite, 1000, 8, 0));
  EXPECT_TRUE(DrawSprite(near, &sprite, 100, 8, 0));   // area 51.8 <= threshold
  EXPECT_TRUE(DrawSprite(near, &sprite, 1000, 4, 0));  // kind 4: no budget
  SetDetailByFps(30);
}

TEST_F(RenderPipeTest, ZeroSunVectorKeepsThePreviousOne) {
  SetSunVector(4000, -30000, 3000);
  const float span = SunSpan();
  EXPECT_GT(span, 0.0f);
  SetSunVector(0, 0, 0);
  EXPECT_EQ(SunSpan(), span);
}

TEST(RenderPipeLifecycle, NothingIsFiledOutsideInitAndShutdown) {
  Init();
  EXPECT_TRUE(Initialised());
  Shutdown();
  EXPECT_FALSE(Initialised());
  TestPoly q = Quad(1000);
  EXPECT_EQ(SubmitPoly(q.poly, 0), 0);
}

}  // namespace
