// The networking subsystem as the client runs it: the game actions of
// received packets over the simulation, the HUD, the id registry and the
// console; the connection wrapper's hooks into the game's shutdown and the
// score panel; and the session the client core calls (net_exports.cpp).
#pragma once

#include <cstdint>

struct NetSessionExports;

namespace net {

class GameActions;

// The client's game actions (one for the process).
GameActions& ClientGameActions();
// The session, in the network's table of exports.
const NetSessionExports& Exports();
// The bytes received and sent in the last whole second.
void ShownByteRates(uint32_t* received, uint32_t* sent);

}  // namespace net
