// The multi-player power panel at the bottom left: by "map_display" 0 to 3
// the team roster with scores or bounties, the player and observer names,
// a page of texts the server places, and the 9 x 9 territory map.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "client/hud/hud_surface.h"

struct PlayerLine {
  int32_t x = 0, y = 0, font = 0;
  std::string text;
  int32_t colour = 0;
};

class PowerHud : public HudSurface {
 public:
  static constexpr int32_t kGrid = 9;
  static constexpr size_t kMaxPageLines = 256;

  void Init(int32_t refreshInterval, int32_t variant);
  void Update() override;
  void Draw() override;
  // A redraw also redraws the contents (a mode switch, a new score).
  void OnInvalidate() override {
    redraw_ = true;
    contentChanged_ = true;
  }

  void SetGridCellA(int32_t x, int32_t z, int32_t value);
  void SetGridCellB(int32_t x, int32_t z, int32_t value);
  // Packet 35: a text at a place on the text page; empty text removes it.
  void UpdatePlayers(int32_t key, const char* text, int32_t x, int32_t y, int32_t font,
                     int32_t colour);
  // Draws one mode now (tests).
  void DrawMode(int32_t mode);

  uint8_t cellA(int32_t x, int32_t z) const { return gridA_[x + kGrid * z]; }
  uint8_t cellB(int32_t x, int32_t z) const { return gridB_[x + kGrid * z]; }
  const std::map<int32_t, PlayerLine>& page() const { return page_; }
  bool contentChanged() const { return contentChanged_; }
  bool shown() const { return shown_; }
  // The number of texts on the page.
  int32_t PageCount() const { return int32_t(page_.size()); }

 protected:
  void drawRoster();
  void drawPlayers();
  void drawPage();
  void drawTerritory();

  bool shown_ = false;
  bool contentChanged_ = false;
  uint8_t variant_ = 0;
  uint8_t gridA_[kGrid * kGrid] = {};
  uint8_t gridB_[kGrid * kGrid] = {};
  std::map<int32_t, PlayerLine> page_;
};

extern PowerHud gPowerHud;
