// The in-game display's one table of exports, which `direct` installs in
// the client core (client/core/seams/hud_seam.h).
#pragma once

struct HudExports;

namespace HudLibrary {
const HudExports& Exports();
}  // namespace HudLibrary
