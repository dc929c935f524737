// The game flow's keys and services reaching the HUD through its installed
// entry points: the commands menu handing keys to the action handler, the
// pop-up closed by Escape, the network overlay's page lines, panel-anchored
// points and the script's custom commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/chat_line.h"
#include "client/core/game.h"
#include "client/core/render_services.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/seams/net_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/hud/command_menu.h"
#include "client/hud/hud_panels.h"
#include "client/hud/message_hud.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "tests/client/hud/hud_fakes.h"

namespace {

// A HUD panel with no behaviour of its own, used only for its placement on screen.
class Placed : public HudSurface {
 public:
  void Update() override {}
  void Draw() override {}
};

// Stands in for the session's statistics call, filling every counter with a fixed value so the
// overlay's three lines can be matched exactly.
void noStats(int32_t* srtt, uint32_t* since, int32_t* lossIn, int32_t* lossOut, uint32_t* in,
             uint32_t* out) {
  *srtt = 120;
  *since = 40;
  *lossIn = 3;
  *lossOut = 7;
  *in = 5120;
  *out = 2048;
}

class AppLinksTest : public ::testing::Test {
 protected:
  // The renderer, fonts 1, 2 and 9, HUD, command menu, message HUD and panel entry points are all
  // global, so each is reset or reinstalled before every test.
  void SetUp() override {
    SetRendererForTest(&renderer_);
    HudSurface::SetConversionModeForTest(0);
    GFont::Reset();
    for (int32_t n : {1, 2, 9}) loadBlockFont(n);
    Hud::Reset();
    gCommandMenu.Reset();
    gMessageHud.Init(0);
    InstallHudPanels(&Hud::Exports());
    ResetAppConnectState();
    gGame.multiplayer = false;
    gAppState.paused = false;
    gAppState.menuOpen = false;
  }
  // Uninstalls the panel and net entry points and puts back the 640 by 480 screen size, which
  // PanelPointsMoveWithTheirPanels changes.
  void TearDown() override {
    InstallHudPanels(nullptr);
    InstallNetSession(nullptr);
    Hud::Reset();
    gCommandMenu.Reset();
    gGame.multiplayer = false;
    gAppState.paused = false;
    SetRendererForTest(nullptr);
    HudSurface::SetConversionModeForTest(-1);
    GFont::Reset();
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  std::string lastLine() const {
    // The newest ring line sits one slot before the write index; adding kLines - 1 before the
    // modulo keeps the index non-negative, so write index 0 reads slot kLines - 1.
    const int32_t i = (gMessageHud.writeIndex() + MessageHud::kLines - 1) % MessageHud::kLines;
    return gMessageHud.ringLine(i);
  }
  TextureRenderer renderer_;
};

TEST_F(AppLinksTest, MenuKeysReachTheActionHandler) {
  gCommandMenu.OpenCommands();
  // 1001 is the id the commands menu opens with.
  ASSERT_EQ(gCommandMenu.menuId(), 1001);
  // Quit without Shift only warns.
  EXPECT_EQ(CommandsMenuLink::HandleKey('q'), 1);
  EXPECT_EQ(lastLine(), "Press Shift-Q to quit game.");
  // The vertical bar pauses a single-player game.
  EXPECT_EQ(CommandsMenuLink::HandleKey('|'), 1);
  EXPECT_TRUE(gAppState.paused);
  EXPECT_EQ(lastLine(), "Game paused, press | to unpause.");
  // A key the menu does not hold comes back for the view keys.
  EXPECT_EQ(CommandsMenuLink::HandleKey('x'), 'X');
}

// Each Escape closes only the innermost thing open: first the pop-up, then the sub-menu back to
// 1001, and only in the commands menu itself does it warn about quitting.
TEST_F(AppLinksTest, EscapeClosesThePopupThenASubMenuThenWarns) {
  gCommandMenu.OpenCommands();
  gMessageHud.ShowPopup("Incoming");
  AppKeyDown(kKeyEscape);
  EXPECT_FALSE(gMessageHud.IsPopupShown());
  AppMenuOpen(1024);
  EXPECT_EQ(gCommandMenu.menuId(), 1024);
  AppKeyDown(kKeyEscape);
  EXPECT_EQ(gCommandMenu.menuId(), 1001);
  AppKeyDown(kKeyEscape);
  EXPECT_EQ(lastLine(), "Press Shift-Q to quit game.");
}

TEST_F(AppLinksTest, CustomCommandsComeFromTheMenu) {
  // Every free slot gives the next id from 1069 on; once all are taken, or when the text is null,
  // the call returns 0.
  for (int32_t i = 0; i < CommandMenu::kCustomSlots; ++i)
    EXPECT_EQ(AppAddMenuCommand("Hold", -1), 1069 + i);
  EXPECT_EQ(AppAddMenuCommand("Ninth", -1), 0);
  EXPECT_EQ(AppAddMenuCommand(nullptr, -1), 0);
  // Removing 1070 frees that slot, so the next add gets 1070 again whatever its second argument.
  AppRemoveMenuCommand(1070);
  EXPECT_EQ(AppAddMenuCommand("Again", 5), 1070);
}

TEST_F(AppLinksTest, NetStatsShowTheConnectionCountersAndBytes) {
  // Only the last entry matters here; the others are inert stubs filling the table in order.
  static const NetSessionExports kNet = {
      [](const char*, int32_t, const char*) { return 1; },
      [](const char*) {},
      [] { return false; },
      [] { return -1; },
      [](int32_t, int32_t, const char*) {},
      [](int32_t, int32_t, int32_t) {},
      [] {},
      [] {},
      [](uint32_t) { return false; },
      [] {},
      &noStats,
  };
  InstallNetSession(&kNet);
  // The overlay is shown only for a multi-player game.
  gGame.multiplayer = true;
  DrawNetStats();
  EXPECT_TRUE(gMessageHud.pageShown());
  EXPECT_STREQ(gMessageHud.pageLine(4), "120 MS 40 MS/LST");
  EXPECT_STREQ(gMessageHud.pageLine(5), "5120 IBPS 2048 OBPS");
  EXPECT_STREQ(gMessageHud.pageLine(6), "3%lossin 7%lossout");
}

TEST_F(AppLinksTest, PanelPointsMoveWithTheirPanels) {
  Placed status;
  // The panel is made at 192, 415; placing it for an 800 by 600 screen shifts its screen position.
  ASSERT_TRUE(status.CreateFromImage(256, 64, 256, 64, 192, 415, nullptr, 0));
  Hud::SetPanelForTest(HudPanelId::Status, &status);
  ScreenWidth = 800;
  ScreenHeight = 600;
  status.PlaceForScreen(800, 600);
  int32_t x = 0, y = 0;
  // A point in the panel's original coordinates moves by the panel's displacement from 192, 415.
  HudPanelPoint(1, 10, 420, &x, &y);
  EXPECT_EQ(x, 10 + status.screenX() - 192);
  EXPECT_EQ(y, 420 + status.screenY() - 415);
  HudPanelPoint(7, 10, 420, &x, &y);  // no panel: as it is
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 420);
}

}  // namespace
