// The mission briefing: its text pages on the left, the mission's animated
// map on the right, both driven by the timed events of the mission's Events
// file in step with a spoken briefing; the tape buttons and their lamps, and
// the ways on: arming, options, saving, loading, mission control and launch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frontend/ui/static_bitmap.h"

class EventScript;
class MapEvent;
class PagingText;
class SymbolContainer;
class ZoomPanBitmap;
struct EventCommand;

class MISSIONBRIEFING : public StaticBitmap {
 public:
  static const char* const kClassName;
  MISSIONBRIEFING(const char* name, const char* image, int32_t flag);
  ~MISSIONBRIEFING() override;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void Tick(uint32_t elapsedMs) override;

  // Reads the campaign's Events file: the map picture, the sound and the
  // text pages. Entered from the screens that lead into a mission, the
  // briefing starts by itself once the frame rate has settled.
  void LoadMapEvents(int32_t previousState);
  void SetState(int32_t newState);
  void Beginning();
  void Pause();
  void Play();
  void ApplyEvent(const EventCommand& command, uint32_t durationMs);
  SymbolContainer* FindSymbol(const std::string& name) const;

  int32_t State() const { return state; }

  // The system's millisecond clock the sound position is kept with; tests
  // put their own in its place (null restores the system's).
  static void SetClock(std::function<uint32_t()> clock);

  std::unique_ptr<EventScript> script;
  MapEvent* nextEvent = nullptr;
  PagingText* text = nullptr;
  ZoomPanBitmap* map = nullptr;
  int32_t state = 0;
  int32_t previousState = 0;
  uint32_t clockMs = 0;
  uint32_t playbackMs = 0;
  uint32_t scheduledAt = 0;
  int32_t scheduledState = 0;
  uint32_t blinkMs = 0;
  bool lit = false;
  // Auto-start.
  bool waitSteady = false, measured = false, pending = false;
  uint32_t startAt = 0;
  uint32_t ring[5] = {0, 0, 0, 0, 0};
  int32_t ringIndex = 0;
  uint32_t average = 0;
  // The spoken briefing.
  std::string soundFile;
  intptr_t soundHandle = 0;
  uint32_t soundPosition = 0;
  uint32_t soundStartedAt = 0;
  uint32_t soundLength = 0;
  // Set while this play of the sound has a voice: without one, an
  // auto-started briefing ends with its last event instead.
  bool soundVoiced = false;

 private:
  void lamp(const char* name, bool shown);
  void leaveFor(int32_t screenState);
  void launch();
  void startSound();
  void stopSound();
  bool soundPlaying() const;
  void clearMap();
  SymbolContainer* addContainer(const std::string& name, std::unique_ptr<class MapSymbol> symbol);
};
