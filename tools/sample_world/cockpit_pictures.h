// The cockpit panels' pictures for the sample world: the status panel and
// reticule with their gauge runs, the module list, the target panel and its
// 22 target pictures, the score panel's rows, the radar frame and the map
// of the sample city.
#pragma once

#include <vector>

#include "tools/sample_world/hud_fonts.h"

namespace sample_world {

std::vector<NamedFile> cockpitPictures();

}  // namespace sample_world
