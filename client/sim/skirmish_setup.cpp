// The skirmish's battle: everything placed around a random point of the
// navigation graph at game start, and the timed event that keeps the enemy
// attacking.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/shutdown.h"
#include "client/core/timed_messages.h"
#include "client/core/type_codes.h"
#include "client/sim/inventory.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/robot.h"
#include "client/sim/skirmish_director.h"
#include "client/util/debug_log.h"
#include "client/util/random.h"
#include "platform/os/system.h"

namespace {

// The source tag that Fatal hands to ShutdownGame along with the line number.
constexpr const char* kSource = "GameClient\\game\\skirmish";

// Only MSG_TEVENT for a non-null director reaches OnTimedEvent, and its result (kEventTicks) goes
// back as the handler's word; any other kind, or a null object, yields 0.
MsgWord skirmishMessage(void* object, int32_t kind, const MsgArgs&) {
  if (kind != MSG_TEVENT || !object) return 0;
  return static_cast<SkirmishDirector*>(object)->OnTimedEvent();
}

// The world that Setup and OnTimedEvent use when they are given a null world.
SkirmishWorld gRealWorld;

// A placement: the node's point raised by `up` (up is toward negative y).
void raised(const int32_t node[3], int32_t up, int32_t out[3]) {
  out[0] = node[0];
  // The subtraction runs in 64 bits and is clamped, so a y near INT32_MIN cannot wrap. For
  // example, a node y of -80000 raised by 100 gives -80100.
  out[1] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{node[1]} - up, INT32_MIN, INT32_MAX));
  out[2] = node[2];
}

}  // namespace

// --- the real world ------------------------------------------------------------------

uint32_t SkirmishWorld::Ticks() {
  return GetGameTicks(nullptr);
}
void SkirmishWorld::LocalTime(int32_t out[9]) {
  const platform::LocalTime t = platform::localTimeNow();
  // The fields are copied in this order, seconds first.
  const int32_t fields[9] = {t.second, t.minute,  t.hour,    t.day, t.month,
                             t.year,   t.weekday, t.yearDay, t.dst};
  std::copy(fields, fields + 9, out);
}
bool SkirmishWorld::PickNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]) {
  return NavLink::PickRandomNode(point, min, max, out);
}
int32_t SkirmishWorld::PlayerId() {
  return PodLink::PlayerPodId();
}
void SkirmishWorld::PlacePlayer(const int32_t at[3], int32_t podType, const char* name) {
  // The player pod already exists: it is moved and retyped, not created.
  const int32_t id = PodLink::PlayerPodId();
  PodLink::SetPodPosition(id, at[0], at[1], at[2]);
  PodLink::SetPodType(id, podType);
  // A null name, or a pod that is not found, leaves the pilot name unchanged; snprintf truncates
  // to the buffer.
  if (Robot* pod = FindPod(id); pod && name)
    std::snprintf(pod->pilotName, sizeof pod->pilotName, "%s", name);
}
int32_t SkirmishWorld::CreatePod(const int32_t at[3], int32_t podType, const char* name,
                                 int32_t team) {
  // A null name becomes "FULL", the same text as the Record's default names.
  return PodLink::CreatePodNewId(podType, name ? name : "FULL", at[0], at[1], at[2], team);
}
int32_t SkirmishWorld::Spawn(int32_t type, const int32_t at[3], int32_t team) {
  return PodLink::SpawnByType(type, at[0], at[1], at[2], team);
}
void SkirmishWorld::ScriptEvent(int32_t id, int32_t a, int32_t b, int32_t c) {
  IdRegistry::SendToId(id, MSG_SCRIPTEVENT, a, b, c);
}
void SkirmishWorld::ApplyArmament(int32_t id, int32_t level) {
  if (Robot* pod = FindPod(id)) RandomLoadout(*pod, level);
}
void SkirmishWorld::AddInventory(int32_t team, int32_t type, int32_t count) {
  if (Inventory* inventory = TheInventory()) inventory->Add(type, team, count, 0, 0);
}
// The team is dropped: SendIdleAttacker chooses the pod itself.
bool SkirmishWorld::SendOneToAttack(int32_t) {
  return SendIdleAttacker();
}
int32_t SkirmishWorld::Register() {
  // Without the message system the handle is -1, and Schedule then does nothing, so no timed event
  // ever runs.
  if (!MessageSystem::initialised()) return -1;
  MessageSystem::setHandler(MSG_SKIRMISH, &skirmishMessage);
  return MessageSystem::Register(MSG_SKIRMISH, &TheSkirmishDirector());
}
void SkirmishWorld::SetTeamFlag(int32_t team, bool on) {
  SetTeamCornerFlag(team, on);
}
void SkirmishWorld::Schedule(int32_t handle, int32_t delay) {
  if (handle >= 0) TimedMessages::Schedule(delay, handle, -1, -1);
}
void SkirmishWorld::Fatal(const char* text) {
  ShutdownGame(nullptr, text, kSource, __LINE__);
  // The shutdown ends the process; should it come back, nothing goes on.
  std::abort();
}

// --- the set-up --------------------------------------------------------------------------

int32_t SkirmishDirector::placePod(SkirmishWorld& w, const int32_t at[3], int32_t podType,
                                   bool friendly, int32_t team, int32_t armament) {
  // The name is drawn even when slot mode passes null, so the naming sequence advances for every
  // pod either way.
  const std::string name = NextPodName(friendly, team);
  const bool slots = record_.mode == 2;
  const int32_t id = w.CreatePod(at, podType, slots ? nullptr : name.c_str(), team);
  if (id < 0) return id;
  if (friendly) {
    // Friendly pods get event 18 with the player's id (the same event friendly tanks get), then
    // event 20.
    w.ScriptEvent(id, 18, 4, w.PlayerId());
    w.ScriptEvent(id, 20, 7, 0);
  }
  // Enemy pods always get the armament; friendly pods skip it in slot mode.
  if (!(friendly && slots)) w.ApplyArmament(id, armament);
  return id;
}

int32_t SkirmishDirector::Setup(SkirmishWorld* world) {
  SkirmishWorld& w = world ? *world : gRealWorld;
  Record& r = record_;
  // The vehicle factory's per-team flags of the city; the pods' start
  // cleared them.
  for (int32_t team = 0; team < 4; ++team) w.SetTeamFlag(team, TeamFlag(team));
  // Registration must come first, because Schedule needs the handle it returns.
  handle_ = w.Register();
  w.Schedule(handle_, kEventTicks);

  uint32_t seed = w.Ticks();
  int32_t date[9];
  w.LocalTime(date);
  // The seed is the tick count XORed with each of the nine date fields.
  for (int32_t v : date) seed ^= static_cast<uint32_t>(v);
  randomSeed(seed);

  int32_t centre[3];
  // For a non-negative randomNext, x and z fall in -50000..49999 and y in -79999..0.
  centre[0] = randomNext() % 100000 - 50000;
  centre[1] = -(randomNext() % 80000);
  centre[2] = randomNext() % 100000 - 50000;
  int32_t home[3];
  // With no node within 4000 of the centre, Fatal ends the game and does not return.
  if (!w.PickNode(centre, 0, 4000, home)) w.Fatal("No circle database to work from.");

  const int32_t friendlyTeam = PlayerTeam();
  const int32_t enemyTeam = EnemyTeam();
  const bool slots = r.mode == 2;
  int32_t at[3];
  int32_t node[3];

  raised(home, 100, at);
  // The player draws the first friendly name, so the squad's pods take the names after it.
  const std::string playerName = NextPodName(true, friendlyTeam);
  w.PlacePlayer(at, PodClass(r.playerPodType), slots ? nullptr : playerName.c_str());
  const int32_t playerId = w.PlayerId();
  if (!slots) w.ApplyArmament(playerId, r.friendlyArmament);

  // Every other object stands 100 above its node, if the graph has one.
  auto spawnNear = [&](const int32_t from[3], int32_t min, int32_t max, int32_t type,
                       int32_t team, int32_t up) {
    // spawnNear returns -1 when no node is found, otherwise Spawn's id; it reuses the shared node
    // and at arrays.
    if (!w.PickNode(from, min, max, node)) return -1;
    raised(node, up, at);
    return w.Spawn(type, at, team);
  };

  for (int32_t i = 0; i < r.friendlyPods; ++i) {
    // The first failed pick ends the squad, whereas ravens, towers and turrets just skip a failed
    // pick.
    if (!w.PickNode(home, 400, 4000, node)) break;
    raised(node, 100, at);
    placePod(w, at, PodClass(r.friendlyPodType), true, friendlyTeam, r.friendlyArmament);
  }

  struct Placed {
    int32_t id;
    int32_t at[3];
  };
  // Each entry keeps the enemy pod's node, not its raised point, so objects placed near an enemy
  // are picked around the ground point.
  std::vector<Placed> enemies;
  const int32_t enemyPods = EnemyPods(r.enemyForce, r.friendlyPods);
  for (int32_t k = 0; k < enemyPods; ++k) {
    // Each enemy pod gets its own band, 6000 farther out than the last. For example, k=0 gives
    // 58000..66000 and k=1 gives 64000..72000, so neighbouring bands overlap.
    if (!w.PickNode(home, 58000 + 6000 * k, 66000 + 6000 * k, node)) break;
    raised(node, 100, at);
    // The stored class is drawn from 1..3 for a non-negative randomNext.
    const int32_t podType = PodClass(randomNext() % 3 + 1);
    const int32_t id = placePod(w, at, podType, false, enemyTeam, r.enemyArmament);
    // Only pods that were actually created go on the list.
    if (id >= 0) enemies.push_back({id, {node[0], node[1], node[2]}});
  }
  auto nearEnemy = [&]() -> const Placed* {
    if (enemies.empty()) return nullptr;
    // With no enemy pods placed this returns null: enemy towers and turrets are then skipped, and
    // enemy tanks stop.
    return &enemies[static_cast<size_t>(randomNext()) % enemies.size()];
  };

  // Ravens stand 4000 above their node. Enemy ravens use 58000..84000 from home, the same span the
  // enemy pods occupy.
  for (int32_t i = 0; i < r.friendlyRavens; ++i) spawnNear(home, 1000, 6000, E_RAVEN, friendlyTeam, 4000);
  for (int32_t i = 0; i < r.enemyRavens; ++i) spawnNear(home, 58000, 84000, E_RAVEN, enemyTeam, 4000);

  const int32_t friendlyTowers = TowerCount(r.friendlyPowerGrid);
  for (int32_t i = 0; i < friendlyTowers; ++i)
    spawnNear(home, 4000, 40000, E_TOWER, friendlyTeam, 100);
  // The tower inventory follows TowerCount, not the number actually spawned. For example, 2 towers
  // give 8 E_TOWER and 2 each of the other three kinds, and only in mode 1.
  if (friendlyTowers > 0 && r.mode == 1) {
    w.AddInventory(friendlyTeam, E_TOWER, 4 * friendlyTowers);
    w.AddInventory(friendlyTeam, E_LEECHTOWER, friendlyTowers);
    w.AddInventory(friendlyTeam, E_MEGATOWER, friendlyTowers);
    w.AddInventory(friendlyTeam, E_SHIELDTOWER, friendlyTowers);
  }
  const int32_t enemyTowers = TowerCount(r.enemyPowerGrid);
  for (int32_t i = 0; i < enemyTowers; ++i)
    if (const Placed* p = nearEnemy()) spawnNear(p->at, 400, 2000, E_TOWER, enemyTeam, 100);
  // The enemy gets only E_TOWER stock, and gets it in every mode.
  if (enemyTowers > 0) w.AddInventory(enemyTeam, E_TOWER, 4 * enemyTowers);

  for (int32_t i = 0; i < r.friendlyTurrets; ++i)
    spawnNear(home, 8000, 40000, TurretType(r.friendlyTurretType), friendlyTeam, 100);
  for (int32_t i = 0; i < r.enemyTurrets; ++i)
    if (const Placed* p = nearEnemy())
      spawnNear(p->at, 1000, 8000, TurretType(r.enemyTurretType), enemyTeam, 100);

  for (int32_t i = 0; i < r.friendlyTanks; ++i) {
    const int32_t id = spawnNear(home, 400, 4000, E_HTANK, friendlyTeam, 100);
    // Friendly tanks get event 18 with the player's id.
    if (id >= 0) w.ScriptEvent(id, 18, 4, playerId);
  }
  for (int32_t i = 0; i < r.enemyTanks; ++i) {
    const Placed* p = nearEnemy();
    if (!p) break;
    const int32_t id = spawnNear(p->at, 400, 4000, E_HTANK, enemyTeam, 100);
    // Each enemy tank gets event 18 with the id of the enemy pod it was placed near.
    if (id >= 0) w.ScriptEvent(id, 18, 4, p->id);
  }
  return 1;
}

int32_t SkirmishDirector::OnTimedEvent(SkirmishWorld* world) {
  SkirmishWorld& w = world ? *world : gRealWorld;
  DebugPrint("Got skirmish timed event\n");
  // The player's team is passed on, although the real world ignores it.
  if (w.SendOneToAttack(PlayerTeam()))
    DebugPrint("Found a guy not attacking, sending him to attack.\n");
  else
    DebugPrint("Skirmish found nobody who wasn't already attacking.\n");
  // The returned delay is the same every time.
  return kEventTicks;
}
