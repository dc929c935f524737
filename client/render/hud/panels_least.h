// The eight cockpit panels besides the message window, by their names, as
// least panels until they are built: Init makes no texture, so none is ever
// shown, and Update draws nothing. Draw already places and blits the way
// each panel does, so the panel set and its frame pass run unchanged.
#pragma once

#include <cstdint>

#include "client/render/hud/hud_surface.h"

class StatusHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override {}
  void Draw() override;

 protected:
  int32_t pictureHeight_ = 0;
};

class ModsHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override {}
  void Draw() override;
  // The bay keys; what is left of the key (0: taken).
  int32_t HandleKey(int32_t key);
  // The pod whose bays are listed (the state the mission script gives the
  // panel).
  void SetBayList(int32_t podId);
};

class ReticuleHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override {}
  void Draw() override;
};

class PlannerHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override {}
  void Draw() override;
  void HandleInput(int32_t viewPod);
  void ResetView();
  void ScaleUp();
  void ScaleDown();
  // The world point picked on the map; false while none is.
  bool PickPoint(int32_t* x, int32_t* z) const;
};

class TargetHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override {}
  void Draw() override;

 protected:
  bool shown_ = false;
};

class ScoreHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override {}
  void Draw() override;
};

class DebugHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override {}
  void Draw() override;
};

class PowerHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval, int32_t variant);
  void Update() override {}
  void Draw() override;

 protected:
  bool shown_ = false;
};

extern StatusHud gStatusHud;
extern ModsHud gModsHud;
extern ReticuleHud gReticuleHud;
extern PlannerHud gPlannerHud;
extern TargetHud gTargetHud;
extern ScoreHud gScoreHud;
extern DebugHud gDebugHud;
extern PowerHud gPowerHud;
