// The pods' side of the core's game flow, in the simulation's table of
// exports (client/sim/sim_exports.cpp).
#pragma once

struct AppSimExports;

namespace AppSimEntry {
const AppSimExports& Exports();
}  // namespace AppSimEntry
