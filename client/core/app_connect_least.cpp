// Stand-in for the connection states, action keys, HUD drawing and mission
// end until they are built.
#include "client/core/app_connect_least.h"

#include "client/core/app_frame.h"
#include "client/core/chat_line.h"
#include "client/core/game.h"
#include "client/core/input.h"
#include "client/core/sim_least.h"
#include "client/core/least_layer.h"

void AppConnectState() {
  if (!gAppState.gameRunning) return;
  leastLayerCall("AppConnectState");
  // The single-player control step until the connection states read the
  // controls themselves.
  if (!gGame.multiplayer) {
    Input::Poll(&gInputState, 30, AppInputBusy() != 0);
    PodLink::ApplyControls(-1, gInputState);
  }
  AppRunSteps();
}

void AppKeyDown(int32_t) {
  leastLayerCall("AppKeyDown");
}
void AppMissionOver(int32_t) {
  leastLayerCall("AppMissionOver");
}
void DrawHud(bool) {
  leastLayerCall("DrawHud");
}
void DrawNetStats() {
  leastLayerCall("DrawNetStats");
}

int32_t CurrentTarget() {
  return leastLayerCall("CurrentTarget", -1);
}
int32_t GetViewPod() {
  return leastLayerCall("GetViewPod", -1);
}
void SetViewPod(int32_t) {
  leastLayerCall("SetViewPod");
}
