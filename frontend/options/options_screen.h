// The options screen: a tab per option page over the player's GameConfig,
// loaded from "game.cfg" when the screen is built and saved when the player
// leaves through the exit button.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "frontend/options/game_config.h"
#include "frontend/options/option_pages.h"
#include "frontend/ui/static_bitmap.h"

class Button;
class StaticText;
class TabBar;
class TabSelectMemo;
class VideoOptions;

// The screen is done: its sender is the screen.
VORANTIS_MEMO_CLASS(OptionDoneMemo, GadgetMemo)

inline constexpr const char* kSaveFailedText =
    "\nUnable to save out configuration file, make sure you have enough hard drive space or "
    "that you are not running from the CD.";

class OptionsScreen : public StaticBitmap {
 public:
  static const char* const kClassName;
  // With an image the screen builds itself at once.
  OptionsScreen(const char* name, const char* image);
  ~OptionsScreen() override;

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;

  void Build(const char* image);
  bool SelectPage(TabSelectMemo& memo);
  void ShowInputPage();
  void ShowKeyboardMousePage();
  void ShowVideoPage();
  void ShowSoundPage();
  void ShowGamePage();
  void ShowHelpPage(const std::string& topic);
  void DestroyPages();
  // A modal message box; with quitWhenDismissed the program ends when the
  // player dismisses it.
  void ShowMessage(const char* text, bool quitWhenDismissed = false);

  GameConfig Config;
  StaticText* Title = nullptr;
  TabBar* Tabs = nullptr;
  InputOptions* inputPage = nullptr;
  KeyboardMouseOptions* keyboardMousePage = nullptr;
  VideoOptions* videoPage = nullptr;
  SoundOptions* soundPage = nullptr;
  GameOptions* gamePage = nullptr;
  HelpDisplay* helpPage = nullptr;
  std::map<std::string, HelpTopic> HelpTopics;
  Button* BackButton = nullptr;
  int32_t SaveFailures = 0;

 private:
  // Destroys the pages, then puts the new one under the tabs.
  template <typename Page>
  Page* showPage(Page*& slot, const char* name);
};
