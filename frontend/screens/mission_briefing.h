// The mission briefing: its text pages on the left, the mission's map on
// the right, the tape buttons and their lamps, and the ways on: arming,
// options, saving, loading, mission control and launch.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/ui/static_bitmap.h"

class EventScript;
class PagingText;

class MISSIONBRIEFING : public StaticBitmap {
 public:
  static const char* const kClassName;
  MISSIONBRIEFING(const char* name, const char* image, int32_t flag);
  ~MISSIONBRIEFING() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void Tick(uint32_t elapsedMs) override;

  // Reads the campaign's Events file: the map picture and the text pages.
  void LoadMapEvents(int32_t previousState);
  void SetState(int32_t newState);
  void Beginning();
  void Pause();
  void Play();

  int32_t State() const { return state; }

  std::unique_ptr<EventScript> script;
  PagingText* text = nullptr;
  StaticBitmap* map = nullptr;
  int32_t state = 0;
  int32_t clockMs = 0;
  int32_t playbackMs = 0;
  int32_t scheduledAt = 0;
  int32_t scheduledState = 0;
  int32_t blinkMs = 0;
  bool lit = false;

 private:
  void lamp(const char* name, bool shown);
  void leaveFor(int32_t screenState);
  void launch();
};
