// The cockpit's direction markers and ladders are the simulation's; the HUD
// draws them through this hook, set at start-up (none draws nothing).
#pragma once

namespace HudHooks {
using DrawCall = void (*)();
void SetCockpitMarkers(DrawCall draw);
void DrawCockpitMarkers();
}  // namespace HudHooks
