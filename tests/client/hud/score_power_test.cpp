/*
 * Exercises the multiplayer score and power panels by drawing them into a software texture
 * renderer and reading back palette indexes. The fixture installs the renderer, conversion mode 0,
 * a fresh font set with block fonts 0 to 9, and the fake world switched to multiplayer. Teardown
 * reverses each step and sets the global gMapDisplay back to 2. Table tests call ScoreHud's static
 * helpers directly. Panel tests drive Update, DrawMode or the setters, then probe single texels or
 * count one colour over a rectangle.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/core/settings.h"
#include "client/hud/power_hud.h"
#include "client/hud/score_hud.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "tests/client/hud/hud_fakes.h"
#include "tests/client/hud/panel_fakes.h"

namespace {

class MpPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRendererForTest(&renderer_);
    HudSurface::SetConversionModeForTest(0);
    GFont::Reset();
    for (int32_t n = 0; n < 10; ++n) loadBlockFont(n);
    setPanelWorld(&world_);
    world_.multiplayer = true;
  }
  void TearDown() override {
    setPanelWorld(nullptr);
    SetRendererForTest(nullptr);
    HudSurface::SetConversionModeForTest(-1);
    GFont::Reset();
    gMapDisplay = 2;
  }
  uint8_t at(const HudSurface& s, int x, int y) { return renderer_.at(s.texture(), x, y); }
  // Counts texels of one colour over the half-open rectangle x0..x1-1 by y0..y1-1, which is the
  // whole 128 by 128 texture by default.
  int count(const HudSurface& s, uint8_t colour, int x0 = 0, int y0 = 0, int x1 = 128,
            int y1 = 128) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(s, x, y) == colour;
    return n;
  }
  TextureRenderer renderer_;
  FakePanelWorld world_;
};

// Link quality clamps at both ends: 500 gives the same 19 segments as 100, negative values give 0,
// and the colour pointer may be null. Each digit mask sets one bit per lit segment, so 8 lights
// all seven with 127, and digit 10 yields 0.
TEST(ScoreTables, LinkBarAndDigits) {
  uint8_t colour = 0;
  EXPECT_EQ(ScoreHud::LinkSegments(100, &colour), 19);
  EXPECT_EQ(colour, 32);
  EXPECT_EQ(ScoreHud::LinkSegments(5, &colour), 0);
  EXPECT_EQ(colour, 36);
  EXPECT_EQ(ScoreHud::LinkSegments(500, nullptr), 19);
  EXPECT_EQ(ScoreHud::LinkSegments(-3, nullptr), 0);
  const uint8_t masks[10] = {119, 36, 93, 109, 46, 107, 123, 37, 127, 111};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(ScoreHud::DigitMask(d), masks[d]);
  EXPECT_EQ(ScoreHud::DigitMask(10), 0);
}

TEST_F(MpPanelTest, ScoreClockAndBar) {
  ScoreHud score;
  score.Init(30);
  // Digit cells: x 72, 84, 100, 112 at y 41; the top segment is row 41.
  auto digitTop = [&](int cell) { return at(score, cell + 4, 41); };
  auto middle = [&](int cell) { return at(score, cell + 4, 47); };
  score.SetLinkQuality(100);
  // 75 seconds read as one minute and fifteen, drawn as 01:15.
  score.SetTimeLeft(75);
  score.Update();
  // At full quality the bar has 19 segments of 2 by 5 texels each, so 190 texels of colour 32 lie
  // in rows 51 to 55 left of x 70.
  EXPECT_EQ(count(score, 32, 0, 51, 70, 56), 19 * 2 * 5);
  // 01:15 in colour 14: "0" has a top and no middle, "1" neither.
  EXPECT_EQ(digitTop(72), 14);
  EXPECT_EQ(middle(72), 0);
  EXPECT_EQ(digitTop(84), 0);
  EXPECT_EQ(at(score, 84 + 9, 43), 14);  // "1": upper right
  EXPECT_EQ(digitTop(112), 14);           // "5"
  EXPECT_EQ(at(score, 97, 45), 14);
  // Below a minute the colour alternates by the second.
  score.SetTimeLeft(59);
  score.Update();
  // The sample from one second is kept so the next second's draw can be shown to change colour.
  const uint8_t even = at(score, 97, 45);
  world_.seconds++;
  score.Update();
  EXPECT_NE(at(score, 97, 45), even);
  // 7200 seconds show as 02:00.
  score.SetTimeLeft(7200);
  score.Update();
  EXPECT_EQ(middle(84), 14);  // "2" has a middle
  EXPECT_EQ(middle(72), 0);
  // Past the end: 88:88 on even seconds, nothing on odd ones.
  score.SetTimeLeft(-1);
  score.Update();
  EXPECT_EQ(at(score, 97, 45), 0);
  score.SetTimeLeft(5);
  // Adding 10 plus the current parity always lands on an even second: from 1001 it adds 11 to
  // reach 1012, from 1000 it adds 10.
  world_.seconds += 10 + (world_.seconds % 2);  // even
  score.Update();
  EXPECT_EQ(middle(72), 32);
  world_.seconds++;
  score.Update();
  // On the following odd second the clock area holds no texel of colour 32 at all.
  EXPECT_EQ(count(score, 32, 70, 40, 128, 57), 0);
  EXPECT_TRUE(renderer_.textures[size_t(score.texture())].guardsIntact());
}

TEST_F(MpPanelTest, ScoreLinesShowFifteenSecondsEach) {
  ScoreHud score;
  score.Init(30);
  ScoreLine a{100, 15, 10, 0, "Kill"}, b{200, 20, 5, 0, "Tower"};
  EXPECT_EQ(a.Total(), 150);
  score.QueueLine(a);
  score.QueueLine(b);
  EXPECT_EQ(score.lineTimer(), 15);
  // Two queued lines need 15 seconds each, so 40 one-second updates show both. That leaves the
  // queue empty, the timer idle at -1, and the last bonus equal to the second line's total.
  for (int s = 0; s < 40; ++s) {
    world_.seconds++;
    score.Update();
  }
  EXPECT_EQ(score.queued(), 0u);
  EXPECT_EQ(score.lastBonus(), b.Total());
  EXPECT_EQ(score.lineTimer(), -1);
  // The queue keeps the newest 64; totals do not overflow.
  for (int i = 0; i < 100; ++i) score.QueueLine(ScoreLine{INT32_MAX, INT32_MAX, INT32_MAX, 0, "x"});
  // Queuing 100 lines leaves only kMaxLines. A line built from INT32_MAX parts must still report a
  // positive total rather than wrapping.
  EXPECT_EQ(score.queued(), ScoreHud::kMaxLines);
  EXPECT_GT(ScoreLine({INT32_MAX, INT32_MAX, INT32_MAX, 0, ""}).Total(), 0);
}

TEST_F(MpPanelTest, PowerRosterPitchesAndLimits) {
  PowerHud power;
  power.Init(60, 0);
  for (int i = 0; i < 9; ++i) {
    PanelPod p;
    p.id = 100 + i;
    p.team = 1;
    p.name = "P";
    world_.pods.push_back(p);
  }
  // The nine team-1 pods go one per 8-pixel row, but only eight rows fit, so the row at y 65 keeps
  // the background colour 1.
  power.DrawMode(0);
  // Team 1 sits at (0, 0): eight rows 8 pixels apart; the ninth is not
  // listed. Each name is one block glyph in colour 241.
  for (int r = 0; r < 8; ++r) EXPECT_EQ(at(power, 0, 8 * r + 1), 241) << r;
  EXPECT_EQ(at(power, 0, 64 + 1), 1);
  EXPECT_EQ(at(power, 100, 100), 1);  // cleared to 1
}

TEST_F(MpPanelTest, PowerObserverColumns) {
  PowerHud power;
  power.Init(60, 0);
  world_.observers = 20;
  for (int i = 0; i < 20; ++i) world_.observerNames.push_back("O");
  // Twenty observers fill the left column up to the fifteenth, then continue in a right column at
  // x 64. So the right column's fifth row holds the twentieth and its sixth row is empty.
  power.DrawMode(1);
  EXPECT_EQ(at(power, 0, 8 * 14 + 8 + 1), 250);   // the fifteenth, left
  EXPECT_EQ(at(power, 64, 8 * 4 + 8 + 1), 250);   // the twentieth, right
  EXPECT_EQ(at(power, 64, 8 * 5 + 8 + 1), 1);
}

TEST_F(MpPanelTest, PowerTerritoryStripesAndCross) {
  PowerHud power;
  power.Init(60, 0);
  const uint8_t owners[4] = {1, 3, 7, 15};
  // Owner masks 1, 3, 7 and 15 have one to four set bits. The cells come out with that many
  // stripes, in colours 240 upward, across their ten rows.
  for (int c = 0; c < 4; ++c) power.SetGridCellA(c, 2, owners[c]);
  for (int c = 4; c < 9; ++c)
    for (int r = 0; r < 9; ++r) power.SetGridCellA(c, r, 0);
  world_.player.x = world_.player.z = 100000;  // outside: no cross
  power.DrawMode(3);
  // Grid row 2 starts at y 40, with cells 12 pixels apart from x 9; the probe reads column 5 of a
  // cell.
  const int y = 16 + 12 * 2;
  auto cell = [&](int c, int row) { return at(power, 9 + 12 * c + 5, y + row); };
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(cell(0, row), 240) << row;
  EXPECT_EQ(cell(1, 5), 240);
  EXPECT_EQ(cell(1, 6), 241);
  EXPECT_EQ(cell(2, 3), 240);
  EXPECT_EQ(cell(2, 4), 241);
  EXPECT_EQ(cell(2, 8), 242);
  EXPECT_EQ(cell(3, 2), 240);
  EXPECT_EQ(cell(3, 3), 241);
  EXPECT_EQ(cell(3, 6), 242);
  EXPECT_EQ(cell(3, 10), 243);
  EXPECT_EQ(at(power, 8, 16), 250);  // the cell dot
  EXPECT_EQ(count(power, 251, 0, 20, 128, 128), 0);
  world_.player.x = world_.player.z = 0;
  power.DrawMode(3);
  // With the player at the origin the cross sits at (62, 70), 54 pixels into the 108-pixel grid,
  // which is its middle.
  EXPECT_EQ(at(power, 8 + 54, 16 + 54), 251);
  // Cells outside the grid are ignored.
  power.SetGridCellA(9, 0, 1);
  // Column 9 and column -1 both lie outside the 9 by 9 grid, so these calls must change nothing
  // and not fail.
  power.SetGridCellB(-1, 0, 5);
}

TEST_F(MpPanelTest, PowerTextPage) {
  PowerHud power;
  power.Init(60, 0);
  // Entries are keyed by id: a repeated id replaces its text and the page is ordered by id. Empty
  // or null text removes an entry, and does nothing for an id not present.
  power.UpdatePlayers(5, "five", 0, 0, 9, 250);
  power.UpdatePlayers(2, "two", 0, 10, 9, 250);
  power.UpdatePlayers(5, "FIVE", 0, 20, 9, 251);
  ASSERT_EQ(power.PageCount(), 2);
  EXPECT_EQ(power.page().begin()->first, 2);
  EXPECT_EQ(power.page().at(5).text, "FIVE");
  power.UpdatePlayers(2, "", 0, 0, 0, 0);
  power.UpdatePlayers(3, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(power.PageCount(), 1);
  // Server-chosen places and fonts stay on the panel; the page is bounded.
  power.UpdatePlayers(7, "$2edge$$", 255, 255, 200, 251);
  power.UpdatePlayers(8, "$1corner", 124, 124, 9, 251);
  // A requested font of 200 is stored as 9.
  EXPECT_EQ(power.page().at(7).font, 9);
  power.DrawMode(2);
  // Text placed at (124, 124) still draws inside the 128-pixel panel, as the texel at (124, 125)
  // shows.
  EXPECT_EQ(at(power, 124, 125), 241);
  // Four hundred more ids push the page to its cap of kMaxPageLines. Drawing the full page must
  // leave the texture's guard bytes intact.
  for (int k = 0; k < 400; ++k) power.UpdatePlayers(1000 + k, "x", k % 128, k % 128, k % 10, k);
  EXPECT_EQ(size_t(power.PageCount()), PowerHud::kMaxPageLines);
  power.DrawMode(2);
  EXPECT_TRUE(renderer_.textures[size_t(power.texture())].guardsIntact());
}

}  // namespace
