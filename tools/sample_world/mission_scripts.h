// The sample world's mission scripts, as vrxasm source: assembled into
// CITY.VRX and SKIRMISH.VRX of MISSIONS.SLB, and the campaign missions
// "TERALL<n>.VRX", each in its own library.
#pragma once

#include <string>

namespace sample_world {

std::string cityScript();
std::string skirmishScript();
// A mission of its own library (barrier.slb), played with `direct script
// barrier`: a shielded block under a storm in city 11.
std::string barrierScript();
// demolish.slb (`direct script demolish`): the block right of the avenue
// is blown up a few seconds into the mission.
std::string demolishScript();
// Clan 0's missions 24, 61 and 60; empty for any other number.
std::string campaignScript(int number);

}  // namespace sample_world
