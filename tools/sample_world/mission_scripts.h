// The sample world's mission scripts, as vrxasm source: assembled into
// CITY.VRX and SKIRMISH.VRX of MISSIONS.SLB.
#pragma once

#include <string>

namespace sample_world {

std::string cityScript();
std::string skirmishScript();

}  // namespace sample_world
