// The sample world's mission scripts, as vrxasm source: assembled into
// CITY.VRX and SKIRMISH.VRX of MISSIONS.SLB.
#pragma once

namespace sample_world {

extern const char* const kCityScript;
extern const char* const kSkirmishScript;

}  // namespace sample_world
