// Puts the simulation's pods, objects and AI behind the cockpit panels.
#pragma once

namespace PanelLink {
void Install();
}  // namespace PanelLink
