/*
 * Holds the world the panels query when no other is connected. Its methods answer from the HUD
 * world, the game and input globals or probeCall with a fallback value, and otherwise return fixed
 * defaults. panelWorld returns the current world; setPanelWorld replaces it, and passing null
 * restores this default.
 */
#include "client/hud/panel_world.h"

#include <chrono>

#include "client/core/app_frame.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/input.h"
#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/hud/hud_world.h"
#include "client/util/call_probe.h"

namespace {
// The default world; PanelWorldConnected compares the current world with its address.
PanelWorld gUnlinkedWorld;
PanelWorld* gWorld = &gUnlinkedWorld;
}  // namespace

bool PanelWorld::Multiplayer() {
  return hudWorld().Multiplayer();
}
bool PanelWorld::Observing() {
  return hudWorld().Observing();
}
bool PanelWorld::DroppedIn() {
  return gAppState.droppedIn;
}
uint32_t PanelWorld::Ticks() {
  return GetGameTicks(nullptr);
}
uint32_t PanelWorld::WallSeconds() {
  using namespace std::chrono;
  // Whole seconds of the steady clock, which is good only for intervals, cut to 32 bits.
  return uint32_t(duration_cast<seconds>(steady_clock::now().time_since_epoch()).count());
}
int32_t PanelWorld::PlayerId() {
  return probeCall("Panels::PlayerId", -1);
}
int32_t PanelWorld::ViewPod() {
  return hudWorld().ViewPod();
}
int32_t PanelWorld::CurrentTarget() {
  return hudWorld().CurrentTarget();
}
bool PanelWorld::PodStatus(int32_t, PodStatusRecord* out) {
  // Resets the record to its defaults before it answers.
  if (out) *out = PodStatusRecord{};
  return probeCall("GetPodStatus", 0) != 0;
}
// The pod and bay records are not written; the result is the probeCall answer alone.
bool PanelWorld::Pod(int32_t, PanelPod*) {
  return probeCall("Panels::Pod", 0) != 0;
}
bool PanelWorld::PodBays(int32_t, PanelBay*) {
  return probeCall("Panels::PodBays", 0) != 0;
}
std::vector<PanelPod> PanelWorld::Pods() {
  probeCall("Panels::Pods");
  return {};
}
int32_t PanelWorld::ObserverCount() {
  return 0;
}
std::vector<std::string> PanelWorld::ObserverNames() {
  return {};
}
int32_t PanelWorld::AlternationInterval() {
  return -1;
}
int32_t PanelWorld::CreditFactor() {
  return 10;
}
void PanelWorld::ActivateBay(int32_t) {
  probeCall("ActivateBayModule");
}
void PanelWorld::EjectBay(int32_t) {
  probeCall("EjectBayModule");
}
bool PanelWorld::RavenFree() {
  return probeCall("DropRequests::FindRaven", 0) != 0;
}
bool PanelWorld::RequestDelivery(int32_t) {
  return probeCall("Pod::RequestDelivery", 0) != 0;
}
bool PanelWorld::ModuleKind(int32_t type) {
  // Accepts only types from 37 to 106 that have a display name.
  return type >= 37 && type <= 106 && TypeDisplayName(type) != nullptr;
}
std::string PanelWorld::TypeName(int32_t type) {
  const char* name = TypeDisplayName(type);
  return name ? name : "";
}
void PanelWorld::Message(const char* text) {
  GameMessage(text);
}
void PanelWorld::SaveSettings() {
  SavePlayerConfig();
}
bool PanelWorld::Object(int32_t, PanelObject*) {
  return probeCall("Panels::Object", 0) != 0;
}
bool PanelWorld::Scanning() {
  return false;
}
std::vector<PanelBlip> PanelWorld::Blips() {
  return {};
}
bool PanelWorld::TeamPositions(int32_t (*)[2], int32_t*) {
  return false;
}
int32_t PanelWorld::CityNumber() {
  return gGame.city;
}
int32_t PanelWorld::GroundHeight(int32_t, int32_t) {
  return 0;
}
void PanelWorld::MovePickMarker(int32_t, int32_t, int32_t) {
  probeCall("Panels::MovePickMarker");
}
PanelMouse PanelWorld::Mouse() {
  PanelMouse m;
  m.available = true;
  m.dx = gInputState.mouseX;
  m.dy = gInputState.mouseY;
  // Bit 0 of the input state's buttons gives button 1 and bit 2 gives button 3; dx and dy copy the
  // mouse x and y.
  m.button1 = (gInputState.mouseButtons & 1) != 0;
  m.button3 = (gInputState.mouseButtons & 4) != 0;
  return m;
}
bool PanelWorld::AiInfo(int32_t, PanelAiInfo*) {
  return false;
}

PanelWorld& panelWorld() {
  return *gWorld;
}
bool PanelWorldConnected() {
  return gWorld != &gUnlinkedWorld;
}

void setPanelWorld(PanelWorld* world) {
  // Null brings back the default world.
  gWorld = world ? world : &gUnlinkedWorld;
}
