/*
 * Tests three pieces of the light and visibility code. The first is the fixed pool of dynamic
 * lights: their presets, fading, gathering the nearest lights and lighting a polygon. The second
 * is ColourTable, which interns and relights shared colour records. The third is VisTest, whose
 * deferred tests count down by distance from the camera, driven by an injected tick source. The
 * fixtures set up and tear down the pool and VisTest around each test, so that global state starts
 * empty every time.
 */
#include "client/render/pipe/dynamic_light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/render/obj3d/mesh.h"
#include "client/render/pipe/vis_test.h"
#include "client/render/render_fatal.h"

namespace {

class DynamicLightTest : public ::testing::Test {
 protected:
  void SetUp() override { DynamicLight::InitPool(); }
  void TearDown() override { DynamicLight::FreePool(); }
};

TEST_F(DynamicLightTest, PresetsAndLimits) {
  const int32_t at[3] = {0, 0, 0};
  struct Case {
    int32_t preset;
    int32_t r, g, b;
    bool flicker;
  } cases[] = {{1, 256, 0, 0, false},     {3, 40, 40, 256, false}, {7, 256, 256, 256, false},
               {8, 0x12, 0x34, 0x56, false}, {9, 255, 160, 0, false}, {42, 256, 128, 0, true}};
  for (const Case& c : cases) {
    DynamicLight::Light* l = DynamicLight::Create(at, c.preset, 100, 1, 0, 0x123456);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->red, c.r) << c.preset;
    EXPECT_EQ(l->green, c.g) << c.preset;
    EXPECT_EQ(l->blue, c.b) << c.preset;
    EXPECT_EQ(l->flicker != 0, c.flicker) << c.preset;
    EXPECT_EQ(l->range, 400.0f);
    EXPECT_FLOAT_EQ(l->intensity, 1.0f / 160000.0f);
  }
  // No reach: no light. No falloff: intensity 0.
  EXPECT_EQ(DynamicLight::Create(at, 1, 0, 1, 0, 0), nullptr);
  EXPECT_EQ(DynamicLight::Create(at, 1, -5, 1, 0, 0), nullptr);
  DynamicLight::Light* dark = DynamicLight::Create(at, 1, 10, 0, 0, 0);
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(dark->intensity, 0.0f);
  // The pool holds 200.
  while (DynamicLight::ActiveCount() < DynamicLight::kPoolSize)
    ASSERT_NE(DynamicLight::Create(at, 1, 10, 1, 0, 0), nullptr);
  EXPECT_EQ(DynamicLight::Create(at, 1, 10, 1, 0, 0), nullptr);
}

TEST_F(DynamicLightTest, FadeLosesFortyATickAndEndsAfterFour) {
  const int32_t at[3] = {0, 0, 0};
  DynamicLight::Light* l = DynamicLight::Create(at, 8, 100, 1, 0, 0);
  l->red = 256;
  l->green = 0;
  l->blue = 40;
  // A fade takes 40 from each channel per Tick and floors at 0: red goes 256 to 216 and blue goes
  // 40 to 0. The light is still active after three ticks and is freed on the fourth.
  DynamicLight::FadeOut(l);
  DynamicLight::Tick();
  EXPECT_EQ(l->red, 216);
  EXPECT_EQ(l->green, 0);
  EXPECT_EQ(l->blue, 0);
  DynamicLight::Tick();
  DynamicLight::Tick();
  EXPECT_EQ(DynamicLight::ActiveCount(), 1);
  DynamicLight::Tick();
  EXPECT_EQ(DynamicLight::ActiveCount(), 0);
}

TEST_F(DynamicLightTest, GathersTheEightNearestAndLightsAPolygon) {
  int32_t spots[9][3];
  for (int i = 0; i < 9; ++i) {
    // Light i sits at x = 9 - i, and only the last, at x = 1, carries the city flag.
    spots[i][0] = 9 - i;  // added farthest first
    spots[i][1] = spots[i][2] = 0;
    DynamicLight::Create(spots[i], 7, 100, 1.0e7f, i == 8 ? 1 : 0, 0);
  }
  const float origin[3] = {0, 0, 0};
  int32_t nonCity = 0;
  // Without the city flag the city-only light (distance 1) is skipped.
  EXPECT_EQ(DynamicLight::GatherNear(origin, false, &nonCity), 8);
  EXPECT_EQ(nonCity, 8);
  EXPECT_EQ(DynamicLight::GatherNear(origin, true, &nonCity), 8);
  EXPECT_EQ(nonCity, 7);
  float farthest = 0;
  for (int i = 0; i < 8; ++i) farthest = std::max(farthest, DynamicLight::Gathered(i)->position[0]);
  EXPECT_EQ(farthest, 8.0f);  // distance 9 dropped
  Matrix34 identity;
  Mat34Init(identity);
  DynamicLight::SetLightMatrix(identity);
  DynamicLight::TransformGathered();
  const float point[3] = {0, 0, 0};
  const float facing[3] = {1, 0, 0};
  const float away[3] = {-1, 0, 0};
  // All lights lie on +x, so a normal of (1,0,0) faces all eight, and passing true leaves out the
  // city light. The falloff of 1e7 saturates the vertex at 255, while a normal facing away hits
  // none and adds 0.
  EXPECT_EQ(DynamicLight::HitsPolygon(point, facing, 0, false), 8);
  EXPECT_EQ(DynamicLight::HitsPolygon(point, facing, 0, true), 7);
  const DynamicLight::VertexLight lit = DynamicLight::LightVertex(point);
  EXPECT_EQ(lit.add[0], 255.0f);
  EXPECT_EQ(DynamicLight::HitsPolygon(point, away, 0, false), 0);
  EXPECT_EQ(DynamicLight::LightVertex(point).add[0], 0.0f);
  DynamicLight::ReleaseGathered();
  EXPECT_FALSE(DynamicLight::GatheredForObject());
}

TEST(ColourTableTest, InternSharesAndRelightHalves) {
  ColourTable::Reset();
  // a and b are equal, so Intern returns one shared record for both. Relight with 0x808080 halves
  // each channel: 200, 100 and 50 become 100, 50 and 25, repacked as 0xFF643219.
  ColourRecord a{255, 200, 100, 50, 0xFFC86432u}, b = a, c{255, 10, 20, 30, 0xFF0A141Eu};
  const ColourRecord* la = ColourTable::Intern(&a);
  EXPECT_EQ(ColourTable::Intern(&b), la);
  EXPECT_NE(ColourTable::Intern(&c), la);
  ColourTable::Relight(0x808080);
  EXPECT_EQ(la->r, 100.0f);
  EXPECT_EQ(la->g, 50.0f);
  EXPECT_EQ(la->b, 25.0f);
  EXPECT_EQ(la->packed, 0xFF643219u);
  // Past the bound a record is its own copy.
  ColourTable::Reset();
  std::vector<ColourRecord> many(ColourTable::kMaxEntries + 1);
  for (size_t i = 0; i < many.size(); ++i) many[i].packed = uint32_t(i);
  // Once kMaxEntries records are stored, Intern hands back the caller's own record instead of
  // storing it.
  for (int32_t i = 0; i < ColourTable::kMaxEntries; ++i) ColourTable::Intern(&many[size_t(i)]);
  EXPECT_EQ(ColourTable::Count(), ColourTable::kMaxEntries);
  EXPECT_EQ(ColourTable::Intern(&many.back()), &many.back());
  ColourTable::Reset();
}

uint32_t gTick = 0;

class VisTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTick = 0;
    // Updates read time from gTick, and Init(8) gives a pool of eight entries.
    VisTest::SetTickSource([] { return gTick; });
    VisTest::Init(8);
  }
  void TearDown() override {
    VisTest::Shutdown();
    VisTest::SetTickSource(nullptr);
    SetRenderFatal(nullptr);
  }
};

TEST_F(VisTestTest, DeferUpdateAndCameraCells) {
  int32_t near[3] = {1000, 0, 0};
  int32_t far[3] = {200000, 0, 0};
  VisEntry* a = VisTest::Alloc(near);
  VisEntry* b = VisTest::Alloc(far);
  ASSERT_TRUE(a && b);
  VisTest::Defer(a);
  // The countdown is the distance divided by 2048, raised to 4 when the quotient is 0; far at
  // 200000 gives 97.
  EXPECT_EQ(a->countdown, 4);  // 1000 / 2048 is 0
  VisTest::Defer(b);
  EXPECT_EQ(b->countdown, 200000 / 2048);
  // Within 3 ticks nothing happens.
  gTick = 3;
  VisTest::Update(0, 0, 0, 0, 0);
  EXPECT_EQ(a->countdown, 4);
  // The camera moves to another cell: the near entry is tested at once, the
  // far one waits 30 steps.
  const uint32_t serial = VisTest::CameraSerial();
  gTick = 4;
  // Moving to x = 80 crosses into another cell, so the serial rises by one. The near entry's
  // countdown drops to 0 and the far one is cut to 30.
  VisTest::Update(80, 0, 0, 0, 0);
  EXPECT_EQ(VisTest::CameraSerial(), serial + 1);
  EXPECT_EQ(a->countdown, 0);
  EXPECT_EQ(b->countdown, 30);
  // Counting down past zero stops at zero.
  gTick = 4 + 4 * 40;
  VisTest::Update(80, 0, 0, 0, 0);
  EXPECT_EQ(b->countdown, 0);
}

TEST_F(VisTestTest, CellKeyIsUnsignedAndAnEmptyPoolEndsTheGame) {
  const int32_t big[3] = {0x7FFFFFF0, 0x7FFFFFF0, -16};
  // The coordinates are mixed as unsigned values: 0x7FFFFFF0 >> 4 is shifted up 14 and ORed with
  // x, then scaled by 64, and the -16 term sets every bit.
  EXPECT_EQ(VisTest::CellKey(big), (((uint32_t(0x7FFFFFF0 >> 4) << 14) | 0x7FFFFFF0u) * 64u) |
                                       uint32_t(-1));
  EXPECT_EQ(VisTest::CellKey(nullptr), 0u);
  struct Fatal {};
  // The fatal handler throws so that the test can leave Alloc once all eight entries are in use;
  // TearDown clears the handler again.
  SetRenderFatal([](const char*, const char* detail, const char*, int) {
    EXPECT_STREQ(detail, "failed to allocate vis entry");
    throw Fatal{};
  });
  int32_t at[3] = {};
  for (int i = 0; i < 8; ++i) ASSERT_NE(VisTest::Alloc(at), nullptr);
  EXPECT_THROW(VisTest::Alloc(at), Fatal);
}

}  // namespace
