// The game-flow logic around the frame that is not built yet: the
// player's action keys, the HUD drawing and the mission end.
// app_connect_least.cpp stands in: the connection states up to the drop-in
// run, everything else does nothing (and reports itself, see least_layer.h).
#pragma once

#include <cstdint>

// Connection steps, then the simulation steps (AppRunSteps).
void AppConnectState();
// The player's pod was dropped into the world: the playing state.
void AppOnDropIn();
// 0 connecting, 1 connected (logon to send), 2 logon sent, 3 waiting for the
// player id, 4 waiting for the drop-in, 5 playing.
int32_t AppConnectionState();
// Back to state 0 (a new game, tests).
void ResetAppConnectState();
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
