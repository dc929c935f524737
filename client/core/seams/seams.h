// The client's seams in one place. The core sits below the simulation, the
// AI, the HUD, the network and the script machine, and calls them through
// tables of function pointers that each of those libraries builds once (its
// ...Exports table) and `direct` installs at start-up, one per library:
//
//   render_seam.h  RenderExports  the Glide back end
//   sim_seam.h     SimExports     world, pods, ground, weather, glows, ...
//   ai_seam.h      AiExports      navigation, AI tools, city visibility
//   hud_seam.h     HudExports     panels, message window, commands menu
//   net_seam.h     NetExports     the session
//   script_seam.h  ScriptExports  the mission script
//
// The core calls them through forwarders (...Link); a forwarder whose table
// is not installed (tests of the lower layers) does nothing and reports
// itself to the call probe (client/util/call_probe.h).
#pragma once

#include "client/core/seams/ai_seam.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/seams/net_seam.h"
#include "client/core/seams/render_seam.h"
#include "client/core/seams/script_seam.h"
#include "client/core/seams/sim_seam.h"

// The first seam not installed, or a table with an entry left empty (its
// name), or null when every one is in place.
const char* MissingSeam();
