// The files a client reads when it starts (the squad's loadout,
// skirmish.cfg) are written just before it is started. A client started
// after such a write failed would play with the file of an earlier launch,
// or fail to find it, so a failed write stops the launch and the player is
// told.
#pragma once

#include <cstdint>
#include <string>

// Opens a message box naming the file; nextState 0 leaves the screen as it
// is when the box closes. The file itself is left alone: the writes go
// through a temporary and a rename, so a failed one leaves the earlier file
// whole, and some of these files (skirmish.cfg) are the player's own
// settings.
void ReportLaunchFileFailure(const std::string& file, int32_t nextState);

// The client loadout's name for a mission script ("terall61.vrx" gives
// "terall61.cfg"), empty when the name is too short to carry one.
std::string ClientLoadoutFileName(const std::string& scriptFile);
