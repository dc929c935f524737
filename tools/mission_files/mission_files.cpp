/*
 * Turns a PodSlotFile into the pod-slot text and a list of key/value pairs into skirmish lines,
 * every line ended by CR LF. podSlotFile writes one POD_SLOT_BEGIN to POD_SLOT_END block per slot
 * in list order, then the raven block and the RAVENS and TANKS counts. The two sample builders
 * give ready inputs for both writers.
 */
#include "tools/mission_files/mission_files.h"

#include <cstdio>

namespace mission_files {

std::string podSlotFile(const PodSlotFile& file) {
  std::string out;
  char line[512];
  for (const PilotSlot& s : file.slots) {
    out += "POD_SLOT_BEGIN\r\n";
    // "PLAYER" and "FULL" are matched exactly, case included; only these two names skip the pilot
    // stats line, and any other name becomes a LOCKED pilot.
    if (s.name == "PLAYER") {
      out += "MUST_HAVE\r\nPILOT=PLAYER\r\n";
    } else if (s.name == "FULL") {
      out += "FULL\r\n";
    } else {
      // Price and wages print with two decimals and the line ends with a fixed field 1, e.g.
      // "PILOT=Hawk,4.25,40,55,3,20,5,2.50,1"; snprintf keeps the text within the 512-byte buffer.
      std::snprintf(line, sizeof line, "LOCKED\r\nPILOT=%s,%1.2f,%d,%d,%d,%d,%d,%1.2f,1\r\n",
                    s.name.c_str(), s.price, s.bravery, s.gunnery, s.kills, s.evade, s.sorties,
                    s.wages);
      out += line;
    }
    std::snprintf(line, sizeof line, "UNIQUE=0\r\nMODEL=%d\r\n", s.model);
    out += line;
    out += "SET\r\n";
    // Each module line carries a trailing ",0" field, in both the SET and USER lists.
    for (const std::string& m : s.fixedModules) out += m + ",0\r\n";
    out += "USER\r\n";
    for (const std::string& m : s.userModules) out += m + ",0\r\n";
    out += "POD_SLOT_END\r\n\r\n";
  }
  out += "RAVEN_BEGIN\r\nUSER\r\n";
  // One line per item as name, quantity, 0: {"M_PULSE", 4} becomes "M_PULSE,4,0".
  for (const auto& [name, quantity] : file.ravenItems) out += name + "," + std::to_string(quantity) + ",0\r\n";
  out += "RAVEN_END\r\n\r\n";
  out += "RAVENS=" + std::to_string(file.ravens) + "\r\n";
  out += "TANKS=" + std::to_string(file.tanks) + "\r\n";
  return out;
}

PodSlotFile sampleSquad() {
  PodSlotFile f;
  PilotSlot player;
  // Named "Commander" rather than "PLAYER", so this slot is written as a LOCKED pilot with kills,
  // evade, sorties and wages left at zero.
  player.name = "Commander";
  player.price = 12.5;
  player.bravery = 60;
  player.gunnery = 70;
  player.model = 2;
  player.fixedModules = {"M_PULSE"};
  player.userModules = {"M_CLOAK"};
  PilotSlot wing;
  wing.name = "Hawk";
  wing.price = 4.25;
  wing.bravery = 40;
  wing.gunnery = 55;
  wing.kills = 3;
  wing.evade = 20;
  wing.sorties = 5;
  wing.wages = 2.5;
  wing.model = 1;
  wing.userModules = {"M_PULSE"};
  // "FULL" writes only the FULL line, then MODEL=1 and empty SET and USER lists.
  PilotSlot empty;
  empty.name = "FULL";
  f.slots = {player, wing, empty};
  f.ravenItems = {{"E_RAVEN", 2}, {"M_PULSE", 4}};
  f.ravens = 2;
  f.tanks = 1;
  return f;
}

std::string skirmishCfg(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out;
  // Key and value are joined by one space and nothing is escaped, so a value holding spaces or
  // line breaks passes through as it is.
  for (const auto& [key, value] : entries) out += key + " " + value + "\r\n";
  return out;
}

std::vector<std::pair<std::string, std::string>> sampleSkirmish() {
  // NAME0 and NAME1 carry the two pilot names used in sampleSquad.
  return {{"TIME_OF_DAY", "1"},
          {"MAP_NAME", "119"},
          {"PLAYER_CLAN", "1"},
          {"FRIENDLY_INTEL_LEVEL", "2"},
          {"FRIENDLY_ARMAMENT_LEVEL", "2"},
          {"FRIENDLY_POWER_GRID", "1"},
          {"ENEMY_FORCE", "1"},
          {"PLAYER_VORANPOD_TYPE", "1"},
          {"FRIENDLY_TURRET_TYPE", "1"},
          {"NUMBER_OF_FRIENDLY_VORANPODS", "2"},
          {"NUMBER_OF_FRIENDLY_RAVENS", "1"},
          {"NUMBER_OF_FRIENDLY_TANKS", "2"},
          {"FRIENDLY_VORANPOD_TYPE", "1"},
          {"NUMBER_OF_FRIENDLY_TURRETS", "2"},
          {"ENEMY_CLAN", "2"},
          {"ENEMY_TURRET_TYPE", "2"},
          {"ENEMY_INTEL_LEVEL", "1"},
          {"ENEMY_ARMAMENT_LEVEL", "1"},
          {"ENEMY_POWER_GRID", "1"},
          {"NUMBER_OF_ENEMY_RAVENS", "1"},
          {"NUMBER_OF_ENEMY_TANKS", "2"},
          {"NUMBER_OF_ENEMY_TURRETS", "2"},
          {"NAME0", "Commander"},
          {"NAME1", "Hawk"}};
}

}  // namespace mission_files
