// The navigation graph's entry points for the client core.
#pragma once

struct NavEntryPoints;

namespace NavGraphLink {
const NavEntryPoints& EntryPoints();
}  // namespace NavGraphLink
