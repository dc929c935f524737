/*
 * Provides the default ScriptGame. Each virtual forwards its arguments to a client service,
 * reordering or converting them where the service's signature differs. Calls that need the world
 * or the inventory return a fixed result while those are not ready. The active instance is set by
 * setScriptGame and read through scriptGame, which falls back to a built-in default whenever none
 * is set.
 */
#include "client/script/script_game.h"

#include "client/core/app_connect.h"
#include "client/core/console.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/sfx.h"
#include "client/core/timed_messages.h"
#include "client/sim/awareness_link.h"
#include "client/sim/inventory.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/weather.h"
#include "client/sim/world.h"

void ScriptGame::SetTimeOfDay(int32_t seconds) {
  Weather::SetTimeOfDay(seconds);
}
void ScriptGame::PlayWave(const char* name, int32_t voice, int32_t volume) {
  // The script passes the voice flag as an integer, and any nonzero value turns it on.
  Sfx::PlayWave(name, voice != 0, volume);
}
void ScriptGame::ShowMessage(const char* text) {
  GameMessage(text, false, 0);
}
// The global-scope qualifier reaches the client's free function; without it, the call would
// recurse into this member.
void ScriptGame::ConsoleCommand(const char* line) {
  ::ConsoleCommand(line, true);
}
void ScriptGame::SendPlayerToScript() {
  AppSendPlayerToScript();
}
void ScriptGame::AddInvFileLine(const char* text) {
  InvFileLines::Add(text);
}
void ScriptGame::AddInvTypeNames(const char* list) {
  InvFileLines::AddTypeNames(list);
}
int32_t ScriptGame::ScheduleTimer(int32_t ticks, int32_t handle) {
  return TimedMessages::Schedule(ticks, handle, -1, -1);
}
void ScriptGame::CancelTimer(int32_t serial) {
  TimedMessages::Cancel(serial);
}
// Qualified for the same reason as ConsoleCommand: an unqualified name would find this member.
void ScriptGame::ReceiveChatText(int32_t sender, const char* text) {
  ::ReceiveChatText(sender, text);
}
int32_t ScriptGame::AttachToXMesh(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) {
  // Returns 0 without touching the world before it is initialised.
  return World::initialised() ? World::AttachToXMesh(p1, p2, p3, p4, p5) : 0;
}
bool ScriptGame::ConfigFileExists() {
  // A missing inventory answers false rather than raising an error.
  const Inventory* inventory = TheInventory();
  return inventory && inventory->PodSlotFilePresent();
}
void ScriptGame::AddInventory(int32_t item, int32_t team, int32_t subtype, int32_t quantity) {
  // Inventory::Add takes quantity before subtype, so the arguments are reordered, with a trailing
  // 0. With no inventory, the call is dropped.
  if (Inventory* inventory = TheInventory()) inventory->Add(item, team, quantity, subtype, 0);
}
int32_t ScriptGame::AddMenuCommand(const char* text, int32_t value) {
  return AppAddMenuCommand(text, value);
}
void ScriptGame::RemoveMenuCommand(int32_t id) {
  AppRemoveMenuCommand(id);
}
int32_t ScriptGame::CreatePod(int32_t x, int32_t y, int32_t z, const char* name, int32_t team) {
  return PodLink::CreatePodNewId(196, name, x, y, z, team);
}
int32_t ScriptGame::CreateEntity(int32_t type, int32_t moduleType, int32_t x, int32_t y, int32_t z,
                                 uint32_t teamWord, int32_t team) {
  // -1 reports that nothing was created because the world is not ready. The remaining
  // World::CreateEntity arguments are fixed at 0 and -1.
  if (!World::initialised()) return -1;
  return World::CreateEntity(type, moduleType, 0, x, y, z, 0, 0, 0, -1, teamWord, team);
}
uint32_t ScriptGame::SearchFlagsFor(int32_t type, int32_t team) {
  return SearchFlags::For(type, team);
}
// Copies the script's three-integer position into a WorldPoint and passes -1 as the final
// argument.
void ScriptGame::AreaAlert(int32_t handle, const int32_t position[3], int32_t radius,
                           uint32_t flags) {
  // The objects answer MSG_INRANGE to the script's handle before this returns.
  AwarenessLink::AreaAlert(handle, WorldPoint{position[0], position[1], position[2]}, radius,
                           flags, -1);
}
void ScriptGame::EndGame(int32_t reason, int32_t detail, const char* text) {
  AppEndGame(reason, detail, text);
}
int32_t ScriptGame::PlayerObjectId() {
  return PodLink::PlayerPodId();
}
int32_t ScriptGame::CityNumber() {
  // Reads the client's gGame, which is unrelated to the script game pointer gGame_ below.
  return gGame.city;
}
int32_t ScriptGame::PlayerTeam() {
  return gGame.team;
}

namespace {
ScriptGame gDefaultGame;
// Null until setScriptGame installs a game. Passing null again restores the fallback to
// gDefaultGame.
ScriptGame* gGame_ = nullptr;
}  // namespace

void setScriptGame(ScriptGame* game) {
  gGame_ = game;
}

ScriptGame& scriptGame() {
  return gGame_ ? *gGame_ : gDefaultGame;
}
