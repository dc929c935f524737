// The game-flow logic around the frame that is not built yet: the
// multi-player connection states, the player's action keys, the HUD drawing
// and the mission end. app_connect_least.cpp stands in: single-player steps
// run, everything else does nothing (and reports itself, see least_layer.h).
#pragma once

#include <cstdint>

// Connection steps, then the simulation steps (AppRunSteps).
void AppConnectState();
void AppKeyDown(int32_t key);
void AppMissionOver(int32_t endCode);
void DrawHud(bool cockpit);
void DrawNetStats();

// The current target's id, -1 when none.
int32_t CurrentTarget();
// The pod whose view is shown, and the switch to another (the console's
// view through a target).
int32_t GetViewPod();
void SetViewPod(int32_t podId);
