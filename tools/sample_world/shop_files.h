// The pictures of the campaign's supplies and arming screens (the shop's
// backdrop, buttons and tabs, the category icons, the unit buttons and
// lock icons, the description window) and the sample campaign's first
// mission inventory.
#pragma once

#include <string>
#include <vector>

#include "tools/sample_world/hud_fonts.h"

namespace sample_world {

// Empty (and an error text) when a console font cannot be read.
std::vector<NamedFile> shopFiles(std::string* error);

// The inventory files of clan 0's first mission ("terall24.inv") and of
// the two missions the hub opens: every category on sale, a stocked
// storage, pods, a tank and ravens.
std::vector<NamedFile> missionInventories();

}  // namespace sample_world
