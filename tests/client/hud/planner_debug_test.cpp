#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/hud/debug_hud.h"
#include "client/hud/planner_hud.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "tests/client/hud/hud_fakes.h"
#include "tests/client/hud/panel_fakes.h"

namespace {

struct Tables {
  Tables() { SinCosTables::Build(); }
};
const Tables gTables;

class PlannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRendererForTest(&renderer_);
    HudSurface::SetConversionModeForTest(0);
    GFont::Reset();
    for (int32_t n = 0; n < 10; ++n) loadBlockFont(n);
    setPanelWorld(&world_);
  }
  void TearDown() override {
    setPanelWorld(nullptr);
    SetRendererForTest(nullptr);
    HudSurface::SetConversionModeForTest(-1);
    GFont::Reset();
  }
  uint8_t at(const HudSurface& s, int x, int y) { return renderer_.at(s.texture(), x, y); }
  TextureRenderer renderer_;
  FakePanelWorld world_;
};

TEST(PlannerTables, ZoomSteps) {
  PlannerHud p;
  p.setZoom(0.02f);
  p.ScaleDown();
  EXPECT_FLOAT_EQ(p.zoom(), 0.014f);
  p.ScaleDown();
  EXPECT_FLOAT_EQ(p.zoom(), 0.014f);
  p.ScaleUp();
  EXPECT_NEAR(p.zoom(), 0.024f, 1e-6);
}

TEST(PlannerTables, WorldToMapAndRadar) {
  EXPECT_EQ(PlannerHud::WorldToMap(-196608, 512), 0);
  EXPECT_EQ(PlannerHud::WorldToMap(196608, 512), int64_t(512) << 16);
  EXPECT_EQ(PlannerHud::WorldToMap(0, 512), int64_t(256) << 16);
  // The extremes of the coordinate stay exact in 64 bits.
  EXPECT_EQ(PlannerHud::WorldToMap(INT32_MAX, 512),
            (2 * int64_t(INT32_MAX) + 393216) * 512 * 65536 / 786432);
  EXPECT_LT(PlannerHud::WorldToMap(INT32_MIN, 512), 0);
  // At zoom 1 on a 96-texel map a picture texel is a radar pixel: one world
  // unit in 4096 texels... pick distances that land on whole pixels: 4096
  // world units per pixel. Heading 0 puts +z (ahead) straight up.
  int32_t x, y;
  EXPECT_TRUE(PlannerHud::WorldToRadar(0, 0, 0, 0, 58 * 4096, 1.0f, 96, false, &x, &y));
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 64 - 58);
  EXPECT_FALSE(PlannerHud::WorldToRadar(0, 0, 0, 0, 59 * 4096, 1.0f, 96, false, &x, &y));
  EXPECT_EQ(y, 0);  // pushed to radius 64
  EXPECT_FALSE(PlannerHud::WorldToRadar(0, 0, 0, 0, 59 * 4096, 1.0f, 96, true, &x, &y));
  EXPECT_EQ(y, 64 - 59);
  // +x is to the right at heading 0; a quarter turn brings it ahead.
  PlannerHud::WorldToRadar(0, 0, 0, 10 * 4096, 0, 1.0f, 96, false, &x, &y);
  EXPECT_EQ(x, 74);
  EXPECT_EQ(y, 64);
  PlannerHud::WorldToRadar(0, 0, 1024, 10 * 4096, 0, 1.0f, 96, false, &x, &y);
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 54);
}

TEST(PlannerTables, FillMapTurnsAndStaysInside) {
  // A 4 x 4 map, texel value = 1 + u + 4v, one texel a pixel.
  std::vector<uint8_t> map(16);
  for (int i = 0; i < 16; ++i) map[size_t(i)] = uint8_t(1 + i);
  std::vector<uint8_t> out(128 * 128, 99);
  PlannerHud::FillMap(map.data(), 4, int64_t(2) << 16, int64_t(2) << 16, 1024, 1.0, out.data());
  // Angle 1024 (heading 0): screen right is +u, screen down is -v.
  EXPECT_EQ(out[64 * 128 + 64], 1 + 2 + 4 * 2);
  EXPECT_EQ(out[64 * 128 + 65], 1 + 3 + 4 * 2);
  EXPECT_EQ(out[63 * 128 + 64], 1 + 2 + 4 * 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), 99), 0);
}

TEST(PlannerTables, FillMapKeepsTheTurnAndScaleAtAnyAngle) {
  // A 12 x 12 map of distinct texels seen from its middle, turned and
  // scaled both ways: every pixel shows the texel the radar's turn puts
  // under it or under a neighbouring pixel, and pixels off the map are 0.
  constexpr int32_t kMap = 12;
  std::vector<uint8_t> map(kMap * kMap);
  for (int i = 0; i < kMap * kMap; ++i) map[size_t(i)] = uint8_t(1 + i);
  struct Case {
    int32_t angle;
    double scale;
  };
  for (const Case& k :
       {Case{1024, 1.0}, Case{1536, 0.5}, Case{300, 0.25}, Case{3072, 0.125}, Case{2900, 2.0}}) {
    SCOPED_TRACE(k.angle);
    std::vector<uint8_t> out(128 * 128, 200);
    const double cu = 6.5, cv = 6.5;
    PlannerHud::FillMap(map.data(), kMap, int64_t(cu * 65536), int64_t(cv * 65536), k.angle,
                        k.scale, out.data());
    const double c = TableCos(k.angle), s = TableSin(k.angle);
    // Where the turn puts pixel (x, y) on the map, in texels.
    auto at = [&](int x, int y, double* u, double* v) {
      *u = cu + k.scale * (s * (x - 64) + c * (y - 64));
      *v = cv + k.scale * (c * (x - 64) - s * (y - 64));
    };
    // The fill may place an edge or a step a pixel over: a pixel shows a
    // texel within a pixel's reach of where it lies, or 0 near or beyond
    // the map's edge.
    const double reach = k.scale + 1;
    int inside = 0, wrong = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        double u, v;
        at(x, y, &u, &v);
        const int got = out[size_t(y) * 128 + size_t(x)];
        inside += u >= 0 && u < kMap && v >= 0 && v < kMap;
        if (got == 0) {
          wrong += u > reach && u < kMap - reach && v > reach && v < kMap - reach;
        } else {
          const double gu = (got - 1) % kMap + 0.5, gv = (got - 1) / kMap + 0.5;
          wrong += std::abs(gu - u) > reach || std::abs(gv - v) > reach;
        }
      }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), 200), 0);
  }
}

TEST_F(PlannerTest, AMissingMapStillDrawsRingAndBlips) {
  PlannerHud planner;
  planner.Init(0);  // no pictures in the working directory
  ASSERT_TRUE(planner.created());
  EXPECT_EQ(planner.mapSize(), 512);
  world_.blips.push_back(PanelBlip{5, E_VORANPOD, 1, 0, 20 * 4096, false});
  planner.setZoom(1.0f);
  planner.Update();
  int ring = 0, blip = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      ring += at(planner, x, y) == 243;
      blip += at(planner, x, y) == 247;
    }
  EXPECT_GT(ring, 24);
  EXPECT_GT(blip, 0);
  EXPECT_EQ(at(planner, 64, 64), 240);  // the player's arrow
  EXPECT_TRUE(renderer_.textures[size_t(planner.texture())].guardsIntact());
}

TEST_F(PlannerTest, PingsAndPickRange) {
  PlannerHud planner;
  planner.Init(0);
  for (int i = 0; i < 70; ++i) planner.AddPing(i, 0, 1000);
  EXPECT_EQ(planner.pings(), PlannerHud::kMaxPings);
  world_.seconds += 10;
  planner.Update();
  EXPECT_EQ(planner.pings(), PlannerHud::kMaxPings);
  world_.seconds += 1;
  planner.Update();
  EXPECT_EQ(planner.pings(), 0u);
  // Mouse motion moves the pick range within 1500..50000.
  world_.mouse.available = true;
  world_.mouse.dy = -10000;
  planner.HandleInput(-1);
  EXPECT_EQ(planner.range(), 50000);
  world_.mouse.dy = 10000;
  planner.HandleInput(-1);
  EXPECT_EQ(planner.range(), 1500);
  int32_t x = 0, z = 0;
  EXPECT_TRUE(planner.PickPoint(&x, &z));
  EXPECT_EQ(z, 1500);  // straight ahead of a pod facing +z
  // Two seconds without motion reset the view.
  world_.mouse.dy = 0;
  world_.ticks += 120;
  planner.HandleInput(-1);
  EXPECT_EQ(planner.range(), 2000);
  EXPECT_FALSE(planner.PickPoint(nullptr, nullptr));
}

TEST(DebugLines, NoTargetNoAiAndAFullUnit) {
  FakePanelWorld world;
  world.player.x = 1;
  world.player.y = 2;
  world.player.z = 3;
  auto lines = DebugHud::Lines(world);
  EXPECT_EQ(lines, (std::vector<std::string>{"Player: (1,2,3)", "Targeting: -1", "No Target"}));
  PanelAiInfo plain;
  plain.className = "TANK";
  plain.name = "t1";
  plain.kind = "hover";
  world.ai[7] = plain;
  world.target = 7;
  lines = DebugHud::Lines(world);
  EXPECT_EQ(lines[2], "TANK : t1 (hover) tm:0");
  EXPECT_EQ(lines.back(), "NO AI CORE Class");
  PanelAiInfo full = plain;
  full.hasAi = true;
  full.hold = true;
  full.code[0] = 'A';
  full.heading = 12;
  full.turn = -3;
  world.ai[7] = full;
  lines = DebugHud::Lines(world);
  EXPECT_EQ(lines[2], "TANK : t1 (hover) tm:0 [HF]");
  EXPECT_EQ(lines[4], "Hd: 0012/0000  Tr: -003/+000   Sd: +000/+000  Ac: +00");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "NO FIRE CONTROL Class"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "IM: M_FORMATION"), lines.end());
  full.hasFireControl = true;
  full.fireActive = true;
  full.fireTarget = 3;
  full.locked = true;
  world.ai[7] = full;
  lines = DebugHud::Lines(world);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Fire Control:*ACTIVE*"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Targeting: 3 [Real]"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "*** LOCKED ***"), lines.end());
}

}  // namespace
