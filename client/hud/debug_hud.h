// The developer's panel ("dbghud" on the console): the player's pod and the
// AI of the viewed or targeted unit as text lines, redrawn every tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/hud/hud_surface.h"
#include "client/hud/panel_world.h"

class DebugHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override;
  void Draw() override;
  void SetFontIndex(int32_t index) { font_ = index; }

  // The lines Update prints (tests read them without a surface).
  static std::vector<std::string> Lines(PanelWorld& world);

 protected:
  int32_t font_ = 4;
};

extern DebugHud gDebugHud;
