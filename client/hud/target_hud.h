// The player's current target at the bottom right: a picture of its kind
// tinted in its team's colour, its name and range, gauges of its condition
// and, for a pod in single player, the contents of its bays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/hud/hud_surface.h"
#include "client/hud/panel_world.h"

class TargetHud : public HudSurface {
 public:
  static constexpr int32_t kSlots = 23;

  void Init(int32_t refreshInterval);
  void Update() override;
  void Draw() override;

  // The label and picture slot (22: none) of an object.
  static std::string Label(const PanelObject& object, int32_t* slot);
  static void SetRun(uint8_t table[256], int32_t start, int32_t length, int32_t percent);
  // The first index of the team's tint ramp; 0 draws untinted.
  static int32_t TintBase(int32_t team);
  // "Range: %6.1fft" for a distance in world units.
  static std::string RangeText(double distance);
  // A target picture (tests); its non-zero pixels are raised by 96.
  void SetPicture(int32_t slot, const uint8_t* pixels, int32_t width, int32_t height);
  void SetPanelPicture(const uint8_t* pixels, int32_t width, int32_t height);
  bool shown() const { return shown_; }
  const uint8_t* table() const { return table_; }

 protected:
  void drawTarget(const PanelObject& object);

  struct Picture {
    std::unique_ptr<uint8_t[]> pixels;
    int32_t width = 0, height = 0;
  };
  Picture pictures_[kSlots];
  Picture panel_;
  uint8_t table_[256] = {};
  int32_t font_ = 9;
  bool shown_ = false;
};

extern TargetHud gTargetHud;
