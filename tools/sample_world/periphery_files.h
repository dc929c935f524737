// The pictures and data of the screens around a mission and the front
// end's periphery: the debriefing's backdrop and buttons, the credits'
// pages and "skirmish.dat" (all for "over2.slb"), and the videos, which
// lie loose beside the programs.
#pragma once

#include <string>
#include <vector>

#include "tools/sample_world/hud_fonts.h"

namespace sample_world {

// Empty (and an error text) when a console font cannot be read.
std::vector<NamedFile> peripheryFiles(std::string* error);
// The logo, intro and campaign videos under the names the front end plays;
// empty (and an error text) when a clip cannot be encoded.
std::vector<NamedFile> videoFiles(std::string* error);

}  // namespace sample_world
