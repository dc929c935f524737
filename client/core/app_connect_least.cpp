// Stand-in for the connection states, action keys, HUD drawing and mission
// end until they are built.
#include "client/core/app_connect_least.h"

#include "client/core/app_frame.h"
#include "client/core/least_layer.h"

void AppConnectState() {
  if (!gAppState.gameRunning) return;
  leastLayerCall("AppConnectState");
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
