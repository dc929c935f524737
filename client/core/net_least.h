// What the client core calls of the networking subsystem, by the names it
// gives them. net_least.cpp stands in until it is built: nothing is sent or
// received.
#pragma once

void CommShutdown();
void CloseSessionLog();
// True when no packet came for 600 ticks (and re-arms).
bool NetReceiveStalled();
// Moves the per-second counters into their shown copies and clears them.
void NetStatsSecond();
