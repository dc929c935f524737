// Writers of the mission files the front end makes for the client: the
// pod-slot file "<script>.CFG", as the front end's loadout writer lays it
// out, and "skirmish.cfg" ("KEY value" lines). Both with CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mission_files {

struct PilotSlot {
  std::string name;  // "PLAYER", "FULL" or a pilot name
  double price = 0;  // in hundreds
  int32_t bravery = 0, gunnery = 0, kills = 0, evade = 0, sorties = 0;
  double wages = 0;
  int32_t model = 1;  // 1..3
  std::vector<std::string> fixedModules, userModules;
};

struct PodSlotFile {
  std::vector<PilotSlot> slots;
  // Raven block lines: type name, quantity, flag.
  std::vector<std::pair<std::string, int32_t>> ravenItems;
  int32_t ravens = 0, tanks = 0;
};

std::string podSlotFile(const PodSlotFile& file);
// A sample squad of three pods, the player first.
PodSlotFile sampleSquad();

// "KEY value" lines in the order given.
std::string skirmishCfg(const std::vector<std::pair<std::string, std::string>>& entries);
std::vector<std::pair<std::string, std::string>> sampleSkirmish();

}  // namespace mission_files
