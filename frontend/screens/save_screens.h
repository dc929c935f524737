// The load and save screens: thirteen save slots a side in ".\SaveGames",
// each labelled with its save's description. Loading makes sure the right
// disc is present first; saving asks before overwriting and takes a
// description from the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/ui/static_bitmap.h"

class Button;
class StaticText;
class TextInput;

// The save's FDESCNAME text; empty when the file has none or is missing.
std::string ReadSaveDescription(const char* path);
// ".\SaveGames\" + slot name + ".sav".
std::string SaveSlotPath(const char* slotName);

class LoadScreen : public StaticBitmap {
 public:
  static const char* const kClassName;
  LoadScreen(const char* name, const char* image, int32_t flag);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void SetCameFrom(int32_t state) { cameFrom = state; }
  void LoadFromDisc(int32_t disc);

  std::string path;
  int32_t cameFrom = 8;
};

class SaveScreen : public StaticBitmap {
 public:
  static const char* const kClassName;
  SaveScreen(const char* name, const char* image, int32_t flag);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void SetCameFrom(int32_t state) { cameFrom = state; }
  void AskOverwrite();
  void BeginNameInput();
  // False when the save could not be written; the old save and the
  // campaign's saved flag then stay as they were.
  bool DoSave();

  std::vector<Button*> slots;
  StaticText* prompt = nullptr;
  TextInput* input = nullptr;
  std::string path;
  std::string slotText;
  std::string slotName;
  std::string description;
  int32_t cameFrom = 9;
};
