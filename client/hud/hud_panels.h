// The nine panels of the in-game display: built when the game's view is
// made, placed for the screen, refreshed one at a time in a fixed rotation
// and drawn once a frame in a fixed order between the 2D render states.
#pragma once

#include <cstdint>

#include "client/core/render_services.h"
#include "client/core/seams/hud_seam.h"
#include "client/hud/hud_surface.h"

namespace Hud {

// The panel's object (a test's stand-in while one is set).
HudSurface* Panel(HudPanelId id);
// Puts a panel in place of one of the nine (tests, benchmarks); null puts
// the real one back.
void SetPanelForTest(HudPanelId id, HudSurface* panel);

void InitPanel(HudPanelId id, int32_t refreshInterval, int32_t extra);
void PlacePanel(HudPanelId id, int32_t screenWidth, int32_t screenHeight);
void ReleasePanel(HudPanelId id);
void InvalidatePanel(HudPanelId id);

// The frame's HUD pass; cockpit: the caller wants the cockpit panels.
void DrawHud(bool cockpit);
// Re-renders at most one panel (besides a power panel that must be built).
void UpdateHudPanels(int32_t mode);
// Whether the planner's pick marker stands.
bool PickMarkerShown();
// Back to the state before the first frame (tests).
void Reset();

// The entry points the client core calls the HUD by.
const HudPanelExports& Exports();

}  // namespace Hud
