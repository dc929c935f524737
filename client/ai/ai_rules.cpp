/*
 * Backs the AI's rules queries and shot handling with the game. Weapon values and shot costs come
 * from the rules through weaponCost, and energy from a pod's power record. Fire control's shots go
 * through a replaceable ShotSink that defaults to the world. LiveObject and
 * HitReportStrikesOwnSide resolve ids to live objects, so that a hit report can be checked against
 * the shooter's side.
 */
#include "client/ai/ai_rules.h"

#include <cmath>

#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/perf_stats.h"
#include "client/sim/pods/robot.h"
#include "client/sim/power_record.h"
#include "client/sim/projectile.h"
#include "client/sim/rules.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"

namespace {
ShotSink gWorldSink;
// gSink always points at a sink, because setShotSink falls back to gWorldSink on null.
ShotSink* gSink = &gWorldSink;
}  // namespace

namespace AiClock {
int32_t Now() {
  return static_cast<int32_t>(GetGameTicks(nullptr));
}
int32_t Since(int32_t tick) {
  // Unsigned subtraction keeps the difference right across a wrap of the counter: tick 0x7FFFFFFF
  // and now 0x80000004 give 5.
  return static_cast<int32_t>(static_cast<uint32_t>(Now()) - static_cast<uint32_t>(tick));
}
}  // namespace AiClock

namespace AiRules {
namespace {
// The cost of one shot of the entity's weapon, with its refire interval and
// muzzle speed: a pod's class and fitted modules change them.
int32_t weaponCost(int32_t kind, const PhysicalObject* entity, int32_t* interval, int32_t* speed) {
  // A null entity asks with type 0, class 0 and no flags; only the pod type is cast to Robot to
  // read its class.
  const int32_t type = entity ? entity->type : 0;
  const auto* pod = type == E_VORANPOD ? dynamic_cast<const Robot*>(entity) : nullptr;
  const int32_t podClass = pod ? pod->podType : 0;
  const uint32_t flags = entity ? entity->status : 0;
  return Rules::PodWeaponValues(kind, flags, interval, speed, gValues, type, podClass);
}
}  // namespace

PodWeapon PodWeaponValues(void* weaponStats, int32_t projectileType, const PhysicalObject* entity) {
  // The rules give every weapon its refire interval and muzzle speed, a
  // unit's as much as a pod's; only a pod has a record that holds values.
  PodWeapon values;
  int32_t interval = 0, speed = 0;
  // The cost is discarded here; only the interval and speed are kept.
  weaponCost(projectileType, entity, &interval, &speed);
  values.hasValues = weaponStats != nullptr;
  values.refire = interval;
  values.muzzleSpeed = speed;
  return values;
}
bool SpendShotCost(void* weaponStats, int32_t projectileType, const PhysicalObject* entity) {
  // A null record pays nothing and succeeds without asking the rules.
  if (!weaponStats) return true;
  int32_t interval = 0, speed = 0;
  const int32_t cost = weaponCost(projectileType, entity, &interval, &speed);
  return Rules::SpendShotCost(&static_cast<PowerRecord*>(weaponStats)->pool, cost) != 0;
}
// A pod's statistics record is its power record; its energy is the pool.
// Units carry none, and their weapons cost nothing.
int32_t Energy(const void* weaponStats) {
  // A large fixed energy, 1 << 30, so that a unit never runs short.
  if (!weaponStats) return int32_t{1} << 30;
  return static_cast<const PowerRecord*>(weaponStats)->pool;
}
}  // namespace AiRules

Projectile* ShotSink::Fire(int32_t kind, int32_t owner, const WorldPoint& from, int32_t heading,
                           int32_t pitch, int32_t speed, uint32_t extra, int32_t team) {
  // Every shot is made as E_BULLET, with `kind` passed on as its projectile kind.
  return World::FireProjectile(E_BULLET, -1, from.x, from.y, from.z, heading, pitch, speed, owner,
                               kind, extra, team);
}

void ShotSink::ReportTo(Projectile* shot, int32_t handle) {
  if (shot) shot->ReportTo(handle);
}

void ShotSink::Expire(int32_t id, int32_t handle) {
  auto* shot = static_cast<Projectile*>(MessageSystem::objectOf(handle));
  // The id check guards against a handle that now names another object.
  if (shot && shot->id == id) shot->Cancel();
}

const Projectile* ShotSink::Find(MsgWord word) {
  PooledList<Projectile>* shots = World::Projectiles();
  if (!shots || word == 0) return nullptr;
  for (Projectile* p = shots->head(); p; p = PooledList<Projectile>::after(p)) {
    // Pointers are only compared and the word is never dereferenced, so a stale word finds
    // nothing.
    if (reinterpret_cast<MsgWord>(p) == word) return p;
  }
  return nullptr;
}

void ShotSink::CountShot(PhysicalObject* entity) {
  if (entity) PerfStats::CountShot(entity->id, entity->team);
}

ShotSink& shotSink() {
  return *gSink;
}
void setShotSink(ShotSink* sink) {
  gSink = sink ? sink : &gWorldSink;
}

PhysicalObject* LiveObject(int32_t id) {
  // -1 is never looked up. The object's id is compared as well, so a handle that now names another
  // object gives null.
  const IdEntry* entry = id == -1 ? nullptr : IdRegistry::Find(id);
  if (!entry) return nullptr;
  auto* object = static_cast<PhysicalObject*>(MessageSystem::objectOf(entry->handle));
  return object && object->id == id ? object : nullptr;
}

bool HitReportStrikesOwnSide(const PhysicalObject* shooter, const MsgArgs& hitReport) {
  // Index 1 holds the struck object's id. A shooter hitting itself does not count, nor does a
  // report the shot says names a building.
  const int32_t struckId = static_cast<int32_t>(hitReport[1]);
  if (!shooter || struckId == shooter->id) return false;
  const Projectile* shot = shotSink().Find(hitReport[kHitReportShot]);
  if (shot && shot->ReportsBuilding(hitReport)) return false;
  const PhysicalObject* struck = LiveObject(struckId);
  return struck && PhysicalObject::SameSide(shooter->team, struck->team);
}
