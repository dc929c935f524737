// Gives the simulation's units their AI cores and the rail cars their rail
// path. The units sit below the AI library, so it installs these calls once
// at start-up; until then a unit has no core and a rail car no path.
#pragma once

namespace UnitAiEntry {
void Install();
}  // namespace UnitAiEntry
