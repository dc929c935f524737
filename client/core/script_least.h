// What the client core calls of the mission scripts, by the names the script
// subsystem gives them. script_least.cpp stands in until it is built: a
// script "starts" without running anything and declares team 0 and no city.
#pragma once

#include <cstdint>

class VRLScript {
 public:
  // Non-zero when the compiled script was loaded and started.
  int32_t Start(const char* scriptName);
  void PostStart();
  void PostTick();
  // The end code handed over by the mission's end (2 game, 1 victory, 0 loss).
  void EndCode(int32_t code);
  int32_t Team() const { return team_; }
  int32_t City() const { return city_; }

 private:
  int32_t team_ = 0;
  int32_t city_ = 0;
};
