#include "client/render/pipe/pipe_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace RenderPipe;

namespace {

ViewVolume ClipView() {
  ViewVolume view;
  view.SetViewport(0, 0, 639, 479);
  view.SetDistanceScale(2.0f);  // k = 0.5
  view.nearZ = 20.0f;
  view.farZ = 1000.0f;
  return view;
}

ClipVertex At(float x, float y, float z, float u = 0.0f, float v = 0.0f) {
  ClipVertex c;
  c.x = x;
  c.y = y;
  c.z = z;
  c.u = u;
  c.v = v;
  c.colour[0] = 100.0f;
  return c;
}

uint32_t OrCode(const ViewVolume& view, const ClipVertex* p, int n) {
  uint32_t code = 0;
  for (int i = 0; i < n; ++i) code |= ClipCode(view, p[i].x, p[i].y, p[i].z);
  return code;
}

TEST(PipeClipTest, ClipCodesByPlane) {
  const ViewVolume view = ClipView();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, z;
    uint32_t code;
  } cases[] = {
      {0, 0, 100, 0},
      {500, 500, 10, kClipNear},  // behind the near plane only that bit is set
      {0, 0, 2000, kClipFar},
      {0, -50, 100, kClipTop},
      {0, 50, 100, kClipBottom},
      {-50, 0, 100, kClipLeft},
      {60, 0, 100, kClipRight},
      {60, 60, 100, kClipRight | kClipBottom},
      {nan, 0, 100, kClipInvalid},
      {0, 0, std::numeric_limits<float>::infinity(), kClipInvalid},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipCode(view, c.x, c.y, c.z), c.code) << c.x << "," << c.y << "," << c.z;
}

TEST(PipeClipTest, InsidePolygonIsProjectedUnchanged) {
  const ViewVolume view = ClipView();
  const ClipVertex tri[] = {At(0, 0, 100, 1, 1), At(10, 0, 100), At(0, 10, 200)};
  auto work = std::make_unique<ClipWork>();
  int n = 0;
  const ClipVertex* out = ClipPolygon(view, OrCode(view, tri, 3), tri, 3, *work, n);
  ASSERT_EQ(n, 3);
  EXPECT_FLOAT_EQ(out[0].rhw, 0.02f);
  EXPECT_FLOAT_EQ(out[0].sx, view.centreX);
  EXPECT_FLOAT_EQ(out[1].sx, view.centreX + 10 * 0.02f * view.halfWidth);
  EXPECT_FLOAT_EQ(out[0].u, 0.02f);  // perspective-correct: u * rhw
}

TEST(PipeClipTest, VertexBehindNearPlaneIsClippedAtNear) {
  const ViewVolume view = ClipView();
  const ClipVertex tri[] = {At(0, 0, 0), At(10, 0, 100), At(0, 10, 100)};
  const uint32_t code = OrCode(view, tri, 3);
  ASSERT_EQ(code & kClipNear, kClipNear);
  auto work = std::make_unique<ClipWork>();
  int n = 0;
  const ClipVertex* out = ClipPolygon(view, code, tri, 3, *work, n);
  ASSERT_EQ(n, 4);
  int atNear = 0;
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(out[i].z, view.nearZ - 1e-3f);
    if (std::fabs(out[i].z - view.nearZ) < 1e-3f) ++atNear;
    EXPECT_FLOAT_EQ(out[i].colour[0], 100.0f);
  }
  EXPECT_EQ(atNear, 2);
}

TEST(PipeClipTest, OffScreenPartsAreClippedIntoTheViewport) {
  const ViewVolume view = ClipView();
  // One corner far to the right and below: crosses two screen edges.
  const ClipVertex tri[] = {At(0, 0, 100), At(400, 0, 100), At(0, 400, 100)};
  auto work = std::make_unique<ClipWork>();
  int n = 0;
  const ClipVertex* out = ClipPolygon(view, OrCode(view, tri, 3), tri, 3, *work, n);
  ASSERT_GE(n, 4);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(ScreenCode(view, out[i].sx, out[i].sy), 0u) << i;
    // Depth stays that of the (flat) polygon.
    EXPECT_NEAR(out[i].rhw, 0.02f, 1e-6f);
  }
}

TEST(PipeClipTest, DroppedPolygons) {
  const ViewVolume view = ClipView();
  auto work = std::make_unique<ClipWork>();
  int n = 7;
  // Wholly behind the near plane.
  const ClipVertex behind[] = {At(0, 0, 1), At(10, 0, 5), At(0, 10, 19)};
  EXPECT_EQ(ClipPolygon(view, kClipNear, behind, 3, *work, n), nullptr);
  EXPECT_EQ(n, 0);
  // A non-finite coordinate rejects the polygon.
  const ClipVertex bad[] = {At(0, 0, 100), At(std::nanf(""), 0, 100), At(0, 10, 100)};
  EXPECT_EQ(ClipPolygon(view, OrCode(view, bad, 3), bad, 3, *work, n), nullptr);
  // More vertices than the work area holds.
  EXPECT_EQ(ClipPolygon(view, 0, work->a, kMaxClipVertices + 1, *work, n), nullptr);
}

TEST(PipeClipTest, ClippingNeverWritesPastTheWorkArea) {
  const ViewVolume view = ClipView();
  // A 200-gon inside the view but for one corner past the left edge: that
  // pass keeps 199 vertices and adds 2, one more than the area holds, so the
  // polygon is dropped rather than written past the end.
  auto in = std::make_unique<ClipVertex[]>(kMaxClipVertices);
  for (int i = 0; i < kMaxClipVertices; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kMaxClipVertices;
    in[i] = At(40.0f * std::cos(a), 40.0f * std::sin(a), 100.0f);
  }
  in[kMaxClipVertices / 2].x = -80.0f;
  auto work = std::make_unique<ClipWork>();
  int n = 0;
  EXPECT_EQ(ClipPolygon(view, OrCode(view, in.get(), kMaxClipVertices), in.get(), kMaxClipVertices,
                        *work, n),
            nullptr);
  EXPECT_EQ(n, 0);
  // Without the stray corner it passes whole.
  in[kMaxClipVertices / 2].x = -40.0f;
  EXPECT_NE(ClipPolygon(view, OrCode(view, in.get(), kMaxClipVertices), in.get(), kMaxClipVertices,
                        *work, n),
            nullptr);
  EXPECT_EQ(n, kMaxClipVertices);
  const ClipVertex* out = nullptr;
  // A 10-gon clipped on all four sides fits and stays inside.
  ClipVertex ten[10];
  for (int i = 0; i < 10; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 10;
    ten[i] = At(60.0f * std::cos(a), 60.0f * std::sin(a), 100.0f);
  }
  out = ClipPolygon(view, OrCode(view, ten, 10), ten, 10, *work, n);
  ASSERT_NE(out, nullptr);
  EXPECT_GT(n, 10);
  for (int i = 0; i < n; ++i) EXPECT_EQ(ScreenCode(view, out[i].sx, out[i].sy), 0u);
}

}  // namespace
