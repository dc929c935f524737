/*
 * Default answers to the HUD's questions. The game, app and simulation state are read from client
 * globals, while the marker and info-box actions only go through probeCall. gWorld points at a
 * built-in default world until setHudWorld installs another, and HudWorldConnected is true exactly
 * while one is installed.
 */
#include "client/hud/hud_world.h"

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/comm_state.h"
#include "client/core/game.h"
#include "client/core/hud_flash.h"
#include "client/core/seams/sim_seam.h"
#include "client/util/call_probe.h"

namespace {
HudWorld gUnlinkedWorld;
HudWorld* gWorld = &gUnlinkedWorld;
}  // namespace

// Always 0, so the HUD draws normally.
int32_t HudWorld::DisplayState() {
  return 0;
}
bool HudWorld::Observing() {
  return AppPlayerObserves();
}
bool HudWorld::Multiplayer() {
  return gGame.multiplayer;
}
bool HudWorld::Paused() {
  return gAppState.paused;
}
int32_t HudWorld::PlayerTeam() {
  return PodLink::PlayerTeam();
}
int32_t HudWorld::CurrentTarget() {
  return ::CurrentTarget();
}
int32_t HudWorld::ViewPod() {
  return GetViewPod();
}
void HudWorld::CreatePickMarker() {
  probeCall("Hud::CreatePickMarker");
}
void HudWorld::DestroyPickMarker() {
  probeCall("Hud::DestroyPickMarker");
}
bool HudWorld::UpdatePodInfoBoxes() {
  // A nonzero probe result counts as a redrawn box.
  return probeCall("UpdatePodInfoBoxes", 0) != 0;
}
void HudWorld::DrawTargetMarker() {
  probeCall("Hud::DrawTargetMarker");
}
void HudWorld::DrawHudFlashes() {
  HudFlash::Draw();
}
const char* HudWorld::HelpText() {
  return gHelpText;
}

HudWorld& hudWorld() {
  return *gWorld;
}

bool HudWorldConnected() {
  return gWorld != &gUnlinkedWorld;
}

void setHudWorld(HudWorld* world) {
  // Null returns to the built-in world, so hudWorld() never yields null.
  gWorld = world ? world : &gUnlinkedWorld;
}
