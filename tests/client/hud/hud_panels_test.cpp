#include "client/hud/hud_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/core/console.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/settings.h"
#include "client/hud/command_menu.h"
#include "client/hud/hud_world.h"
#include "client/render/renderer.h"

namespace {

// Shared by the panels and the world, so one list holds their calls in order.
std::vector<std::string> gLog;

class RecordingPanel : public HudSurface {
 public:
  explicit RecordingPanel(const char* name) : name_(name) {}
  void Update() override { gLog.push_back(std::string("update ") + name_); }
  void Draw() override { gLog.push_back(std::string("draw ") + name_); }

 private:
  const char* name_;
};

// Each query answers from a public field; the marker, info-box and flash calls log what they were
// asked.
struct FakeHudWorld : HudWorld {
  int32_t state = 0;
  bool observing = false, multiplayer = false, paused = false;
  int32_t target = -1;
  bool infoBoxes = false;
  int32_t DisplayState() override { return state; }
  bool Observing() override { return observing; }
  bool Multiplayer() override { return multiplayer; }
  bool Paused() override { return paused; }
  int32_t CurrentTarget() override { return target; }
  int32_t ViewPod() override { return -1; }
  void CreatePickMarker() override { gLog.push_back("marker on"); }
  void DestroyPickMarker() override { gLog.push_back("marker off"); }
  bool UpdatePodInfoBoxes() override {
    gLog.push_back("info boxes");
    return infoBoxes;
  }
  void DrawTargetMarker() override { gLog.push_back("target marker"); }
  void DrawHudFlashes() override { gLog.push_back("flashes"); }
};

// Every module is in stock, so the choice menu opened below has enabled rows.
struct NoMenuWorld : CommandMenuWorld {
  bool Multiplayer() override { return false; }
  int32_t InventoryCount(int32_t) override { return 1; }
  void ResetPlanner() override {}
};

// Listed in HudPanelId order, so the panel for id i carries the name at index i.
const char* const kNames[kHudPanelCount] = {"status", "mods",   "reticule", "planner", "message",
                                             "target", "score", "debug",    "power"};

class HudPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Hud::Reset();
    for (int32_t i = 0; i < kHudPanelCount; ++i) {
      panels_.emplace_back(std::make_unique<RecordingPanel>(kNames[i]));
      Hud::SetPanelForTest(HudPanelId(i), panels_.back().get());
    }
    world_.state = 0;
    world_.observing = world_.multiplayer = world_.paused = world_.infoBoxes = false;
    world_.target = -1;
    setHudWorld(&world_);
    setCommandMenuWorld(&menuWorld_);
    gCommandMenu.Reset();
    SetRendererForTest(&renderer_);
    // The values the unchanged cases draw with.
    gHudDisplay = 2;
    gMapDisplay = 2;
    gConsole = ConsoleState{};
    gLog.clear();
  }
  void TearDown() override {
    Hud::Reset();
    setHudWorld(nullptr);
    setCommandMenuWorld(nullptr);
    gCommandMenu.Reset();
    SetRendererForTest(nullptr);
    gConsole = ConsoleState{};
  }
  // Keeps draws and the two world drawing calls, dropping updates, markers and info boxes.
  std::vector<std::string> draws() const {
    std::vector<std::string> out;
    for (const std::string& s : gLog)
      if (s.rfind("draw ", 0) == 0 || s == "target marker" || s == "flashes") out.push_back(s);
    return out;
  }

 public:
  RecordingRenderer renderer_;
  FakeHudWorld world_;
  NoMenuWorld menuWorld_;
  std::vector<std::unique_ptr<RecordingPanel>> panels_;
};

using V = std::vector<std::string>;

// Each case starts from the defaults, changes one thing, draws a frame and compares the draws in
// order. A planner map of 4 draws the planner where the power panel was, observers drop mods,
// reticule and status, multi-player adds the score after the message window, the debug panel comes
// first, and display state 2 draws nothing.
TEST_F(HudPanelsTest, WhatEachFrameDraws) {
  const V cockpit = {"draw message", "draw target", "draw mods", "draw reticule",
                     "draw status",  "draw power",  "target marker", "flashes"};
  struct Case {
    const char* name;
    // Captureless lambdas convert to this pointer, so a case changes state only through the
    // fixture it is given.
    void (*setUp)(HudPanelsTest&);
    bool cockpit;
    V want;
  } cases[] = {
      {"single player", [](HudPanelsTest&) {}, true, cockpit},
      {"no cockpit wanted", [](HudPanelsTest&) {}, false, {"draw message"}},
      {"planner map", [](HudPanelsTest&) { gMapDisplay = 4; }, true,
       {"draw message", "draw target", "draw mods", "draw reticule", "draw status",
        "draw planner", "target marker", "flashes"}},
      {"huddisplay 0", [](HudPanelsTest&) { gHudDisplay = 0; }, true, {"draw message"}},
      {"huddisplay 0 and hidden", [](HudPanelsTest&) {
         // With huddisplay 0 the message window is still drawn; hiding the HUD as well removes
         // even that.
         gHudDisplay = 0;
         gConsole.hideHud = 1;
       }, true, {}},
      {"hidden", [](HudPanelsTest&) { gConsole.hideHud = 1; }, true, {"draw message"}},
      {"paused", [](HudPanelsTest& t) { t.world_.paused = true; }, true, {"draw message"}},
      {"observer", [](HudPanelsTest& t) { t.world_.observing = true; }, true,
       {"draw message", "draw target", "draw power", "target marker", "flashes"}},
      {"multi-player", [](HudPanelsTest& t) { t.world_.multiplayer = true; }, true,
       {"draw message", "draw score", "draw target", "draw mods", "draw reticule",
        "draw status", "draw power", "target marker", "flashes"}},
      {"debug", [](HudPanelsTest&) { gConsole.debugHud = 1; }, true,
       {"draw debug", "draw message", "draw target", "draw mods", "draw reticule",
        "draw status", "draw power", "target marker", "flashes"}},
      {"display state 2", [](HudPanelsTest& t) { t.world_.state = 2; }, true, {}},
      {"display state 1", [](HudPanelsTest& t) { t.world_.state = 1; }, true, cockpit},
  };
  // SetUp runs again per case because the settings, console and log are globals that every case
  // shares.
  for (const Case& c : cases) {
    SetUp();
    c.setUp(*this);
    Hud::DrawHud(c.cockpit);
    EXPECT_EQ(draws(), c.want) << c.name;
  }
}

TEST_F(HudPanelsTest, StatesAroundTheDrawing) {
  // Depth mode is turned off before the panels draw and the colour key is turned off last, with at
  // least eight state calls in all.
  Hud::DrawHud(true);
  ASSERT_GE(renderer_.calls.size(), 8u);
  EXPECT_EQ(renderer_.calls.front(), "SetDepthMode 0");
  EXPECT_EQ(renderer_.calls.back(), "SetColorKey 0");
}

TEST_F(HudPanelsTest, AChoiceMenuShowsThePlannerUntilItCloses) {
  gMapDisplay = 0;
  gCommandMenu.OpenCommands();
  gCommandMenu.Choose('E', 1007, 0);
  ASSERT_TRUE(gCommandMenu.InChoiceMenu());
  Hud::DrawHud(true);
  Hud::DrawHud(true);
  // The marker is created only on the first frame, and both frames draw the planner in place of
  // the power panel.
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "marker on"), 1);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "draw planner"), 2);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "draw power"), 0);
  gLog.clear();
  // Going back to the commands menu destroys the marker and brings the power panel back.
  gCommandMenu.OpenCommands();
  Hud::DrawHud(true);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "marker off"), 1);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "draw power"), 1);
  EXPECT_FALSE(Hud::PickMarkerShown());
}

TEST_F(HudPanelsTest, TheRotationRedrawsOnePanelAFrame) {
  gMapDisplay = 4;  // no power panel to build first
  for (int32_t i = 0; i < kHudPanelCount; ++i) Hud::InvalidatePanel(HudPanelId(i));
  std::vector<std::string> updates;
  // Twelve frames, more than the nine panels, so every panel due a rebuild gets its turn.
  for (int frame = 0; frame < 12; ++frame) {
    gLog.clear();
    Hud::UpdateHudPanels(4);
    V frameUpdates;
    for (const std::string& s : gLog)
      if (s.rfind("update ", 0) == 0) frameUpdates.push_back(s);
    ASSERT_LE(std::count_if(frameUpdates.begin(), frameUpdates.end(),
                            [](const std::string& s) { return s.rfind("update ", 0) == 0; }),
              1);
    updates.insert(updates.end(), frameUpdates.begin(), frameUpdates.end());
  }
  // Target only with a target, debug only when on, score only in multi-player.
  EXPECT_EQ(updates, (V{"update message", "update status", "update mods", "update planner",
                        "update reticule"}));

  // Observers skip everything but the message window (and the score).
  SetUp();
  world_.observing = true;
  world_.target = 5;
  for (int32_t i = 0; i < kHudPanelCount; ++i) Hud::InvalidatePanel(HudPanelId(i));
  // Even with a target set, observers rebuild only the message window and never ask for info
  // boxes.
  for (int frame = 0; frame < 12; ++frame) Hud::UpdateHudPanels(4);
  EXPECT_EQ(gLog, (V{"update message"}));

  // The power panel is built at once for a new power mode, besides one other.
  SetUp();
  Hud::InvalidatePanel(HudPanelId::Message);
  Hud::UpdateHudPanels(2);
  EXPECT_EQ(gLog, (V{"update power", "update message"}));
  gLog.clear();
  // A frame with no panel left to rebuild calls only the world's info-box update.
  Hud::UpdateHudPanels(2);
  EXPECT_EQ(gLog, (V{"info boxes"}));
}

}  // namespace
