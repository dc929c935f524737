// The pictures of the campaign's supplies and arming screens (the shop's
// backdrop, buttons and tabs, the category icons, the unit buttons and
// lock icons, the description window) and the sample campaign's first
// mission inventory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample_world/hud_fonts.h"

namespace sample_world {

// Empty (and an error text) when a console font cannot be read.
std::vector<NamedFile> shopFiles(std::string* error);

// One mission of clan 0's sample campaign: the files of its library
// "terall<number>.slb" other than the script (the inventory, the
// briefing's Events file, its spoken track and its map).
struct MissionLibrary {
  int32_t number;
  std::vector<NamedFile> files;
};

// The first mission ("terall24") and the two the hub opens ("terall61",
// "terall60"); empty (and an error text) when a console font cannot be
// read.
std::vector<MissionLibrary> campaignMissions(std::string* error);

}  // namespace sample_world
