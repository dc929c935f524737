// The screen after a mission: the outcome and the spoken debriefing pages
// from the mission's Events file, chained by the results' secondary
// end-game bits; the salvage the mission left; the performance table; and
// the ways on: replay, load, save and exit, which settle the salvage, the
// salaries and the next mission.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/ui/static_bitmap.h"

class EventScript;
class ListBox;
class ListBoxItems;
class StaticText;
struct DebriefingBlock;
struct TimedPage;

class MissionDebriefing : public StaticBitmap {
 public:
  static const char* const kClassName;
  MissionDebriefing(const char* name, const char* image, int32_t flag);
  ~MissionDebriefing() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void Tick(uint32_t elapsedMs) override;
  void Destroy() override;

  // resultsPaid: the results were debriefed before (the player looked at
  // the load screen and came back), so their reward is not paid again and
  // their shutdown text not shown again.
  void Load(bool resultsPaid = false);
  void SetState(int32_t newState);
  void Beginning();
  void Pause();
  void Play();

  StaticText* text = nullptr;
  ListBox* salvageList = nullptr;
  ListBox* performance = nullptr;
  int32_t state = 0;
  int32_t previousState = 0;
  int32_t clockMs = 0;
  int32_t scheduledAt = 0;
  int32_t scheduledState = 0;
  int32_t blinkMs = 0;
  bool lit = false;
  std::array<int32_t, 5> tickRing{};
  int32_t ringIndex = 0;
  bool autoStarted = true;
  intptr_t soundHandle = 0;
  int32_t soundPosition = 0;
  int32_t soundStart = 0;
  int32_t soundLength = 0;
  std::string soundFile;
  std::unique_ptr<EventScript> script;
  bool success = false;
  int32_t secondaryCode = 0;
  uint32_t bitMask = 1;
  int32_t bitIndex = 0;
  int32_t blockMs = 0;
  const TimedPage* currentPage = nullptr;
  const TimedPage* nextPage = nullptr;
  int32_t nextIndex = 0;
  const DebriefingBlock* block = nullptr;
  std::array<std::string, 9> playerValues;
  std::array<std::string, 9> squadValues;
  std::string outcomeText;

 private:
  void lamp(const char* name, bool shown);
  void releaseSalvage();
  void startSound();
  void stopSound();
  bool soundEnded() const;
  void pauseFrontEnd();
  // The outcome line and block 0 (won) or 1 (lost); false without it.
  bool outcomeBlock();
  void startBlock(const DebriefingBlock* b);
  void showText(const std::string& shown);
  void tidySalvage(bool endOfMission);
  bool afterHubSkirmish() const;
  void replay();
  // What leaving for mission control does to the campaign: the salvage,
  // the salaries and the next mission after a win.
  void settle();

  std::unique_ptr<ListBoxItems> salvageRows;
};
