#include "client/sim/threat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/profiler.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/ground/collision_mesh.h"
#include "client/sim/ground/ray_queue.h"
#include "client/sim/in_range_receiver.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_status.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/tower_list.h"
#include "client/util/cycle_timer.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

constexpr uint8_t kRange = 1;
constexpr uint8_t kSeen = 2;
constexpr uint8_t kRefresh = 4;
constexpr int32_t kRayKind = 0;
// Squared distances on coordinates taken >> 4: 1562 and 625 units.
constexpr int64_t kFarSquare = 2439844;
constexpr int64_t kNearSquare = 390625;
constexpr int32_t kFacingLimit = 1210;

struct Globals {
  PooledList<Threat>* list = nullptr;
  uint32_t counter = 0;
  int64_t mineAlertSquare = 0;
  uint32_t mineArmTicks = 0;
  uint32_t generation = 0;
} g;

MsgWord receive(void* object, int32_t kind, const MsgArgs& args) {
  return object ? static_cast<Threat*>(object)->OnMessage(kind, args) : 0;
}

int32_t word(MsgWord w) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(w)));
}

// PhysicalObject::TeamIndex, inline for the scan's per-object test.
int32_t teamIndex(int32_t team) {
  return (team >= 7 && team <= 10) ? team - 7 : team;
}

bool multiplayer() {
  return clientServices().Multiplayer();
}

}  // namespace

int64_t Threat::SquareDistance(const PhysicalObject* a, const PhysicalObject* b) {
  const int64_t dx = (int64_t{a->position.x} - b->position.x) >> 4;
  const int64_t dz = (int64_t{a->position.z} - b->position.z) >> 4;
  return dx * dx + dz * dz;
}

namespace {

bool isShieldTower(const PhysicalObject* object) {
  // A tower keeps its state word (state in bits 31..30) as its status; a
  // shield tower (state 3) is nothing to aim at.
  return object->type == E_TOWER && static_cast<int32_t>(object->status >> 30) == kTowerShield;
}

}  // namespace

Threat::Threat() {
  for (SightingCheck& s : storage_) pool_.push(&s);
}

Threat::~Threat() {
  if (gInRangeReceiver.object == this) gInRangeReceiver = InRangeReceiver{};
  sightings_.Clear();
  if (handle_) MessageSystem::Release(handle_);
  if (timing_) Profiler::GlobalFree(timing_);
}

void Threat::InitList() {
  if (!g.list) g.list = new PooledList<Threat>(kListId);
  g.counter = 0;
  const int64_t r = (int64_t{gValues.mine_detection} * 28) >> 4;
  g.mineAlertSquare = r * r;
  g.mineArmTicks =
      static_cast<uint32_t>(clampToInt32(std::max<int64_t>(0, int64_t{gValues.mine_time} * 30)));
  MessageSystem::setHandler(MSG_THREAT, &receive);
}

void Threat::FreeList() {
  delete g.list;
  g.list = nullptr;
  ++g.generation;
}

uint32_t Threat::ListGeneration() {
  return g.generation;
}

int32_t Threat::Count() {
  return g.list ? g.list->count() : 0;
}

uint32_t Threat::ScanCounter() {
  return g.counter;
}

Threat* Threat::Create(Awareness* awareness, PhysicalObject* owner, int32_t alertRadius,
                       int32_t scanInterval, uint32_t searchFlags, TimedMemory* ignore,
                       bool active) {
  if (!g.list) InitList();
  Threat* t = g.list->NewNode();
  if (!t) return nullptr;
  t->handle_ = MessageSystem::Register(MSG_THREAT, t);
  t->awareness_ = awareness;
  t->owner_ = owner;
  t->alertRadius_ = alertRadius;
  t->SetValue(scanInterval);
  // A random phase spreads the scans of many records over the frames.
  t->lastScan_ = static_cast<uint32_t>(randomNext() % t->interval_) + g.counter;
  t->searchFlags_ = searchFlags;
  t->active_ = active ? 1 : 0;
  t->ignore_ = ignore;
  std::snprintf(t->timingName_, sizeof t->timingName_, "THREAT(%d,%d)", 0, t->handle_);
  t->timing_ = Profiler::GlobalNew(t->timingName_, __FILE__, __LINE__);
  return t;
}

void Threat::Destroy(Threat* threat) {
  if (threat && g.list) g.list->Remove(threat);
}

void Threat::SetValue(int32_t scanInterval) {
  interval_ = scanInterval < 1 ? 1 : scanInterval;
}

void Threat::UpdateAll() {
  if (!g.list) return;
  const uint32_t counter = ++g.counter;
  // The scans of a frame run back to back: one clock reading ends one
  // scan's timing and starts the next one's.
  uint64_t now = 0;
  bool timed = false;
  for (Threat* t = g.list->head(); t;) {
    Threat* next = PooledList<Threat>::after(t);
    // The phase may lie ahead of the counter: the difference is signed.
    if (t->active_ && static_cast<int32_t>(counter - t->lastScan_) >= t->interval_) {
      if (!timed) {
        now = readCycleCounter();
        timed = true;
      }
      t->Scan(counter, &now);
    }
    t = next;
  }
}

void Threat::InRangeDirect(void* threat, PhysicalObject* object, int64_t distanceSquared) {
  static_cast<Threat*>(threat)->InRange(object, distanceSquared);
}

void Threat::Scan(uint32_t counter, uint64_t* now) {
  lastScan_ = counter;
  if (timing_) timing_->StartAt(*now);
  AwarenessLink::Expire(awareness_);
  CacheScan();
  if (owner_ && multiplayer_ && owner_ == gPlayerPod) NoticePlayerTeam();
  if (owner_ && owner_->team != kObserverTeam) {
    scanning_ = true;
    // The objects the alert reaches call InRange directly, as the message
    // to the record's handle would (a record without a handle hears
    // nothing; nested alerts put the outer receiver back).
    const InRangeReceiver outer = gInRangeReceiver;
    gInRangeReceiver = handle_ > 0 ? InRangeReceiver{handle_, this, &Threat::InRangeDirect}
                                   : InRangeReceiver{};
    AwarenessLink::AreaAlert(handle_, owner_->position, alertRadius_, searchFlags_, owner_->id);
    gInRangeReceiver = outer;
    scanning_ = false;
  }
  CastRays();
  *now = readCycleCounter();
  if (timing_) timing_->StopAt(*now);
}

PhysicalObject* Threat::ObjectOf(const SightingCheck& s) const {
  auto* object = static_cast<PhysicalObject*>(MessageSystem::objectOf(s.handle));
  return object && object->id == s.objectId ? object : nullptr;
}

void Threat::CastRays() {
  for (SightingCheck* s = sightings_.head(); s;) {
    SightingCheck* next = PooledList<SightingCheck>::after(s);
    if (!s->rayCast) {
      PhysicalObject* object = ObjectOf(*s);
      if (!object || !owner_) {
        sightings_.Remove(s);
        s = next;
        continue;
      }
      const WorldPoint from{owner_->position.x, owner_->position.y - owner_->heightOffset,
                            owner_->position.z};
      const WorldPoint to{object->position.x, object->position.y - object->heightOffset,
                          object->position.z};
      // The user words carry the object's handle and id, never a pointer.
      if (RayQueue::Request(owner_->id, handle_, from, to, s->handle,
                            static_cast<MsgWord>(s->distanceSquared), s->objectId, kRayKind,
                            nullptr)) {
        s->rayCast = 1;
        AwarenessLink::Notice(awareness_, kRefresh, object, s->distanceSquared, s->priority);
      } else {
        AwarenessLink::Notice(awareness_, kRange, object, s->distanceSquared, s->priority);
        sightings_.Remove(s);
      }
    }
    s = next;
  }
}

SightingCheck* Threat::FindSighting(int32_t objectId) const {
  // The sightings live in the record's own eight slots; a slot in the list
  // carries the list's live tag. One sighting per object, so the slot order
  // finds the same one as the list order.
  constexpr uint32_t kListed = kNodeAliveTag | static_cast<uint32_t>(kSightingListId);
  for (const SightingCheck& s : storage_) {
    if (s.objectId == objectId && s.tag == kListed) return const_cast<SightingCheck*>(&s);
  }
  return nullptr;
}

void Threat::InRange(PhysicalObject* object, int64_t dsq) {
  if (!object || !owner_) return;
  // A scan knows its game kind and the owner's team from its start; an
  // alert from elsewhere asks afresh.
  if (!scanning_) CacheScan();
  const bool friendly = teamIndex(object->team) == ownerTeam_;
  if (object->type == E_MINE1 || object->type == E_MINE2) {
    // A pod lays its mines hidden (their word carries the stealth bit):
    // hidden from being sighted, but an enemy that comes near still sets
    // them off.
    const int64_t dy = std::llabs(int64_t{object->position.y} - owner_->position.y);
    if (!multiplayer_ && dsq < g.mineAlertSquare && !friendly &&
        dy < int64_t{gValues.mine_vertical} * 28 &&
        static_cast<uint32_t>(object->age) > g.mineArmTicks) {
      IdRegistry::SendToId(object->id, MSG_DESTROY, object->id);
    }
  }
  if (object->status & 0x20) return;
  if (multiplayer_ && owner_ == gPlayerPod && object->type == E_VORANPOD && friendly) return;
  if (object->type == E_MARKER || object->type == E_ELEVATOR || isShieldTower(object)) return;
  if (friendly) {
    AwarenessLink::Notice(awareness_, kSeen, object, dsq, PriorityOf(object));
    return;
  }
  const uint32_t state = object->status;
  if (state & ~0x5Fu) {
    if (state & (1u << 21)) return;
    if (owner_->type == E_VORANPOD) {
      // Not faced: ignored beyond 1562, and nearer unless it fired lately.
      // The cheap tests go first; the facing test needs a square root.
      if ((dsq > kFarSquare || !FiredRecently(object)) && !owner_->IsFacing(object, kFacingLimit))
        return;
      if ((state & 0x80000000u) && dsq > kNearSquare) return;
    } else if (dsq > ((state & 0x80) ? kNearSquare : kFarSquare)) {
      return;
    }
  }
  AddSighting(object, dsq, PriorityOf(object));
}

void Threat::CacheScan() {
  multiplayer_ = multiplayer();
  ownerTeam_ = owner_ ? PhysicalObject::TeamIndex(owner_->team) : -1;
}

int32_t Threat::PriorityOf(const PhysicalObject* object) const {
  // Read per object: a notice may clear an expired focus.
  if (object->id == AwarenessLink::Focus(awareness_)) return 0;
  if (object->id == AwarenessLink::CurrentTarget(awareness_)) return 1;
  return owner_->TargetPriority(object);
}

void Threat::AddSighting(const PhysicalObject* object, int64_t dsq, int32_t priority) {
  if (SightingCheck* s = FindSighting(object->id)) {
    // One sighting per object: a pending one takes the new measure.
    if (!s->rayCast) {
      s->distanceSquared = dsq;
      s->priority = priority;
    }
    return;
  }
  SightingCheck* slot = nullptr;
  if (sightings_.count() >= kSightings) {
    SightingCheck* worse = nullptr;
    SightingCheck* farther = nullptr;
    for (SightingCheck* s = sightings_.head(); s; s = PooledList<SightingCheck>::after(s)) {
      if (s->priority > priority && (!worse || s->priority > worse->priority)) worse = s;
      if (s->priority == priority && s->distanceSquared > dsq &&
          (!farther || s->distanceSquared > farther->distanceSquared)) {
        farther = s;
      }
    }
    slot = worse ? worse : farther;
    if (!slot) {
      AwarenessLink::Notice(awareness_, kRange, object, dsq, priority);
      return;
    }
    if (const PhysicalObject* old = ObjectOf(*slot)) {
      AwarenessLink::Notice(awareness_, kRange, old, slot->distanceSquared, slot->priority);
    }
  } else {
    slot = sightings_.NewNode();
    if (!slot) return;
  }
  slot->handle = object->handle;
  slot->objectId = object->id;
  slot->distanceSquared = dsq;
  slot->priority = priority;
  slot->rayCast = 0;
}

void Threat::Resolve(int32_t objectId, int32_t state) {
  SightingCheck* s = FindSighting(objectId);
  if (!s) return;  // replaced or gone since the ray left
  if (const PhysicalObject* object = ObjectOf(*s)) {
    AwarenessLink::Notice(awareness_, state, object, s->distanceSquared, s->priority);
  }
  sightings_.Remove(s);
}

MsgWord Threat::OnMessage(int32_t kind, const MsgArgs& a) {
  switch (kind) {
    case MSG_INRANGE:
      InRange(reinterpret_cast<PhysicalObject*>(a[0]), static_cast<int64_t>(a[1]));
      return 0;
    case MSG_RAYHIT: {
      // (object handle, squared distance, hit distance, object id, polygon)
      const int32_t id = word(a[3]);
      const SightingCheck* s = FindSighting(id);
      const PhysicalObject* object = s ? ObjectOf(*s) : nullptr;
      const bool seen = PolygonSeeThrough(reinterpret_cast<const void*>(a[4])) && object &&
                        (object->status & 0x1);
      Resolve(id, seen ? kSeen : kRange);
      return 0;
    }
    case MSG_RAYMISS:
      Resolve(word(a[2]), kSeen);
      return 0;
    case MSG_OBJECTGONE:
      if (SightingCheck* s = FindSighting(word(a[0]))) sightings_.Remove(s);
      return 0;
    default:
      return 0;
  }
}

const ThreatExports& Threat::Exports() {
  static const ThreatExports kExports{&Threat::InitList, &Threat::UpdateAll, &Threat::FreeList};
  return kExports;
}

bool Threat::PolygonSeeThrough(const void* polygon) {
  return polygon && (static_cast<const MeshPolygon*>(polygon)->flags & 0x2) != 0;
}
