/*
 * Tests ModsHud: its parsing of program and group settings strings, its key handling against a
 * FakePanelWorld that records each action as a string in log, and its panel drawing. Keys are
 * built by key(), which puts the code above bit 8 and OR-s modifier flags into the low bits. fkey
 * gives F1 as code 0x70. SetUp gives bay i the type M_REPAIR + i and clears the saved gModFKey and
 * gWeapFKey strings so Init starts from defaults.
 */
#include "client/hud/mods_hud.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/core/settings.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "tests/client/hud/hud_fakes.h"
#include "tests/client/hud/panel_fakes.h"

namespace {

using V = std::vector<std::string>;
using P = std::array<uint32_t, ModsHud::kPrograms>;

// Modifier flags OR-ed into a key: kProgram reprograms, kRequest requests or ejects.
constexpr int32_t kProgram = 0x40000, kRequest = 0x10000;
int32_t key(int32_t code, int32_t modifiers = 0) {
  return (code << 8) | modifiers;
}
int32_t fkey(int32_t n, int32_t modifiers = 0) {
  return key(0x70 + n - 1, modifiers);
}

class ModsHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRendererForTest(&renderer_);
    HudSurface::SetConversionModeForTest(0);
    GFont::Reset();
    loadBlockFont(9);
    setPanelWorld(&world_);
    gModFKey[0] = gWeapFKey[0] = 0;
    for (int i = 0; i < 10; ++i) {
      world_.bays[i].type = M_REPAIR + i;
      world_.bays[i].name = "Bay" + std::to_string(i);
    }
    hud_.Init(0);
  }
  void TearDown() override {
    setPanelWorld(nullptr);
    SetRendererForTest(nullptr);
    HudSurface::SetConversionModeForTest(-1);
    GFont::Reset();
    gModFKey[0] = gWeapFKey[0] = 0;
  }
  TextureRenderer renderer_;
  FakePanelWorld world_;
  ModsHud hud_;
};

// Fields separated by '=' are read as hex, and "28" gives M_REPAIR. An empty text gives the
// defaults and an empty field gives 0. Only eight fields are kept, so the trailing "28"s are
// dropped. An overlong hex field gives 0.
TEST(ModsSettings, ProgramTexts) {
  const P defaults = {M_REPAIR, M_PHAY, M_JUMPJET, M_ROCKETFUEL,
                      M_GRENADES, M_ROCKEYE, M_CLUSTER, M_TROCKET};
  struct {
    const char* text;
    P want;
  } cases[] = {
      {"28=3c", {M_REPAIR, M_PHAY}},
      {"", defaults},
      {"=28", {0, M_REPAIR}},
      {"24=25=6a=6b=zz=0x28", {0, 37, 106, 0, 0, M_REPAIR}},
      {"25=25=25=25=25=25=25=25=28=28", {37, 37, 37, 37, 37, 37, 37, 37}},
      {"ffffffffffffffffff=28", {0, M_REPAIR}},
  };
  for (const auto& c : cases) EXPECT_EQ(ModsHud::ParsePrograms(c.text), c.want) << c.text;
}

TEST(ModsSettings, GroupTexts) {
  FakePanelWorld world;
  setPanelWorld(&world);
  auto groups = ModsHud::ParseGroups("28=3c?zz=6b=25??33");
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0], (std::vector<uint32_t>{M_REPAIR, M_PHAY}));
  EXPECT_EQ(groups[1], (std::vector<uint32_t>{37}));
  EXPECT_TRUE(groups[2].empty());
  EXPECT_EQ(groups[3], (std::vector<uint32_t>{M_JUMPJET}));
  EXPECT_EQ(ModsHud::ParseGroups("").size(), 4u);
  // At most 16 lists of at most 64 types.
  std::string many;
  for (int i = 0; i < 20; ++i) many += "28?";
  EXPECT_EQ(ModsHud::ParseGroups(many.c_str()).size(), 16u);
  std::string longList;
  for (int i = 0; i < 100; ++i) longList += "28=";
  EXPECT_EQ(ModsHud::ParseGroups(longList.c_str())[0].size(), 64u);
  setPanelWorld(nullptr);
}

// '1' with kProgram selects bay 0. F3 with kProgram then moves that type from slot 0 to slot 2,
// clears the selection, saves, and rewrites gModFKey to match.
TEST_F(ModsHudTest, ReprogrammingAKeyMovesTheTypeAndSaves) {
  // F1 holds M_REPAIR (bay 0's type) by default; program it onto F3.
  EXPECT_EQ(hud_.HandleKey(key('1', kProgram)), 0);
  EXPECT_EQ(hud_.selected(), 0);
  EXPECT_EQ(hud_.HandleKey(fkey(3, kProgram)), 0);
  EXPECT_EQ(hud_.programs()[0], 0u);
  EXPECT_EQ(hud_.programs()[2], uint32_t(M_REPAIR));
  EXPECT_EQ(hud_.selected(), -1);
  EXPECT_EQ(world_.log, V{"save"});
  EXPECT_EQ(ModsHud::ParsePrograms(gModFKey), hud_.programs());
  // An empty bay cannot be programmed.
  world_.log.clear();
  // Bay 4 is emptied, so selecting it and programming F2 only logs a failure message.
  world_.bays[4].type = 0;
  hud_.HandleKey(key('5', kProgram));
  hud_.HandleKey(fkey(2, kProgram));
  EXPECT_EQ(world_.log, V{"message Failed to alter Programming."});
}

// With six bays, '7' and '0' (bay ten) do nothing. F8's type is not in the loadout, and 'A' is
// handed back to the caller. F2 with kRequest delivers slot 1's type, M_PHAY.
TEST_F(ModsHudTest, KeysAgainstThePod) {
  world_.player.bayCount = 6;
  hud_.ReadSettings();
  struct Case {
    int32_t key;
    V log;
    int32_t left;
  } cases[] = {
      {key('1'), {"activate 0"}, 0},
      {key('6', kRequest), {"eject 5"}, 0},
      {key('7'), {}, 0},            // beyond the pod's six bays
      {key('0', kRequest), {}, 0},  // '0' is the tenth bay
      {fkey(1), {"activate 0"}, 0},
      {fkey(8), {"message Module not found in current bay loadout."}, 0},
      {fkey(2, kRequest), {"deliver " + std::to_string(M_PHAY)}, 0},
      {key('A'), {}, key('A')},
      {key('1') & 0xFF, {}, key('1') & 0xFF},
  };
  for (const Case& c : cases) {
    world_.log.clear();
    EXPECT_EQ(hud_.HandleKey(c.key), c.left) << std::hex << c.key;
    EXPECT_EQ(world_.log, c.log) << std::hex << c.key;
  }
  // Without a free raven, a delivery request only logs a message.
  world_.ravenFree = false;
  world_.log.clear();
  hud_.HandleKey(fkey(2, kRequest));
  EXPECT_EQ(world_.log, V{"message No raven is available."});
  // A dead pod fires nothing.
  world_.player.dead = true;
  world_.log.clear();
  hud_.HandleKey(key('2'));
  EXPECT_TRUE(world_.log.empty());
}

// With bays 0 and 1 on and bay 2 holding M_JUMPJET, F9's group logs bays 1 and 2 activated. F10
// with kProgram records the resulting types into list 1 and saves it into gWeapFKey.
TEST_F(ModsHudTest, GroupsSwitchBaysAndRecordThem) {
  // Bays 0 and 1 on; F9 holds M_REPAIR, M_JUMPJET and M_ROCKETFUEL.
  world_.bays[0].on = world_.bays[1].on = true;
  world_.bays[2].type = M_JUMPJET;
  hud_.HandleKey(fkey(9));
  EXPECT_EQ(world_.log, (V{"activate 1", "activate 2"}));
  world_.log.clear();
  hud_.HandleKey(fkey(10, kProgram));
  EXPECT_EQ(hud_.list(1), (std::vector<uint32_t>{M_REPAIR, M_JUMPJET}));
  EXPECT_EQ(world_.log, V{"save"});
  EXPECT_EQ(ModsHud::ParseGroups(gWeapFKey)[1], hud_.list(1));
  // A type whose bay shows no count is not requested again.
  world_.log.clear();
  // Bay 0 shows count 0, so only M_JUMPJET, whose bay shows 2, is requested.
  world_.bays[0].count = 0;
  world_.bays[2].count = 2;
  hud_.HandleKey(fkey(10, kRequest));
  EXPECT_EQ(world_.log, V{"deliver " + std::to_string(M_JUMPJET)});
}

// With six bays, rows from 82 down are blanked over the picture; row 81 still shows the picture's
// index 5.
TEST_F(ModsHudTest, SixBaysBlankThePanelFrom82) {
  std::vector<uint8_t> picture(128 * 128, 5);
  hud_.SetPicture(picture.data(), 128, 128);
  world_.player.bayCount = 6;
  hud_.Update();
  auto at = [&](int x, int y) { return renderer_.at(hud_.texture(), x, y); };
  EXPECT_EQ(at(2, 81), 5);
  EXPECT_EQ(at(2, 82), 0);
  EXPECT_EQ(at(127, 127), 0);
  EXPECT_EQ(at(13, 2), 8);    // "Modules"
  EXPECT_EQ(at(13, 11), 17);  // bay 0's name
}

}  // namespace
