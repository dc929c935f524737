// How the city's buildings are marked at a mission's first frame. The
// buildings live in the simulation, which installs the call at start-up;
// until then it does nothing.
#pragma once

namespace CityBuildingsLink {
// Null puts the do-nothing call back.
void InstallMarkAllDestroyed(void (*mark)());
}  // namespace CityBuildingsLink
