// Deliveries by raven. A pod asks for a tower or module at a point; the
// request is checked, given to the best raven of the team and queued on it.
// Each raven keeps one record of up to 100 queued points and flies to the
// nearest; on its arrival the item is created on the ground.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"
#include "client/sim/effect_pair.h"
#include "client/util/pooled_list.h"

class PhysicalObject;
struct DropRequestExports;

inline constexpr int32_t kDropSlots = 100;

struct DropSlot {
  // 0 when free.
  int32_t type = 0;
  int32_t team = 0;
  int32_t requester = -1;
  // Only for requests of the local player's team.
  EffectPair marker;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};

struct RavenRecord : ListNode {
  int32_t team = 0;
  int32_t ravenId = -1;
  int32_t pending = 0;
  // The raven owns the record (made by its set-up, freed by its release),
  // so the pointer lives exactly as long as the record.
  PhysicalObject* raven = nullptr;
  int32_t current = -1;
  DropSlot slots[kDropSlots];
};

namespace DropRequests {

void Init();
void Shutdown();

// True when the request was queued.
bool CheckDropPoint(int32_t type, int32_t team, int32_t requester, const WorldPoint& point);
RavenRecord* FindRaven(int32_t team, const WorldPoint& point);
bool AddRequest(RavenRecord* record, int32_t type, int32_t requester, const WorldPoint& point);
void PickNext(RavenRecord* record, const WorldPoint& from);
// The raven arrived at the request with the index.
void Acknowledge(RavenRecord* record, int32_t height, int32_t index, int32_t y);
void Deliver(DropSlot& slot, int32_t height, int32_t team, int32_t y);

RavenRecord* CreateDropRequest(int32_t team, int32_t id, PhysicalObject* raven);
// Frees the record and the markers of its queued requests.
void FreeDropRequest(RavenRecord* record);

bool AnyNear(int32_t type, int32_t team, const WorldPoint& point, int32_t radius);
int32_t CountNear(int32_t type, int32_t team, const WorldPoint& point, int32_t radius);
int32_t TicksSinceLast(int32_t team);

PooledList<RavenRecord>* Records();

// Its part of the simulation's table of exports (client/sim/sim_exports.cpp).
const DropRequestExports& Exports();

}  // namespace DropRequests

// ((ax - bx) >> 4)^2 + ((az - bz) >> 4)^2, its integer square root, << 4.
int32_t IntDistanceXZ(const WorldPoint& a, const WorldPoint& b);

// Whether the raven may take a request: its AI is neither standing nor
// busy with a goal of its own (the aircraft answers).
bool RavenAvailable(const PhysicalObject* raven);
