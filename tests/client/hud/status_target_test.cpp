/*
 * Checks the status, reticule and target panels, most of which work by rewriting a 256-entry
 * colour remap table. Each gauge lights the first part of a run of palette indexes and darkens the
 * rest, and drawing sends every picture texel through that table. Table tests build the base table
 * or an identity table and check single entries. Fixture tests install a software renderer and the
 * fake world, call Update and read palette indexes back from the texture. Target tests also cover
 * the label and picture slot chosen for each object kind, team tints and the range text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>

#include "client/hud/status_hud.h"
#include "client/hud/target_hud.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "tests/client/hud/hud_fakes.h"
#include "tests/client/hud/panel_fakes.h"

namespace {

class PanelTest : public ::testing::Test {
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
  TextureRenderer renderer_;
  FakePanelWorld world_;
};

// The static table is rebuilt on every call and shared, so each test copies it before changing it.
uint8_t* base() {
  static uint8_t table[256];
  StatusHud::BuildBaseTable(table);
  return table;
}

TEST(StatusTables, SteppedAndSmoothGauges) {
  uint8_t t[256];
  // 100 % lights every step of the run at 16.
  std::memcpy(t, base(), 256);
  StatusHud::SetGauge(t, 16, 16, 100, false);
  for (int i = 16; i < 31; ++i) EXPECT_EQ(t[i], 31) << i;
  EXPECT_EQ(t[31], 31);
  // 0 %: the first index stays bright, the other fifteen go dark.
  std::memcpy(t, base(), 256);
  StatusHud::SetGauge(t, 16, 16, 0, false);
  EXPECT_EQ(t[16], 31);
  for (int i = 17; i < 32; ++i) EXPECT_EQ(t[i], 16) << i;
  // 50 %: level 119, full 7.
  std::memcpy(t, base(), 256);
  // Each step of a stepped run covers 16 of the level. At 50 % the level 119 gives 7 full steps,
  // so indexes 16 to 23 go bright and the remainder 7 turns index 24 into 16 + 7 = 23.
  StatusHud::SetGauge(t, 16, 16, 50, false);
  for (int i = 16; i < 24; ++i) EXPECT_EQ(t[i], 31) << i;
  EXPECT_EQ(t[24], 23);
  for (int i = 25; i < 32; ++i) EXPECT_EQ(t[i], 16) << i;
  // Out of range percentages clamp.
  uint8_t u[256];
  std::memcpy(u, base(), 256);
  // 250 % must produce exactly the table that 100 % produces.
  StatusHud::SetGauge(u, 16, 16, 250, false);
  std::memcpy(t, base(), 256);
  StatusHud::SetGauge(t, 16, 16, 100, false);
  EXPECT_EQ(0, std::memcmp(t, u, 256));
  // Smooth: 50 % on an 8-run: level 27, full 3, brightness 3.
  std::memcpy(t, base(), 256);
  // On a smooth run of 8 at 112, 50 % gives brightness 3, so the lit entries read 115 and the rest
  // 112.
  StatusHud::SetGauge(t, 112, 8, 50, true);
  for (int i = 113; i <= 116; ++i) EXPECT_EQ(t[i], 115) << i;
  for (int i = 117; i < 120; ++i) EXPECT_EQ(t[i], 112) << i;
  // A little still shows one step of light.
  std::memcpy(t, base(), 256);
  // Even 2 % keeps index 113 one step above dark.
  StatusHud::SetGauge(t, 112, 8, 2, true);
  EXPECT_EQ(t[113], 113);
  EXPECT_EQ(t[114], 112);
}

TEST(StatusTables, PairGaugeBothBranches) {
  uint8_t t[256];
  // a >= b: second 100 (a 239, n 14), first 50 (b 119): (a - b) / 16 + 1 = 8.
  std::memcpy(t, base(), 256);
  // With the second value larger, 100 % and 50 % give levels 239 and 119. Their difference over
  // 16, plus one, is 8, so the top eight entries 168 to 175 turn 254 and the seven below take 14.
  StatusHud::SetPairGauge(t, 50, 100);
  for (int i = 161; i <= 167; ++i) EXPECT_EQ(t[i], 14) << i;
  for (int i = 168; i <= 175; ++i) EXPECT_EQ(t[i], 254) << i;
  // a < b: second 25 (a 59, n 3), first 75 (b 179, b / 16 = 11).
  std::memcpy(t, base(), 256);
  // When the first value is larger, the run splits into bands of 254, 252, 253 and the run base
  // 160. Index 160 keeps the base table's 175, and 176 lies beyond the run.
  StatusHud::SetPairGauge(t, 75, 25);
  for (int i = 161; i <= 163; ++i) EXPECT_EQ(t[i], 254) << i;
  EXPECT_EQ(t[164], 252);
  for (int i = 165; i <= 172; ++i) EXPECT_EQ(t[i], 253) << i;
  for (int i = 173; i <= 175; ++i) EXPECT_EQ(t[i], 160) << i;
  EXPECT_EQ(t[160], 175);  // the base table's run end
  EXPECT_EQ(t[176], 176);
}

TEST(StatusTables, ReticuleShade) {
  struct {
    int value, base, steps, want;
  } cases[] = {{0, 16, 8, 0}, {100, 16, 8, 16}, {50, 16, 8, 20}, {1, 32, 8, 40}, {-5, 16, 8, 0},
               {150, 16, 8, 16}};
  // Shade falls from base plus steps at a value of 1 to base at 100, with 50 giving base plus 4 on
  // 8 steps. Zero or below gives 0, and values above 100 clamp to base.
  for (auto c : cases) EXPECT_EQ(ReticuleHud::Shade(c.value, c.base, c.steps), c.want) << c.value;
}

TEST_F(PanelTest, StatusUpdateRemapsThePictureByThePodsStatus) {
  StatusHud status;
  // A 32 x 4 picture: row 0 the first team run (16..31), row 1 the energy
  // run (144..159), rows 2 and 3 plain colours.
  std::unique_ptr<uint8_t[]> picture(new uint8_t[32 * 4]);
  // Row 0 walks the team run two texels per index and row 1 the energy run, so column x shows
  // index 16 + x/2 or 144 + x/2.
  for (int x = 0; x < 32; ++x) {
    picture[x] = uint8_t(16 + x / 2);
    picture[32 + x] = uint8_t(144 + x / 2);
    picture[64 + x] = picture[96 + x] = 7;
  }
  uint8_t palette[768] = {};
  ASSERT_TRUE(status.CreateFromImage(256, 256, 256, 256, 0, 0, palette, 30));
  status.SetPicture(std::move(picture), 32, 4);
  // Team power 50 lights indexes 16 to 23, leaves 24 partial and darkens the rest. Full energy
  // shows the top of its run, and the plain colour 7 is not remapped.
  world_.status.teamPower[0] = 50;
  world_.status.energyPercent = 100;
  status.Update();
  auto at = [&](int x, int y) { return renderer_.at(status.texture(), x, y); };
  EXPECT_EQ(at(0, 0), 31);   // index 16: full
  EXPECT_EQ(at(16, 0), 23);  // index 24: the partial step
  EXPECT_EQ(at(31, 0), 16);  // index 31: dark
  EXPECT_EQ(at(31, 1), 159);  // full energy, smooth
  EXPECT_EQ(at(5, 3), 7);
  world_.status.teamPower[0] = 0;
  status.Update();
  EXPECT_EQ(at(16, 0), 16);
  EXPECT_TRUE(renderer_.textures[size_t(status.texture())].guardsIntact());
}

TEST(TargetTables, KindsLabelsAndPictures) {
  struct Case {
    int32_t type, subtype, moduleClass, count;
    const char* name;
    std::string label;
    int32_t slot;
  } cases[] = {
      {E_VORANPOD, E_POD_MK1, 0, 0, "Ace", "Ace", 2},
      {E_VORANPOD, E_POD_MK3, 0, 0, "Ace", "Ace", 1},
      {E_VORANPOD, E_POD_MK2, 0, 0, "Ace", "Ace", 0},
      {E_TOWER, 0, 0, 0, "", "Tower", 3},
      {E_HFREIGHT, 0, 0, 0, "", "Hover Freighter", 10},
      {E_MODULE, 0, 3, 3, "Repair", "Repair (3)", 19},
      {E_MODULE, 0, 4, 0, "Laser", "Laser", 17},
      {E_MODULE, 0, 9, 0, "Odd", "Odd", 16},
      {E_MARKER4, 0, 0, 0, "", "Unknown", 22},
  };
  for (const Case& c : cases) {
    PanelObject o;
    o.type = c.type;
    o.subtype = c.subtype;
    o.moduleClass = c.moduleClass;
    o.count = c.count;
    o.name = c.name;
    int32_t slot = -1;
    // Label returns the text and writes the picture slot. The three pod marks pick slots 2, 1 and
    // 0 and keep the pod's name, a module with a count appends it in brackets, and a type with no
    // name reads "Unknown" in slot 22.
    EXPECT_EQ(TargetHud::Label(o, &slot), c.label);
    EXPECT_EQ(slot, c.slot) << c.label;
  }
}

TEST(TargetTables, RunsTintsAndRange) {
  uint8_t t[256];
  std::iota(t, t + 256, 0);
  // On an identity table a 50 % run of 8 reaches level 4, so entries 64 to 68 map to 68 and the
  // rest to 64. 0 % leaves all at 64, and 100 % sends all to 71.
  TargetHud::SetRun(t, 64, 8, 50);  // level 4
  for (int i = 64; i <= 68; ++i) EXPECT_EQ(t[i], 68) << i;
  for (int i = 69; i < 72; ++i) EXPECT_EQ(t[i], 64) << i;
  TargetHud::SetRun(t, 64, 8, 0);
  for (int i = 64; i < 72; ++i) EXPECT_EQ(t[i], 64);
  TargetHud::SetRun(t, 64, 8, 100);
  for (int i = 64; i < 72; ++i) EXPECT_EQ(t[i], 71);
  // TintBase gives each team the start of its palette ramp; team 4 maps to 0.
  EXPECT_EQ(TargetHud::TintBase(0), 192);
  EXPECT_EQ(TargetHud::TintBase(8), 120);
  EXPECT_EQ(TargetHud::TintBase(9), 144);
  EXPECT_EQ(TargetHud::TintBase(3), 168);
  EXPECT_EQ(TargetHud::TintBase(4), 0);
  EXPECT_EQ(TargetHud::RangeText(960), "Range:   10.0ft");
}

TEST_F(PanelTest, TargetDrawsTintedPictureGaugesTextAndBays) {
  TargetHud target;
  target.Init(30);
  ASSERT_TRUE(target.created());
  // An oversized pod picture of one colour (palette index 1 → 97) and a
  // panel picture bigger than its corner.
  std::vector<uint8_t> big(size_t(300) * 300, 1);
  // The 300 by 300 picture is larger than the panel, so drawing has to clip it; the guard check
  // below confirms nothing landed outside the texture.
  target.SetPicture(0, big.data(), 300, 300);
  std::vector<uint8_t> stat(size_t(200) * 200, 64);
  target.SetPanelPicture(stat.data(), 200, 200);
  PanelObject pod;
  pod.id = 9;
  pod.type = E_VORANPOD;
  pod.subtype = E_POD_MK2;
  pod.team = 1;
  pod.name = "Rival";
  pod.x = 960;
  // The pod sits 960 units from the player, and its roster entry supplies the active bay.
  world_.objects[9] = pod;
  world_.target = 9;
  world_.player.x = 0;
  world_.pods.push_back(PanelPod{});
  world_.pods.back().id = 9;
  world_.pods.back().activeBay = 1;
  world_.status.hull[0] = 100;
  target.Update();
  ASSERT_TRUE(target.shown());
  auto at = [&](int x, int y) { return renderer_.at(target.texture(), x, y); };
  // Team 1 ramp: 97 → 121.
  EXPECT_EQ(at(100, 40), 121);
  // The same tint reaches (127, 63), the panel's right edge.
  EXPECT_EQ(at(127, 63), 121);
  // Hull 100 % on the first run at 64.
  EXPECT_EQ(at(100, 100), 71);
  // The label's first block in colour 243.
  EXPECT_EQ(at(0, 1), 243);
  EXPECT_TRUE(renderer_.textures[size_t(target.texture())].guardsIntact());

  // Modules keep their colours; multi-player scanning paints every 8-run.
  PanelObject module;
  module.id = 10;
  module.type = E_MODULE;
  module.moduleClass = 5;
  module.team = 1;
  module.name = "Box";
  target.SetPicture(15, big.data(), 300, 300);
  world_.objects[10] = module;
  world_.target = 10;
  world_.multiplayer = world_.scanning = true;
  target.Update();
  // A module picture keeps its colour 97 untinted. In a multiplayer scan every 8-run is painted,
  // as the 241 at (120, 120) shows.
  EXPECT_EQ(at(100, 40), 97);
  EXPECT_EQ(at(120, 120), 241);

  // A vanished target hides the panel.
  world_.target = 77;
  // Id 77 is not among the fake world's objects, so the lookup fails and the panel hides.
  target.Update();
  EXPECT_FALSE(target.shown());
}

}  // namespace
