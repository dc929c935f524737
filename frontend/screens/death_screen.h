// Shown when the player died in a campaign mission: the mission's
// performance table and the choice to load a game, replay the mission or
// leave to the main menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontend/ui/static_bitmap.h"

class Button;
class ListBox;

class DeathScreen : public StaticBitmap {
 public:
  static const char* const kClassName;
  DeathScreen(const char* name, const char* image, int32_t clanFlag);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Tick(uint32_t elapsedMs) override;
  bool OnMemo(GadgetMemo& memo) override;
  void Enter();

  ListBox* performanceList = nullptr;
  Button* replayButton = nullptr;
  Button* loadButton = nullptr;
  Button* exitButton = nullptr;
  std::array<std::string, 9> playerValues;
  std::array<std::string, 9> squadValues;
  int32_t clockMs = 0;

 private:
  void Replay();
};
