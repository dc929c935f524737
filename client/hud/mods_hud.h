// The module bays of the player's pod at the top right, and the keys that
// use them: the digits fire or toggle a bay, F1 to F8 are eight
// programmable module keys and F9 to F12 four module groups. Programs and
// groups live in the settings "modfkey" and "weapfkey", saved whenever they
// change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/hud/hud_surface.h"

class ModsHud : public HudSurface {
 public:
  static constexpr int32_t kPrograms = 8;
  static constexpr int32_t kLists = 16;
  static constexpr int32_t kGroups = 4;
  static constexpr int32_t kListTypes = 64;
  static constexpr uint32_t kProgramModifier = 0x40000;
  static constexpr uint32_t kRequestModifier = 0x10000;
  // The bay list that follows the player's pod.
  static constexpr int32_t kPlayerPod = -1;
  static constexpr int32_t kNoBayList = -2;

  ModsHud();
  void Init(int32_t refreshInterval);
  void Update() override;
  void Draw() override;

  // The pod whose bays are listed (kPlayerPod, kNoBayList or a pod id);
  // its bays are fetched whenever they are used.
  void SetBayList(int32_t podId);
  // The bay keys, then the program keys, then the group keys; what is left
  // of the key (0: taken).
  int32_t HandleKey(int32_t key);
  static int32_t BayFromDigit(int32_t key);
  static int32_t FunctionKeyNumber(int32_t key);
  bool RequestModule(int32_t type);
  void SavePrograms();
  void SaveGroups();

  // The settings texts read into programs and lists.
  static std::array<uint32_t, kPrograms> ParsePrograms(const char* text);
  static std::vector<std::vector<uint32_t>> ParseGroups(const char* text);
  void ReadSettings();

  const std::array<uint32_t, kPrograms>& programs() const { return programs_; }
  const std::vector<uint32_t>& list(int32_t i) const { return lists_[size_t(i)]; }
  int32_t selected() const { return selected_; }
  // The picture (tests).
  void SetPicture(const uint8_t* pixels, int32_t width, int32_t height);

 protected:
  int32_t bayKey(int32_t key);
  int32_t programKey(int32_t key);
  int32_t groupKey(int32_t key);
  void clearSelection();

  std::array<uint32_t, kPrograms> programs_{};
  std::vector<uint32_t> lists_[kLists];
  int32_t bayPod_ = kNoBayList;
  int32_t selected_ = -1;
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
};

extern ModsHud gModsHud;
