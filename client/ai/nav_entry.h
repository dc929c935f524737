// The navigation graph's entry points for the client core.
#pragma once

struct NavExports;

namespace NavGraphEntry {
const NavExports& Exports();
}  // namespace NavGraphEntry
