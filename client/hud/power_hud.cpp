/*
 * Draws a 128 x 128 panel in one of four modes chosen by gMapDisplay: a four-team roster with
 * scores or bounties, a player and observer count with names, a page of positioned texts sent by
 * the server, and a territory grid. UpdatePlayers and the grid setters change what is shown;
 * Update redraws the current mode only while contentChanged_ is set and then marks the panel
 * shown, so Draw blits nothing until Update has run once. gridA_ holds four owner bits per cell,
 * one per team colour 240 to 243, and gridB_ a number printed when it is not 1.
 */
#include "client/hud/power_hud.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "client/core/settings.h"
#include "client/hud/panel_world.h"
#include "client/render/kit/gfont.h"
#include "client/util/random.h"

PowerHud gPowerHud;

namespace {

constexpr int32_t kTeams = 4;
constexpr int32_t kMaxRows = 8;
constexpr int32_t kObserverTeam = 4;
constexpr uint8_t kYellow = 250, kWhite = 251;

// Drops characters from the end until the text is narrower than width in the current font; it may
// return an empty string.
std::string cutTo(const HudSurface& s, std::string text, int32_t width) {
  while (!text.empty() && s.TextWidth(text.c_str()) >= width) text.pop_back();
  return text;
}

// Digits 0 to 3 pick the team colours 240 to 243, 4 yellow, and 5 to 9 white.
uint8_t escapeColour(int32_t digit) {
  switch (digit) {
    case 0:
    case 1:
    case 2:
    case 3:
      return uint8_t(240 + digit);
    case 4:
      return kYellow;
    default:
      return kWhite;
  }
}

}  // namespace

void PowerHud::Init(int32_t refreshInterval, int32_t variant) {
  variant_ = uint8_t(variant);
  uint8_t palette[768] = {};
  // Entries 0 to 63 form a grey ramp in steps of 4.
  for (int32_t k = 0; k < 64; ++k) PaletteSetEntry(uint8_t(4 * k), uint8_t(4 * k), uint8_t(4 * k), palette, k);
  PaletteSetEntry(255, 0, 255, palette, 240);
  PaletteSetEntry(255, 0, 0, palette, 241);
  PaletteSetEntry(0, 255, 0, palette, 242);
  PaletteSetEntry(0, 0, 255, palette, 243);
  PaletteSetEntry(255, 255, 0, palette, kYellow);
  PaletteSetEntry(255, 255, 255, palette, kWhite);
  CreateFromImage(128, 128, 128, 128, 0, 351, palette, refreshInterval);
  std::fill(std::begin(gridA_), std::end(gridA_), 0);
  // Grid B starts at 1 everywhere, the value drawTerritory leaves unprinted.
  std::fill(std::begin(gridB_), std::end(gridB_), 1);
  if (!panelWorld().Multiplayer()) {
    for (uint8_t& cell : gridA_) {
      // In single player each cell gets random owners: one single team each with chance 1/16, all
      // four teams with 3/16, none otherwise.
      switch (randomNext() % 16) {
        case 1:
          cell = 1;
          break;
        case 2:
          cell = 2;
          break;
        case 3:
          cell = 4;
          break;
        case 4:
          cell = 8;
          break;
        case 5:
        case 6:
        case 7:
          cell = 15;
          break;
        default:
          cell = 0;
          break;
      }
    }
  }
  Invalidate();
  contentChanged_ = true;
}

void PowerHud::SetGridCellA(int32_t x, int32_t z, int32_t value) {
  // Out-of-range cells are ignored and the value is truncated to a byte.
  if (x < 0 || x >= kGrid || z < 0 || z >= kGrid) return;
  gridA_[x + kGrid * z] = uint8_t(value);
  Invalidate();
}

void PowerHud::SetGridCellB(int32_t x, int32_t z, int32_t value) {
  if (x < 0 || x >= kGrid || z < 0 || z >= kGrid) return;
  gridB_[x + kGrid * z] = uint8_t(value);
  Invalidate();
}

void PowerHud::UpdatePlayers(int32_t key, const char* text, int32_t x, int32_t y, int32_t font,
                             int32_t colour) {
  // A null or empty text removes the line with that key.
  if (!text || !*text) {
    page_.erase(key);
  } else {
    auto at = page_.find(key);
    // The server's page keeps a bounded number of texts.
    if (at == page_.end() && page_.size() >= kMaxPageLines) return;
    PlayerLine& line = page_[key];
    line.x = x;
    line.y = y;
    // An out-of-range font falls back to font 9, and the text is cut to 255 characters.
    line.font = font >= 0 && font < GFont::kFontCount ? font : 9;
    line.text.assign(text, std::min<size_t>(std::char_traits<char>::length(text), 255));
    line.colour = colour;
  }
  contentChanged_ = true;
  Invalidate();
}

void PowerHud::Update() {
  // Redrawing only on a change keeps the panel's last picture in between.
  if (contentChanged_) {
    DrawMode(gMapDisplay);
    contentChanged_ = false;
  }
  shown_ = true;
}

void PowerHud::Draw() {
  if (shown_) Blit(0xFFFFFFFFu);
}

void PowerHud::DrawMode(int32_t mode) {
  switch (mode) {
    case 0:
      drawRoster();
      break;
    case 1:
      drawPlayers();
      break;
    case 2:
      drawPage();
      break;
    case 3:
      drawTerritory();
      break;
    default:
      break;
  }
}

void PowerHud::drawRoster() {
  PanelWorld& world = panelWorld();
  SetFont(9);
  if (!Lock()) return;
  Clear(1);
  const std::vector<PanelPod> pods = world.Pods();
  int32_t counts[kTeams] = {};
  for (const PanelPod& p : pods)
    if (p.team >= 0 && p.team < kTeams) counts[p.team] = std::min(counts[p.team] + 1, kMaxRows);
  // Team 0 takes the bottom right quarter, 1 the top left, 2 the top right and 3 the bottom left.
  const int32_t qx[kTeams] = {64, 0, 64, 0}, qy[kTeams] = {64, 0, 0, 64};
  const int32_t interval = world.AlternationInterval();
  const uint32_t now = world.WallSeconds();
  // With an interval of 10, seconds 0 to 9 show the score pair and 10 to 19 the bounty,
  // alternating; -1 keeps the pair, 0 the bounty.
  const bool bounty = interval == 0 || (interval > 0 && (now / uint32_t(interval)) % 2 == 1);
  PanelObject target;
  const bool haveTarget = world.Object(world.CurrentTarget(), &target);
  int32_t rows[kTeams] = {};
  for (const PanelPod& p : pods) {
    if (p.team < 0 || p.team >= kTeams || rows[p.team] >= kMaxRows) continue;
    // Full teams are packed tighter: 8 rows at 8 pixels fill the 64-pixel quarter, 7 rows use 9,
    // fewer use 10.
    const int32_t pitch = counts[p.team] == 8 ? 8 : counts[p.team] == 7 ? 9 : 10;
    const int32_t x = qx[p.team] + (qx[p.team] ? 1 : 0);
    const int32_t y = qy[p.team] + pitch * rows[p.team]++;
    const uint8_t colour = uint8_t(240 + p.team);
    const std::string name = cutTo(*this, p.name, 47);
    Print(name.c_str(), x, y, colour);
    // Printing the name again one pixel to the right makes the current target's name bold.
    if (haveTarget && target.id == p.id) Print(name.c_str(), x + 1, y, colour);
    char value[32];
    if (bounty)
      std::snprintf(value, sizeof value, "%d", p.bounty);
    else
      std::snprintf(value, sizeof value, "%d:%d", p.scoreCounters[0], p.scoreCounters[1]);
    PrintRight(value, qx[p.team] + 63, y, colour);
  }
  Unlock();
}

void PowerHud::drawPlayers() {
  PanelWorld& world = panelWorld();
  SetFont(9);
  if (!Lock()) return;
  Clear(1);
  int32_t players = 0;
  for (const PanelPod& p : world.Pods())
    if (p.team != kObserverTeam) ++players;
  const bool observing = world.Observing();
  std::vector<std::string> names;
  if (observing) {
    PanelPod self;
    // An observing player lists their own name first and adds one to the observer count.
    if (world.Pod(-1, &self)) names.push_back(self.name);
  }
  for (std::string& n : world.ObserverNames()) names.push_back(std::move(n));
  char title[64];
  std::snprintf(title, sizeof title, "Players: %d Observers: %d", players,
                world.ObserverCount() + (observing ? 1 : 0));
  Print(title, 64 - TextWidth(title) / 2, 0, kWhite);
  for (size_t i = 0; i < names.size(); ++i) {
    // Names fill a left column of 15 and then a right one, 8 pixels apart from y 8; the
    // thirty-first name would reach y 128 and stops the list.
    const int32_t column = i < 15 ? 0 : 1;
    const int32_t y = 8 * int32_t(column ? i - 15 : i) + 8;
    if (y > 120) break;
    Print(cutTo(*this, names[i], 60).c_str(), column ? 64 : 0, y, kYellow);
  }
  Unlock();
}

void PowerHud::drawPage() {
  if (!Lock()) return;
  Clear(1);
  for (const auto& [key, line] : page_) {
    // A font that cannot be set falls back to font 9; a line is skipped when neither works.
    if (!SetFont(line.font) && !SetFont(9)) continue;
    uint8_t colour = uint8_t(line.colour);
    int32_t x = line.x;
    char one[2] = {0, 0};
    // Characters are printed one by one so colour escapes can change mid-line; printing stops once
    // x reaches the panel's width.
    for (const char* p = line.text.c_str(); *p && x < 128; ++p) {
      // "$" and a digit change the colour, "$$" prints one "$", and a "$" before any other
      // character is printed as it is.
      if (*p == '$') {
        if (p[1] >= '0' && p[1] <= '9') {
          colour = escapeColour(p[1] - '0');
          ++p;
          continue;
        }
        if (p[1] == '$') ++p;
      }
      one[0] = *p;
      Print(one, x, line.y, colour);
      x += TextWidth(one);
    }
  }
  Unlock();
}

void PowerHud::drawTerritory() {
  PanelWorld& world = panelWorld();
  SetFont(7);
  if (!Lock()) return;
  Clear(0);
  // Stripe rows (first, last) by owner count.
  static constexpr int32_t kStripes[4][4][2] = {
      {{1, 10}},
      {{1, 5}, {6, 10}},
      {{1, 3}, {4, 7}, {8, 10}},
      {{1, 2}, {3, 5}, {6, 8}, {9, 10}}};
  for (int32_t r = 0; r < kGrid; ++r) {
    for (int32_t c = 0; c < kGrid; ++c) {
      const int32_t x = 9 + 12 * c, y = 16 + 12 * r;
      // A yellow dot left of each cell's top row marks the grid.
      FillRect(8 + 12 * c, y, 8 + 12 * c, y, kYellow);
      const uint8_t owners = cellA(c, r) & 15;
      int32_t count = 0;
      for (int32_t bit = 0; bit < 4; ++bit) count += (owners >> bit) & 1;
      int32_t stripe = 0;
      for (int32_t bit = 0; bit < 4 && count; ++bit) {
        if (!(owners & (1 << bit))) continue;
        const auto& rows = kStripes[count - 1][stripe++];
        FillRect(x, y + rows[0], x + 9, y + rows[1], uint8_t(240 + bit));
      }
      // Numbers other than 1 are printed in the cell, cut to the room left on the panel.
      if (cellB(c, r) != 1) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", cellB(c, r));
        Print(cutTo(*this, text, 128 - (x + 1)).c_str(), x + 1, y + 2, kWhite);
      }
    }
  }
  PanelPod self;
  if (world.Pod(-1, &self) && self.x >= -90000 && self.x <= 90000 && self.z >= -90000 &&
      self.z <= 90000) {
    // World coordinates -90000 to 90000 span 108 pixels, with z across and x down; a pod at (0, 0)
    // is drawn at (62, 70).
    const int32_t px = 8 + int32_t((int64_t(self.z) + 90000) * 108 / 180000);
    const int32_t py = 16 + int32_t((int64_t(self.x) + 90000) * 108 / 180000);
    FillRect(px - 1, py - 1, px + 1, py + 1, kYellow);
    FillRect(px, py, px, py, kWhite);
  }
  const char* title = "Territory";
  const int32_t half = TextWidth(title) / 2;
  // Three copies in colour 0, offset left, right and down, outline the white title drawn last.
  Print(title, 63 - half, 0, 0);
  Print(title, 65 - half, 0, 0);
  Print(title, 64 - half, 1, 0);
  Print(title, 64 - half, 0, kWhite);
  Unlock();
}
