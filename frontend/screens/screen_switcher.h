// The root of the front end's gadget tree and its state machine: every
// screen, video and campaign step moves the front end on by state number
// (1 to 37). Entering a state tears down what the previous one showed, then
// builds or shows the new screen, plays a video, changes the campaign or
// starts the client. It also fades the music out before the client and the
// credits start, and returns from the options screen to where it was opened.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontend/screens/screen_factory.h"
#include "frontend/ui/gadget.h"

class ScreenSwitcher : public RootGadget {
 public:
  // Tests tell the switcher from a plain root by this name; the gadget
  // answers to the base's class name as well.
  static const char* const kClassName;
  ScreenSwitcher(int32_t width, int32_t height);
  bool IsA(const char* className) const override;
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t elapsedMs) override;
  bool OnMemo(GadgetMemo& memo) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;

  void GoToScreen(int32_t newState);
  void FadeMusicThen(int32_t nextState);
  bool IsFading() const { return fading != 0; }
  void PlayVideo(const char* fileName, int32_t nextState);
  void SetLoadFileName(const char* text) { loadFileName = text ? text : ""; }
  // The game disc (1 or 2) whose data the front end last made sure of.
  void SetDiscNumber(int32_t disc) { discNumber = disc; }
  void SetSaveThenMain(bool flag) { saveThenMain = flag; }
  void WriteRandomSkirmish();
  void StartCampaignAt(int32_t missionIndex);
  Gadget* Slot(ScreenKind kind) const { return slots[size_t(kind)]; }

  int32_t clockMs = 0;
  std::string loadFileName;
  int32_t discNumber = 0;
  int32_t previousState = 0, state = 0;
  int32_t afterVideoState = 0;
  int32_t afterFadeState = 0;
  int32_t afterOptionsState = 0;
  int32_t fadeClockMs = 0;
  uint8_t fading = 0;
  int32_t volumeBeforeFade = 0;
  int32_t trackBeforeCredits = 0;
  uint8_t saveThenMain = 0;
  std::array<Gadget*, size_t(ScreenKind::Count)> slots{};
  Gadget* video = nullptr;

 private:
  void tearDown(int32_t left);
  void dropSlot(ScreenKind kind);
  void dropVideo();
  // Builds the kind's screen when its slot is empty, adds and enters it.
  void showScreen(ScreenKind kind, const char* name, const char* image, int32_t flag,
                  int32_t argument, bool enterFirst = false);
  void videoBeforeMission();
  void missionResults();
  void skirmishResults();
  void launchCampaignScript(bool hidePointer);
};

// The application's root as the switcher, or null.
ScreenSwitcher* GetSwitcher();
