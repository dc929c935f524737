/*
 * Keeps the delivery queue of each raven and the last drop tick of each of four teams.
 * CheckDropPoint spaces out non-module requests, picks a raven with FindRaven and queues the
 * request through AddRequest. AddRequest places a ground marker for the local team and calls
 * PickNext, which sends an idle raven to its nearest queued slot. When the raven reaches that
 * slot, Acknowledge calls Deliver to spawn the item and then picks the next slot from the raven's
 * position. records() makes the list lazily and Shutdown destroys it.
 */
#include "client/sim/drop_requests.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/perf_stats.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/sim_state.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"

namespace {

// Added to a raven's cost when it already has a current slot, so an idle raven up to 20000 farther
// away still wins.
constexpr int32_t kBusyPenalty = 20000;

struct DropState {
  PooledList<RavenRecord>* list = nullptr;
  // Indexed by team index 0..3.
  uint32_t lastDrop[4] = {};
};

DropState& state() {
  static DropState s;
  return s;
}

PooledList<RavenRecord>& records() {
  DropState& s = state();
  // Made on first use when no mission load made it.
  if (!s.list) s.list = new PooledList<RavenRecord>(kDefaultListId);
  return *s.list;
}

bool isModule(int32_t type) {
  // Types 36..107 count as modules and skip the spacing check in CheckDropPoint.
  return type >= 36 && type < 108;
}

bool localTeam(int32_t team) {
  return PhysicalObject::TeamIndex(team) == PhysicalObject::TeamIndex(gPlayerTeam);
}

// A negative requester never matches, so requests made for no player produce no sounds or
// messages.
bool localPlayer(int32_t requester) {
  return requester >= 0 && requester == gPlayerId;
}

// Doubles keep the squared differences from overflowing; the root is truncated toward zero.
int64_t distanceXZ(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
  const double dx = static_cast<double>(ax) - bx;
  const double dz = static_cast<double>(az) - bz;
  return static_cast<int64_t>(std::sqrt(dx * dx + dz * dz));
}

uint32_t now() {
  return clientServices().GameTicks();
}

bool sameTeam(int32_t a, int32_t b) {
  return PhysicalObject::TeamIndex(a) == PhysicalObject::TeamIndex(b);
}

}  // namespace

int32_t IntDistanceXZ(const WorldPoint& a, const WorldPoint& b) {
  // The 64-bit differences are shifted down by 4 (divided by 16, rounding down) before squaring;
  // dx 160 and dz 0 give 10, whose root 10 is shifted back to 160.
  const int64_t dx = (int64_t{a.x} - b.x) >> 4;
  const int64_t dz = (int64_t{a.z} - b.z) >> 4;
  const uint64_t sq = static_cast<uint64_t>(dx * dx + dz * dz);
  // The two loops correct rounding in the floating root so that r*r <= sq < (r+1)*(r+1) holds
  // exactly.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(sq)));
  while (r * r > sq) --r;
  while ((r + 1) * (r + 1) <= sq) ++r;
  const uint64_t d = r << 4;
  // Clamped because the root shifted left by 4 can exceed the int32 range.
  return static_cast<int32_t>(std::min<uint64_t>(d, std::numeric_limits<int32_t>::max()));
}

namespace DropRequests {

void Init() {
  records();
  DropState& s = state();
  // Only the drop ticks are cleared; records already in the list stay.
  std::fill(std::begin(s.lastDrop), std::end(s.lastDrop), 0u);
}

void Shutdown() {
  DropState& s = state();
  if (!s.list) return;
  while (RavenRecord* r = s.list->head()) FreeDropRequest(r);
  delete s.list;
  s.list = nullptr;
}

PooledList<RavenRecord>* Records() {
  return state().list;
}

const DropRequestExports& Exports() {
  static const DropRequestExports kEntries = {&Init, &Shutdown};
  return kEntries;
}

int32_t TicksSinceLast(int32_t team) {
  const int32_t t = PhysicalObject::TeamIndex(team);
  // Teams outside 0..3 report 0 instead of reading past the array.
  if (t < 0 || t > 3) return 0;
  // The unsigned difference gives the elapsed ticks even after the clock wraps.
  return static_cast<int32_t>(now() - state().lastDrop[t]);
}

RavenRecord* CreateDropRequest(int32_t team, int32_t id, PhysicalObject* raven) {
  RavenRecord* r = records().NewNode();
  r->team = team;
  r->ravenId = id;
  r->pending = 0;
  r->raven = raven;
  r->current = -1;
  // Each slot's marker is freed before the slot is reset, so nothing left in the node's slots
  // survives.
  for (DropSlot& slot : r->slots) {
    slot.marker.Free(0);
    slot = DropSlot{};
  }
  DebugPrint("Created guppy request for team %d id: %d\n", team, id);
  return r;
}

void FreeDropRequest(RavenRecord* record) {
  if (!record || !state().list) return;
  // The markers of requests still queued would otherwise stay on the ground
  // for ever; the items they stand for went with the raven.
  for (DropSlot& slot : record->slots) slot.marker.Free(0);
  state().list->Remove(record);
}

RavenRecord* FindRaven(int32_t team, const WorldPoint& point) {
  RavenRecord* best = nullptr;
  int64_t bestCost = 0;
  int32_t total = 0;
  // total counts every record of the team, available or not, and is used only for the debug
  // message.
  for (RavenRecord* r = records().head(); r; r = PooledList<RavenRecord>::after(r)) {
    if (!sameTeam(r->team, team)) continue;
    ++total;
    if (!r->raven || !RavenAvailable(r->raven)) continue;
    int64_t cost = distanceXZ(point.x, point.z, r->raven->position.x, r->raven->position.z);
    if (r->current != -1) cost += kBusyPenalty;
    // Strict less-than keeps the first of several equal costs in list order.
    if (!best || cost < bestCost) {
      best = r;
      bestCost = cost;
    }
  }
  if (!best) DebugPrint("no raven reported as available of %d total\n", total);
  return best;
}

bool CheckDropPoint(int32_t type, int32_t team, int32_t requester, const WorldPoint& point) {
  const bool player = localPlayer(requester);
  if (!isModule(type)) {
    // The spacing radius is four tower spacings, clamped into int32 range so a large value cannot
    // wrap.
    const int64_t spacing = int64_t{4} * gValues.tower_spacing;
    const int32_t radius = static_cast<int32_t>(std::clamp<int64_t>(spacing, 0, INT32_MAX));
    // AnyNear looks only at queued slots of the same type and team, not at items already on the
    // ground.
    if (AnyNear(type, team, point, radius)) {
      if (player) {
        clientServices().SfxPlay2D(80, 127);
        GameMessage("Too close to existing drop request.");
      }
      return false;
    }
  }
  RavenRecord* raven = FindRaven(team, point);
  if (!raven) {
    if (player) GameMessage("No raven available.");
    return false;
  }
  return AddRequest(raven, type, requester, point);
}

bool AddRequest(RavenRecord* record, int32_t type, int32_t requester, const WorldPoint& point) {
  if (!record) return false;
  const bool player = localPlayer(requester);
  // A full queue is refused here; the slot scan below is a second guard.
  if (record->pending >= kDropSlots) {
    if (player) {
      clientServices().SfxPlay2D(80, 127);
      GameMessage("Too many requests pending.");
    }
    return false;
  }
  DropSlot* slot = nullptr;
  for (DropSlot& s : record->slots) {
    if (s.type == 0) {
      slot = &s;
      break;
    }
  }
  if (!slot) return false;
  slot->type = type;
  slot->team = record->team;
  slot->requester = requester;
  slot->x = point.x;
  slot->y = point.y;
  slot->z = point.z;
  // The marker's type is derived from the item type by TeamBaseType.
  if (localTeam(record->team)) slot->marker.Spawn(TeamBaseType(type), point.x, point.z);
  // In single player the team's inventory count for the type is changed by -1 when the request is
  // queued.
  if (!gGame.multiplayer) InventoryLink::Add(record->team, type, -1);
  if (player) {
    if (type >= E_TOWER && type <= E_SHIELDTOWER) {
      GameMessage("Tower drop request acknowledged.");
      clientServices().SfxPlay2D(79, 127);
    } else {
      GameMessage("Resupply request acknowledged.");
      clientServices().SfxPlay2D(77, 127);
    }
  }
  ++record->pending;
  // PickNext returns at once if the raven already has a current slot, so a new request starts a
  // flight only for an idle raven.
  PickNext(record, point);
  return true;
}

void PickNext(RavenRecord* record, const WorldPoint& from) {
  if (!record || record->pending <= 0 || record->current != -1) return;
  int32_t best = -1;
  int64_t bestDistance = 0;
  for (int32_t i = 0; i < kDropSlots; ++i) {
    const DropSlot& s = record->slots[i];
    if (s.type == 0) continue;
    const int64_t d = distanceXZ(from.x, from.z, s.x, s.z);
    // The nearest occupied slot wins; on equal distances the lowest index is kept.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  if (best < 0) return;
  record->current = best;
  const DropSlot& s = record->slots[best];
  if (record->raven) {
    // The slot index travels with the message so that the arrival can be matched against current
    // in Acknowledge.
    MessageSystem::Send(record->raven->handle, MSG_GUPPYDEST, s.x, s.y, s.z, best, s.type);
  }
}

void Acknowledge(RavenRecord* record, int32_t height, int32_t index, int32_t y) {
  if (!record) return;
  // The index may come from the network: only the current request counts.
  if (index < 0 || index >= kDropSlots || index != record->current) {
    DebugPrint("Got acknowledge for que id %d but our current was set to %d\n", index,
               record->current);
    return;
  }
  Deliver(record->slots[index], height, record->team, y);
  --record->pending;
  record->current = -1;
  // The next slot is the one nearest to where the raven is now.
  if (record->raven) PickNext(record, record->raven->position);
}

void Deliver(DropSlot& slot, int32_t height, int32_t team, int32_t y) {
  (void)height;
  slot.marker.Free(0);
  const int32_t t = PhysicalObject::TeamIndex(team);
  if (t >= 0 && t < 4) state().lastDrop[t] = now();
  // The acknowledgement plays only for types 37..106, a narrower range than isModule's 36..107.
  if (localPlayer(slot.requester) && slot.type >= 37 && slot.type <= 106) {
    GameMessage("Dropping requested modules.");
    clientServices().SfxPlay2D(74, 127);
  }
  PerfStats::CountTowerDrop(slot.requester);
  ::SpawnByType(slot.type, slot.x, y, slot.z, team, slot.requester, false);
  // The slot is reset last, so its type of 0 frees it for AddRequest.
  slot = DropSlot{};
}

int32_t CountNear(int32_t type, int32_t team, const WorldPoint& point, int32_t radius) {
  PooledList<RavenRecord>* list = state().list;
  if (!list) return 0;
  // The radius is squared in 64 bits, and points exactly on the boundary count.
  const int64_t r2 = int64_t{radius} * radius;
  int32_t n = 0;
  for (RavenRecord* r = list->head(); r; r = PooledList<RavenRecord>::after(r)) {
    if (!sameTeam(r->team, team)) continue;
    for (const DropSlot& s : r->slots) {
      if (s.type != type) continue;
      const int64_t dx = int64_t{s.x} - point.x;
      const int64_t dz = int64_t{s.z} - point.z;
      if (dx * dx + dz * dz <= r2) ++n;
    }
  }
  return n;
}

bool AnyNear(int32_t type, int32_t team, const WorldPoint& point, int32_t radius) {
  return CountNear(type, team, point, radius) > 0;
}

}  // namespace DropRequests
