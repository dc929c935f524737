/*
 * Keeps the towers' energy records in a pooled list, with per-team counts and per-team changed
 * flags, all in one function-local state. A tower unit adds, updates and removes its own record.
 * Add schedules a timed message to the record's own MSG_TENERGY receiver; when it arrives, the
 * record turns active and the unit is told through MSG_CHANGE_ACTIVE. Power and Influence sum the
 * strengths of the active towers through the cached range rule. Apply collects matching towers
 * around a point and sends each a MSG_CHANGE, which comes back here as Update. Init must run
 * before Add, and Shutdown cancels pending timers before freeing the pool.
 */
#include "client/sim/tower_list.h"

#include <algorithm>
#include <iterator>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/timed_messages.h"
#include "client/core/type_codes.h"
#include "client/sim/drop_requests.h"
#include "client/sim/node_pool.h"
#include "client/sim/rules.h"
#include "client/sim/physical_object.h"
#include "client/util/debug_log.h"

namespace {

// All tower-list state lives here: the pool owns the records, list is null outside Init..Shutdown,
// perTeam is indexed by the two team bits of the status word, and changed holds one flag per team
// index.
struct TowerListState {
  NodePool<TowerRecord> pool;
  PooledList<TowerRecord>* list = nullptr;
  int32_t total = 0;
  int32_t perTeam[4] = {};
  uint8_t changed[4] = {};
};

TowerListState& state() {
  static TowerListState s;
  return s;
}

// Sets the changed flag for the record's current state and team, so a change of team needs one
// call before it and one after.
void markChanged(const TowerRecord& r) {
  TowerListState& s = state();
  if (r.state == kTowerLeech) {
    // A leech drains every other team, so every team's field changes.
    for (uint8_t& c : s.changed) c = 1;
  } else {
    s.changed[r.team & 3] = 1;
  }
}

// The squared horizontal distance is worked in 64 bits, because two coordinate differences near
// 2^31 would overflow a 32-bit product.
int64_t squareXZ(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
  const int64_t dx = int64_t{ax} - bx;
  const int64_t dz = int64_t{az} - bz;
  return dx * dx + dz * dz;
}

// The cached squares of the range and power radii, rebuilt whenever either
// game value changes (the server or the console may set them mid-mission).
struct RangeCache {
  int32_t range = 0;
  int32_t power = 0;
  float r2 = 0.0f;
  float p2 = 0.0f;
  bool valid = false;
};

// The cache rebuilds only when range or power differ from the cached pair. Both radii are the game
// value times 112, so tower_range 10 gives r 1120 and r2 1254400.
const RangeCache& rangeCache(const GameValues& v) {
  static RangeCache c;
  if (!c.valid || c.range != v.tower_range || c.power != v.tower_power) {
    c.range = v.tower_range;
    c.power = v.tower_power;
    const float r = static_cast<float>(v.tower_range) * 112.0f;
    const float p = static_cast<float>(v.tower_power) * 112.0f;
    c.r2 = r * r;
    c.p2 = p * p;
    c.valid = true;
  }
  return c;
}

// A tower's strength at squared distance d2 within range, for a pod of the
// team (and its flags).
inline int32_t strengthAt(const RangeCache& c, float d2, int32_t towerState, int32_t towerTeam,
                          int32_t team, uint32_t flags) {
  // Strength falls with the inverse square, p2 / d2, with d2 floored at 0.001 so a pod standing on
  // the tower does not divide by zero. For example, tower_power 5 gives p2 313600; at distance 280
  // (d2 78400), s is 4.
  float s = c.p2 / std::max(d2, 0.001f);
  // The negated test also catches NaN, since every comparison with NaN fails; both cases are
  // capped at a million.
  if (!(s <= 1000000.0f)) s = 1000000.0f;
  const int32_t strength = static_cast<int32_t>(s);
  // On the tower's own team a mega tower doubles, a shield tower gives two thirds and a leech
  // gives nothing; with strength 4 these are 8, 2 and 0.
  if (towerTeam == team) {
    switch (towerState) {
      case kTowerMega: return 2 * strength;
      case kTowerLeech: return 0;
      case kTowerShield: return 2 * strength / 3;
      default: return strength;
    }
  }
  // Against other teams a leech drains half, rounded toward zero (strength 5 gives -2). A pod with
  // the tap flag takes a quarter, and any other enemy tower gives nothing.
  if (towerState == kTowerLeech) return strength / -2;
  if (flags & kFlagTowerTap) return strength / 4;
  return 0;
}

// Returns the module radius for each Apply mode; mode 4 and any unlisted mode give -1, which makes
// Apply change nothing.
int32_t radiusForMode(int32_t mode) {
  int32_t r = 0;
  switch (mode) {
    case 0: r = gValues.leechize_radius; break;
    case 1: r = gValues.megaize_radius; break;
    case 2: r = gValues.harden_radius; break;
    case 3: r = gValues.repair_radius; break;
    case 5: r = gValues.shieldize_radius; break;
    default: return -1;
  }
  return r;
}

}  // namespace

namespace Rules {

int32_t TowerRange(int32_t px, int32_t pz, int32_t towerState, int32_t towerTeam, int32_t tx,
                   int32_t tz, int32_t team, uint32_t flags, const GameValues& values) {
  const RangeCache& c = rangeCache(values);
  const float dx = static_cast<float>(px) - static_cast<float>(tx);
  const float dz = static_cast<float>(pz) - static_cast<float>(tz);
  const float d2 = dx * dx + dz * dz;
  // A point exactly on the range circle counts as outside, and a NaN distance fails here too.
  if (!(d2 < c.r2)) return 0;
  return strengthAt(c, d2, towerState, towerTeam, team, flags);
}

}  // namespace Rules

namespace TowerList {

// Calls Shutdown first, so a second Init frees the old pool and list.
void Init() {
  Shutdown();
  TowerListState& s = state();
  s.pool.Create(kTowerRecordCapacity);
  s.list = new PooledList<TowerRecord>(kTowerRecordListId, s.pool.FreeList());
  // One handler serves the whole MSG_TENERGY class; each record registers itself under that class
  // in Add.
  MessageSystem::setHandler(MSG_TENERGY, &TowerEnergy::OnMessage);
}

// Every remaining record's timer is cancelled and its handle released before the list is deleted,
// so no activation message targets a freed record.
void Shutdown() {
  TowerListState& s = state();
  if (s.list) {
    while (TowerRecord* r = s.list->head()) {
      if (r->timer) TimedMessages::Cancel(r->timer);
      MessageSystem::Release(r->handle);
      s.list->Remove(r);
    }
    delete s.list;
    s.list = nullptr;
  }
  s.pool.Destroy();
  s.total = 0;
  std::fill(std::begin(s.perTeam), std::end(s.perTeam), 0);
  std::fill(std::begin(s.changed), std::end(s.changed), 0);
}

PooledList<TowerRecord>* Records() {
  return state().list;
}

// A linear search where the first record with the id wins; returns null before Init and when
// nothing matches.
TowerRecord* Find(int32_t towerId) {
  PooledList<TowerRecord>* list = state().list;
  if (!list) return nullptr;
  for (TowerRecord* r = list->head(); r; r = PooledList<TowerRecord>::after(r)) {
    if (r->towerId == towerId) return r;
  }
  return nullptr;
}

void Add(int32_t id, int32_t x, int32_t z, uint32_t status) {
  TowerListState& s = state();
  // NewNode gives null once the pool's capacity is used up; the list is null before Init.
  TowerRecord* r = s.list ? s.list->NewNode() : nullptr;
  if (!r) {
    DebugPrint("FAILED TO ALLOCATE TOWER!!\n");
    return;
  }
  // The record stays inactive until its MSG_TEVENT arrives; until then Power, Influence and Apply
  // skip it.
  r->active = 0;
  r->handle = MessageSystem::Register(MSG_TENERGY, r);
  r->towerId = id;
  r->x = x;
  r->z = z;
  r->state = TowerStateOf(status);
  r->team = TowerTeamOf(status);
  r->shield = gValues.tower_shield;
  // The delay is tower_time times 120 ticks, worked in 64 bits and clamped to 0..INT32_MAX:
  // tower_time 5 waits 600 ticks, and a negative value waits none.
  const int64_t delay = int64_t{gValues.tower_time} * 120;
  r->timer = TimedMessages::Schedule(static_cast<int32_t>(std::clamp<int64_t>(delay, 0, INT32_MAX)),
                                     r->handle, 0, 0);
  ++s.total;
  ++s.perTeam[r->team];
}

void Remove(int32_t id) {
  TowerListState& s = state();
  TowerRecord* r = Find(id);
  if (!r) {
    DebugPrint("FAILED TO LOCATE A TOWER THAT NEEDED TO BE REMOVED! : %d\n", id);
    return;
  }
  // The timer is cancelled and the handle released before the node goes back to the pool, so a
  // late activation cannot land on a reused record.
  if (r->timer) TimedMessages::Cancel(r->timer);
  MessageSystem::Release(r->handle);
  // Marked while the record still holds its state and team.
  markChanged(*r);
  --s.total;
  --s.perTeam[r->team];
  s.list->Remove(r);
}

void Update(int32_t id, int32_t x, int32_t z, uint32_t status) {
  TowerListState& s = state();
  TowerRecord* r = Find(id);
  if (!r) {
    DebugPrint("FAILED TO LOCATE A TOWER THAT NEEDED TO BE UPDATED!\n");
    return;
  }
  // The old team's field changes as much as the new one's.
  markChanged(*r);
  // The count moves from the old team to the new one; when the team stays the same, the two steps
  // cancel out.
  --s.perTeam[r->team];
  r->state = TowerStateOf(status);
  r->team = TowerTeamOf(status);
  ++s.perTeam[r->team];
  r->x = x;
  r->z = z;
  // Marked again for the new state and team, so a tower turning leech flags every team.
  markChanged(*r);
}

// Takes a team, not an index: TeamIndex maps it, and an index outside 0..3 counts as zero.
int32_t CountForTeam(int32_t team) {
  const int32_t t = PhysicalObject::TeamIndex(team);
  return t >= 0 && t < 4 ? state().perTeam[t] : 0;
}

int32_t Count() {
  return state().total;
}

bool AnyWithin(int32_t x, int32_t z, float r2) {
  PooledList<TowerRecord>* list = state().list;
  if (!list) return false;
  for (TowerRecord* r = list->head(); r; r = PooledList<TowerRecord>::after(r)) {
    const float dx = static_cast<float>(x) - static_cast<float>(r->x);
    const float dz = static_cast<float>(z) - static_cast<float>(r->z);
    if (dx * dx + dz * dz < r2) return true;
  }
  return false;
}

int32_t CountNear(int32_t team, const WorldPoint& point, int32_t radius) {
  const int32_t t = PhysicalObject::TeamIndex(team);
  // Pending tower drops are counted before the list is checked, so they still count while the list
  // is null.
  int32_t n = DropRequests::CountNear(E_TOWER, team, point, radius);
  PooledList<TowerRecord>* list = state().list;
  if (!list) return n;
  const int64_t r2 = int64_t{radius} * radius;
  for (TowerRecord* r = list->head(); r; r = PooledList<TowerRecord>::after(r)) {
    // Inclusive of the radius, and inactive towers count too.
    if (r->team == t && squareXZ(point.x, point.z, r->x, r->z) <= r2) ++n;
  }
  return n;
}

bool AnyNear(int32_t team, const WorldPoint& point, int32_t radius) {
  if (DropRequests::AnyNear(E_TOWER, team, point, radius)) return true;
  const int32_t t = PhysicalObject::TeamIndex(team);
  PooledList<TowerRecord>* list = state().list;
  if (!list) return false;
  const int64_t r2 = int64_t{radius} * radius;
  for (TowerRecord* r = list->head(); r; r = PooledList<TowerRecord>::after(r)) {
    if (r->team == t && squareXZ(point.x, point.z, r->x, r->z) <= r2) return true;
  }
  return false;
}

int32_t Apply(int32_t mode, int32_t x, int32_t z, int32_t team) {
  const int32_t base = radiusForMode(mode);
  PooledList<TowerRecord>* list = state().list;
  if (base < 0 || !list) return 0;
  // The search radius is 28 times the mode's game value, in 64 bits: a value of 40 gives 1120 and
  // r2 1254400.
  const int64_t radius = int64_t{28} * base;
  const int64_t r2 = radius * radius;
  const int32_t t = PhysicalObject::TeamIndex(team);
  // Collect first: the change re-files the records it touches.
  int32_t ids[kTowerRecordCapacity];
  int32_t n = 0;
  for (TowerRecord* r = list->head(); r && n < kTowerRecordCapacity;
       r = PooledList<TowerRecord>::after(r)) {
    // Only active towers of the pod's team index qualify. Leechize skips towers already leeching
    // and megaize takes only normal ones, while harden, repair and shield take any state.
    if (!r->active || r->team != t) continue;
    if (mode == 0 && r->state == kTowerLeech) continue;
    if (mode == 1 && r->state != kTowerNormal) continue;
    if (squareXZ(x, z, r->x, r->z) > r2) continue;
    ids[n++] = r->towerId;
  }
  // Each collected id gets MSG_CHANGE with the mode, which the tower unit's ChangeState handles.
  // The return value is the number of messages sent, at most the capacity.
  for (int32_t i = 0; i < n; ++i) IdRegistry::SendToId(ids[i], MSG_CHANGE, mode);
  return n;
}

void RegenAll() {
  PooledList<TowerRecord>* list = state().list;
  if (!list) return;
  for (TowerRecord* r = list->head(); r; r = PooledList<TowerRecord>::after(r)) {
    // Every record is passed through Rules::Recharge with its state, whether or not it is active
    // yet.
    r->shield = Rules::Recharge(r->state, r->shield, gValues);
  }
}

void Influence(int32_t x, int32_t z, int32_t out[4]) {
  int64_t field[4] = {0, 0, 0, 0};
  // Each addition caps the team's running sum at 1000.
  auto add = [&](int32_t team, int32_t strength) {
    field[team] = std::min<int64_t>(field[team] + strength, 1000);
  };
  if (PooledList<TowerRecord>* list = state().list) {
    for (TowerRecord* r = list->head(); r; r = PooledList<TowerRecord>::after(r)) {
      if (!r->active) continue;
      // The tower's own team is passed as the pod's team, so each tower adds its own-team strength
      // to its own team's field (a mega doubles, a leech adds 0), with no flags.
      add(r->team, Rules::TowerRange(x, z, r->state, r->team, r->x, r->z, r->team, 0));
    }
  }
  // In a networked game, each team's base counts as a mega tower of that team index at the base
  // coordinates.
  if (clientServices().Multiplayer()) {
    const struct {
      int32_t team, bx, bz;
    } bases[4] = {{1, gValues.RED_BASE_X, gValues.RED_BASE_Z},
                  {3, gValues.BLUE_BASE_X, gValues.BLUE_BASE_Z},
                  {0, gValues.BLACK_BASE_X, gValues.BLACK_BASE_Z},
                  {2, gValues.GREEN_BASE_X, gValues.GREEN_BASE_Z}};
    for (const auto& b : bases) {
      add(b.team, Rules::TowerRange(x, z, kTowerMega, b.team, b.bx, b.bz, b.team, 0));
    }
  }
  // Capped at 1000 and divided by 10, so a full field reads 100.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<int32_t>(std::min<int64_t>(field[i], 1000) / 10);
}

int32_t Power(int32_t x, int32_t z, int32_t team, uint32_t flags, bool withBonus) {
  const int32_t t = PhysicalObject::TeamIndex(team);
  // Every pod asks this each tick: the range rule is applied inline with the
  // cache looked at once.
  const RangeCache& c = rangeCache(gValues);
  const float px = static_cast<float>(x);
  const float pz = static_cast<float>(z);
  int64_t sum = 0;
  if (PooledList<TowerRecord>* list = state().list) {
    for (TowerRecord* r = list->head(); r; r = PooledList<TowerRecord>::after(r)) {
      if (!r->active) continue;
      const float dx = px - static_cast<float>(r->x);
      const float dz = pz - static_cast<float>(r->z);
      const float d2 = dx * dx + dz * dz;
      // Uses the same rejection as TowerRange: a point on or beyond the range circle, or a NaN
      // distance, adds nothing.
      if (!(d2 < c.r2)) continue;
      sum += strengthAt(c, d2, r->state, r->team, t, flags);
    }
  }
  // base_power is added only when asked for, and only outside a networked game.
  if (withBonus && !clientServices().Multiplayer()) sum += gValues.base_power;
  // The 64-bit sum of many strengths can pass the int32 range, so it is clamped.
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool Changed(int32_t teamIndex) {
  return teamIndex >= 0 && teamIndex < 4 && state().changed[teamIndex] != 0;
}

void ClearChanged(int32_t teamIndex) {
  if (teamIndex >= 0 && teamIndex < 4) state().changed[teamIndex] = 0;
}

}  // namespace TowerList

namespace TowerEnergy {

// This is the record's activation message. Any kind other than MSG_TEVENT, or a null record,
// returns 0 and changes nothing.
MsgWord OnMessage(void* object, int32_t kind, const MsgArgs&) {
  auto* r = static_cast<TowerRecord*>(object);
  if (!r || kind != MSG_TEVENT) return 0;
  // Zeroed first, so Remove and Shutdown no longer try to cancel a timer that has already fired.
  r->timer = 0;
  r->active = 1;
  // On this message the tower unit sets its own active flag, plays its sound and starts its glow.
  IdRegistry::SendToId(r->towerId, MSG_CHANGE_ACTIVE);
  // Marked once active, since the record now counts in Power and Influence.
  markChanged(*r);
  return 0;
}

}  // namespace TowerEnergy
