// The simulation's one table of exports, which `direct` installs in the
// client core (client/core/seams/sim_seam.h).
#pragma once

struct SimExports;

namespace SimLibrary {
const SimExports& Exports();
}  // namespace SimLibrary
