// The skirmish set-up: drop-down lists read from "skirmish.dat", laid out
// inside a running situation report, whose choices are written to
// "skirmish.cfg" for the client; the previous file gives the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/ui/combo_box.h"
#include "frontend/ui/static_bitmap.h"

class Button;
class MemTextFile;

// A combo whose items are "NN text": it shows the text, its value is NN.
class SkirmCombo : public ComboBox {
 public:
  static const char* const kClassName;
  explicit SkirmCombo(const char* name) : ComboBox(name, true) {}
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  std::string DisplayText(const std::string& key) const override;
};

// The first word of an item (its value).
std::string SkirmishItemValue(const std::string& item);

class Skirmish : public StaticBitmap {
 public:
  static const char* const kClassName;
  Skirmish(const char* name, const char* image, int32_t flag);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t elapsedMs) override;
  bool OnMemo(GadgetMemo& memo) override;

  void Enter(int32_t previousState);
  void LoadDefaults();
  void LoadSkirmishDat();
  // The same from text already read (an unopened file gives no lists).
  void LoadDefaults(MemTextFile& file);
  void LoadSkirmishDat(MemTextFile& file);
  void SelectCampaignClan();
  void UpdateEnemyClans();
  void Randomize();
  // The whole file or nothing.
  bool WriteSkirmishCfg();
  std::string SkirmishCfgText();

  // Where the report puts its words and combos, in the current font; the
  // combos are moved there. Word positions are for tests.
  struct Placed {
    std::string word;
    int32_t x, y;
  };
  std::vector<Placed> LayoutReport();

  Button* randomizeButton = nullptr;
  Button* launchButton = nullptr;
  Button* backButton = nullptr;
  int32_t clockMs = 0;
  std::string report;
  std::vector<SkirmCombo*> combos;
  std::vector<std::string> defaults;
  int32_t backState = 8;
  int32_t afterState = 22;

 private:
  SkirmCombo* combo(size_t index) const { return index < combos.size() ? combos[index] : nullptr; }
};
