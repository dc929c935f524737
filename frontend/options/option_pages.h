// The option pages other than video, and the help display: frames the
// options screen shows under its tabs. Each page writes the player's
// choices straight into the screen's GameConfig.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/ui/frame.h"
#include "frontend/ui/gadget_font.h"

struct GameConfig;
class CheckBox;
class ComboBox;
class RadioBox;
class ScrollBar;
class StaticText;
class TabBar;

// The joystick page: what each joystick input does under the chosen style
// and twist use, around a picture of the stick.
class InputOptions : public Frame {
 public:
  static const char* const kClassName;
  static constexpr int32_t kLabelCount = 20;
  explicit InputOptions(const char* name);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;

  void SetConfig(GameConfig* config);
  void ShowSettings();
  void UpdateFunctionLabels();
  StaticText* Label(const char* name) const;

  GameConfig* config = nullptr;
  StaticText* labels[kLabelCount] = {};
  StaticText* warning = nullptr;
  RadioBox* styleClassic = nullptr;
  RadioBox* styleSimulation = nullptr;
  CheckBox* reverseUpDown = nullptr;
  RadioBox* twist[3] = {};
  RadioBox* reverseBehaviour[3] = {};
  CheckBox* pantherXL = nullptr;
};

// The keyboard and mouse page.
class KeyboardMouseOptions : public Frame {
 public:
  static const char* const kClassName;
  explicit KeyboardMouseOptions(const char* name);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;

  void SetConfig(GameConfig* config);

  GameConfig* config = nullptr;
  CheckBox* mouseEnabled = nullptr;
  CheckBox* mouseReverseY = nullptr;
  ScrollBar* sensitivityX = nullptr;
  ScrollBar* sensitivityY = nullptr;
  RadioBox* mouseControl[4] = {};
  RadioBox* keyboardThrottle[2] = {};
  RadioBox* chassisMovement[2] = {};
};

// The sound page: music and effects on and off, their volumes, the output
// and the front end's music track.
class SoundOptions : public Frame {
 public:
  static const char* const kClassName;
  explicit SoundOptions(const char* name);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;

  void SetConfig(GameConfig* config);

  GameConfig* config = nullptr;
  ComboBox* musicList = nullptr;
  CheckBox* music = nullptr;
  ScrollBar* musicVolume = nullptr;
  CheckBox* soundEffects = nullptr;
  ScrollBar* soundVolume = nullptr;
  RadioBox* directSound = nullptr;
  RadioBox* waveOut = nullptr;
  // Set while the page fills and selects the music list itself.
  bool filling = false;
};

// The game page: the difficulty level with what it means, and automatic
// head tracking.
class GameOptions : public Frame {
 public:
  static const char* const kClassName;
  explicit GameOptions(const char* name);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;

  void SetConfig(GameConfig* config);

  GameConfig* config = nullptr;
  StaticText* heading = nullptr;
  ComboBox* difficulty = nullptr;
  StaticText* description = nullptr;
  CheckBox* autoHead = nullptr;

 private:
  // Set while the page fills the combo box: the first item it adds must
  // not overwrite the stored level.
  bool filling = false;
};

// One piece of a help page: a text, a picture or both in a box of the page.
// A zero width or height is automatic.
struct HelpBlock {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  GadgetFont font;
  std::string text;
  std::string image;
};

// A help topic: a page of blocks, or named subtopics shown as tabs.
struct HelpTopic {
  HelpTopic() = default;
  HelpTopic(const HelpTopic& other);
  HelpTopic& operator=(const HelpTopic& other);
  HelpTopic(HelpTopic&&) = default;
  HelpTopic& operator=(HelpTopic&&) = default;

  // The subtopic of that name, added empty when missing.
  HelpTopic& Subtopic(const std::string& name);

  std::unique_ptr<std::map<std::string, HelpTopic>> subtopics;
  std::vector<HelpBlock> blocks;
};

class HelpDisplay : public Frame {
 public:
  static const char* const kClassName;
  explicit HelpDisplay(const char* name);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;

  void Clear();
  void Build(HelpTopic* topic);
  // False, changing nothing, without a shown topic or such a subtopic.
  bool ShowSubtopic(const std::string& name);

  TabBar* tabs = nullptr;
  HelpDisplay* subhelp = nullptr;
  HelpTopic* topic = nullptr;
  int32_t cursor = 8;

 private:
  void layOut(const HelpBlock& block);
};
