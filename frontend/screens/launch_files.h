// The files a client reads when it starts (the squad's loadout,
// skirmish.cfg) are written just before it is started. A client started
// after such a write failed would play with the file of an earlier launch,
// or fail to find it, so a failed write stops the launch and the player is
// told.
#pragma once

#include <cstdint>
#include <string>

// Removes what an earlier launch left under that name (best effort) and
// opens a message box naming the file; nextState 0 leaves the screen as it
// is when the box closes.
void ReportLaunchFileFailure(const std::string& file, int32_t nextState);

// The client loadout's name for a mission script ("terall61.vrx" gives
// "terall61.cfg"), empty when the name is too short to carry one.
std::string ClientLoadoutFileName(const std::string& scriptFile);
