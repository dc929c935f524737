/*
 * Keeps each Awareness's table of noticed objects. Entries come from a fixed pool sized at
 * construction, are indexed by object id in byId_ and linked in list_, and are filled by Notice
 * through the threat record created with the awareness. Queries (Best, FindTarget, Rescan and
 * Cycle, Query) resolve each entry's object through its message handle and drop entries whose
 * handle no longer names the same id. Messages arrive through Receive and OnMessage, and the
 * threat records call back through kThreatCalls. A global list of live awarenesses serves
 * WhoTargets, and the destructor unlinks the instance from it.
 */
#include "client/ai/awareness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/core/game.h"
#include "client/core/message_system.h"
#include "client/core/timed_memory.h"
#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/sim_state.h"
#include "client/sim/threat.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"

namespace {

// Node of the global list of live awarenesses that WhoTargets walks.
struct AwarenessNode : ListNode {
  Awareness* awareness = nullptr;
};

PooledList<AwarenessNode>& Awarenesses() {
  static PooledList<AwarenessNode> list(Awareness::kGlobalListId);
  return list;
}

// Ticks are unsigned; Expire and the focus check rely on wrapping subtraction.
uint32_t Now() { return GetGameTicks(nullptr); }

// Either status bit counts as hidden. Notice ignores range and refresh notices of such objects,
// and Rescan skips hidden objects of other teams.
bool Hidden(const PhysicalObject* object) { return (object->status & (0x80 | 0x20)) != 0; }

// The >> 4 square distance between two objects, in 64 bits.
int64_t SquaredDistance(const PhysicalObject* a, const PhysicalObject* b) {
  // Shifting before subtracting bounds each difference to about 2^28, so the sum of three squares
  // stays below 3 * 2^56 and cannot overflow int64.
  const int64_t dx = (a->position.x >> 4) - (b->position.x >> 4);
  const int64_t dy = (a->position.y >> 4) - (b->position.y >> 4);
  const int64_t dz = (a->position.z >> 4) - (b->position.z >> 4);
  return dx * dx + dy * dy + dz * dz;
}

// The distance between two objects, rounded to whole units.
int32_t RoundedDistance(const PhysicalObject* a, const PhysicalObject* b) {
  const double dx = static_cast<double>(a->position.x) - b->position.x;
  const double dy = static_cast<double>(a->position.y) - b->position.y;
  const double dz = static_cast<double>(a->position.z) - b->position.z;
  // Clamped to INT32_MAX before the cast, because converting a double beyond int32 range is
  // undefined.
  return static_cast<int32_t>(std::min(std::sqrt(dx * dx + dy * dy + dz * dz), 2147483647.0));
}

// A null memory holds nothing, so every id passes.
bool MemoryHolds(TimedMemory* memory, int32_t id) { return memory && memory->IsAlive(id); }

// Indexed by bit number: bits 0 to 16, 17 names.
const char* const kFlagNames[] = {"S_TEAM1",   "S_TEAM2",  "S_TEAM3", "S_TEAM4",   "S_TEAM1A",
                                  "S_TEAM2A",  "S_TEAM3A", "S_TEAM4A", "S_VORANPOD", "S_MODULE",
                                  "S_MINE",    "S_HTANK",  "S_BASED", "S_TOWER",   "S_RAVEN",
                                  "S_XMESH",   "S_STATICO"};

// A null object answers 0.
MsgWord Receive(void* object, int32_t kind, const MsgArgs& args) {
  return object ? static_cast<Awareness*>(object)->OnMessage(kind, args) : 0;
}

// What the threat records (in the simulation, below us) ask of their
// awareness.
const AwarenessExports kThreatCalls{
    [](Awareness* a) { a->Expire(); },
    [](Awareness* a, int32_t state, const PhysicalObject* object, int64_t distanceSquared,
       int32_t priority) { return a->Notice(state, object, distanceSquared, priority); },
    [](const Awareness* a) { return a->Focus(); },
    [](const Awareness* a) { return a->CurrentTarget(); }, &Awareness::AreaAlert};

}  // namespace

// Paired team codes share a mask that clears their own two team bits. For example, team 1 or 8
// gives 0xDD, clearing bits 1 and 5 (S_TEAM2, S_TEAM2A). Any other team gives all eight team bits.
uint32_t EnemySearchFlags(int32_t team) {
  switch (team) {
    case 0:
    case 7:
      return 0xEE;
    case 1:
    case 8:
      return 0xDD;
    case 2:
    case 9:
      return 0xBB;
    case 3:
    case 10:
      return 0x77;
    default:
      return 0xFF;
  }
}

// Example: mask 0x800 | 0xEE and object flags 0x801. The intersection is nonzero and the class
// matches, but the object's team bit 0x01 is not in 0xEE, so the result is false. An object with
// no team bits passes the team test.
bool SearchFlagsMatch(uint32_t objectFlags, uint32_t mask) {
  const uint32_t classes = mask & ~0xFFu;
  const uint32_t teams = mask & 0xFFu;
  if ((objectFlags & mask) == 0) return false;
  if (classes && (objectFlags & classes) == 0) return false;
  return !(teams && (objectFlags & 0xFFu) && (objectFlags & teams) == 0);
}

std::string SearchFlagNames(uint32_t mask) {
  std::string out;
  // Mask bits above bit 16 have no name and are ignored.
  for (uint32_t bit = 0; bit < std::size(kFlagNames); ++bit) {
    if (mask & (1u << bit)) out += std::string(kFlagNames[bit]) + ",";
  }
  return out;
}

const char* PriorityClassName(int32_t priority) {
  static const char* const kNames[] = {
      "P_FIXATION",         "P_PRIMARY_TARGET",   "P_ENEMY_STATICO",     nullptr,
      "P_ENEMY_VORANPOD",   "P_ENEMY_BASED",      "P_ENEMY_HTANK",       "P_ENEMY_TOWER",
      "P_ENEMY_XMESH",      "P_ENEMY_MINE",       "P_ENEMY_RAVEN",       "P_FRIENDLY_VORANPOD",
      "P_FRIENDLY_BASED",   "P_FRIENDLY_HTANK",   "P_FRIENDLY_TOWER",    "P_FRIENDLY_RAVEN",
      "P_FRIENDLY_MINE",    "P_FRIENDLY_STATICO", "P_FRIENDLY_XMESH",    "P_MODULE"};
  // Index 3 has no class and, like any out-of-range value, gives "UNKNOWN?".
  if (priority < 0 || priority >= static_cast<int32_t>(std::size(kNames)) || !kNames[priority])
    return "UNKNOWN?";
  return kNames[priority];
}

void Awareness::InstallCalls() {
  InstallAwareness(&kThreatCalls);
}

// storage_ is sized to max(maxEntries, 0) and never resized in this file. The entry pointers
// pushed into pool_ therefore stay valid for the object's lifetime.
Awareness::Awareness(int32_t ownerHandle, uint32_t searchFlags, int32_t maxEntries,
                     PhysicalObject* owner, int32_t scanInterval, int32_t alertRadius)
    : owner_(owner),
      ownerHandle_(ownerHandle),
      searchFlags_(searchFlags),
      storage_(static_cast<size_t>(std::max(maxEntries, 0))),
      byId_(maxEntries),
      list_(kEntryListId, &pool_) {
  // Every storage slot starts free; list_ takes its nodes from this pool.
  for (AwareEntry& e : storage_) pool_.push(&e);
  // The memory must exist before Threat::Create, which is handed memory_.
  memory_ = TimedMemory::Create();
  MessageSystem::setHandler(MSG_AWARE, &Receive);
  handle_ = MessageSystem::Register(MSG_AWARE, this);
  // Installed before the threat record is made, so the record can call back into this awareness.
  InstallCalls();
  threat_ = Threat::Create(this, owner, alertRadius, scanInterval, searchFlags, memory_, true);
  // The generation recorded here lets threat() return null once the threat list has been rebuilt.
  threatGeneration_ = Threat::ListGeneration();
  DebugPrint("----Creating new awareness for ....\n");
  if (owner_) owner_->DumpStatus(false);
  DebugPrint("-----------------------------------\n");
  // Registered in the global list last, once fully built.
  Awarenesses().NewNode()->awareness = this;
  active_ = true;
}

Awareness::~Awareness() {
  DebugPrint("----*REMOVING* awareness for ....\n");
  // The message handle is released before the entries and threat record are torn down.
  MessageSystem::Release(handle_);
  list_.Clear();
  byId_.Clear();
  // The client frees the threat list (and every record) before the pods
  // at shutdown; a record from a freed list is not touched.
  Threat::Destroy(threat());
  threat_ = nullptr;
  TimedMemory::Destroy(memory_);
  // Only the first node naming this awareness is removed.
  for (AwarenessNode* l = Awarenesses().head(); l; l = PooledList<AwarenessNode>::after(l)) {
    if (l->awareness == this) {
      Awarenesses().Remove(l);
      break;
    }
  }
}

void Awareness::SetActive(bool active) {
  DebugPrint(active ? "----*ACTIVATING* awareness for ....\n"
                    : "----*DE-ACTIVATING* awareness for ....\n");
  active_ = active;
  if (Threat* t = threat()) t->SetActive(active);
}

void Awareness::SetScanInterval(int32_t interval) {
  if (Threat* t = threat()) t->SetValue(interval);
}

// An entry survives only while its handle resolves to an object with the same id. A handle now
// held by a different object counts as gone, and the entry is removed.
PhysicalObject* Awareness::ObjectOf(AwareEntry* entry) {
  auto* object = static_cast<PhysicalObject*>(MessageSystem::objectOf(entry->handle));
  if (object && object->id == entry->id) return object;
  RemoveEntry(entry);
  return nullptr;
}

PhysicalObject* Awareness::ObjectOfId(int32_t id) {
  // -1 is never looked up.
  AwareEntry* entry = id == -1 ? nullptr : FindEntry(id);
  return entry ? ObjectOf(entry) : nullptr;
}

// Resolves every entry once, dropping those whose objects have gone.
void Awareness::DropGone() {
  list_.First();
  while (AwareEntry* e = list_.Next()) ObjectOf(e);
}

// Clears the current, current target and shared best ids when they name this entry, so none of
// them refers to a removed entry.
void Awareness::RemoveEntry(AwareEntry* entry) {
  if (entry->id == currentId_) {
    currentId_ = -1;
    currentTargetId_ = -1;
  }
  if (entry->id == sharedBestId_) sharedBestId_ = -1;
  byId_.Erase(entry->id);
  list_.Remove(entry);
}

bool Awareness::Notice(int32_t state, const PhysicalObject* object, int64_t distanceSquared,
                       int32_t priority) {
  if (!object) return false;
  // A purely visual notice is recorded even for a hidden object.
  if ((state & (kAwareRange | kAwareRefresh)) && Hidden(object) && !gPlayerIsObserver) return false;
  // A focus expiry of 0 means untimed. The signed difference handles tick wrap, so the focus
  // lapses once Now() passes focusExpiry_.
  if (focusId_ != -1 && focusExpiry_ != 0 && static_cast<int32_t>(Now() - focusExpiry_) > 0) {
    focusId_ = -1;
    focusExpiry_ = 0;
  }
  AwareEntry* entry = FindEntry(object->id);
  uint8_t newState;
  if (entry) {
    // A refresh keeps a visual entry visual and leaves anything else as range; any other state
    // replaces the old one outright.
    newState = (state & kAwareRefresh) ? (entry->state == kAwareVisual ? kAwareVisual : kAwareRange)
                                       : static_cast<uint8_t>(state);
  } else {
    entry = list_.NewNode();
    if (!entry) {
      // A full pool gives up its farthest entry, never the current or the
      // shared best one.
      AwareEntry* farthest = nullptr;
      for (AwareEntry* e = list_.head(); e; e = PooledList<AwareEntry>::after(e)) {
        if (e->id != currentId_ && e->id != sharedBestId_ &&
            (!farthest || e->distanceSquared > farthest->distanceSquared))
          farthest = e;
      }
      // When every entry is the current or shared best one, the notice fails.
      if (!farthest) return false;
      // The recycled node stays linked in list_; only its old id leaves the index before the new
      // id is put.
      byId_.Erase(farthest->id);
      entry = farthest;
    }
    byId_.Put(object->id, entry);
    // A new entry made by a refresh starts as range only.
    newState = (state & kAwareRefresh) ? kAwareRange : static_cast<uint8_t>(state);
  }
  entry->state = newState;
  entry->distanceSquared = distanceSquared;
  entry->id = object->id;
  entry->handle = object->handle;
  entry->team = object->team;
  entry->time = Now();
  entry->type = object->type;
  // Only the class bits above the low team byte go into typeFlag.
  entry->typeFlag = object->searchFlags & ~0xFFu;
  entry->searchFlags = object->searchFlags;
  entry->priority = priority;
  return true;
}

void Awareness::Expire() {
  const uint32_t now = Now();
  list_.First();
  while (AwareEntry* e = list_.Next()) {
    // Unsigned subtraction keeps the age correct across tick wrap; an entry older than 360 ticks
    // is dropped.
    if (now - e->time > kExpiryTicks) RemoveEntry(e);
  }
  // The owner is told after every sweep, even one that dropped nothing.
  MessageSystem::Send(ownerHandle_, MSG_AWARENESS);
}

// Duration 0 sets an untimed focus and replaces any existing one. A positive duration sets a timed
// focus only when none is set. For example, SetFocus(7, 120) at tick 1000 lapses after tick 1120.
// A negative duration sets an untimed focus, also only when none is set.
void Awareness::SetFocus(int32_t id, int32_t duration) {
  if (duration == 0) {
    focusId_ = id;
    focusExpiry_ = 0;
    return;
  }
  if (focusId_ != -1) return;
  focusId_ = id;
  focusExpiry_ = duration > 0 ? Now() + static_cast<uint32_t>(duration) : 0;
}

void Awareness::SetCurrent(int32_t id) {
  // Only a positive id that has an entry becomes current; anything else clears both ids.
  if (id > 0 && FindEntry(id)) {
    currentId_ = id;
    currentTargetId_ = id;
  } else {
    currentId_ = -1;
    currentTargetId_ = -1;
  }
}

int32_t Awareness::EntryObjectId(const AwareEntry* entry) {
  if (!entry) {
    // With no entry given, the current entry is used, and current is cleared when its entry or
    // object has gone.
    AwareEntry* current = currentId_ == -1 ? nullptr : FindEntry(currentId_);
    if (!current || !ObjectOf(current)) {
      currentId_ = -1;
      return -1;
    }
    return current->id;
  }
  return entry->id;
}

const AwareEntry* Awareness::Best(uint32_t mask, TimedMemory* memory, int32_t range) {
  // Example: range 4000 gives a limit of 1000^2. Against >>4 squares, that reaches about 16000
  // units.
  const int64_t limit = (int64_t{range} / 4) * (int64_t{range} / 4);
  // A winner whose object has gone is removed by ObjectOf, so each repeat has one fewer entry and
  // the loop ends.
  for (;;) {
    AwareEntry* best = nullptr;
    for (AwareEntry* e = list_.head(); e; e = PooledList<AwareEntry>::after(e)) {
      if (e->state != kAwareVisual || e->distanceSquared >= limit) continue;
      if (best && e->distanceSquared >= best->distanceSquared) continue;
      if (!SearchFlagsMatch(e->searchFlags, mask) || MemoryHolds(memory, e->id)) continue;
      best = e;
    }
    if (!best || ObjectOf(best)) return best;
  }
}

const AwareEntry* Awareness::FindTarget(uint32_t mask, bool byDistance, TimedMemory* memory,
                                        int32_t* bearing, int32_t minimum) {
  // Gone entries are swept first, so the scan below sees live objects only.
  DropGone();
  // The focus is returned ahead of any scan, but only when a memory is given and it does not hold
  // the focus id.
  if (memory && focusId_ != -1 && !memory->IsAlive(focusId_)) {
    if (AwareEntry* focus = FindEntry(focusId_)) {
      if (bearing && owner_) {
        if (const PhysicalObject* object = ObjectOf(focus)) *bearing = owner_->BearingTo(object, nullptr);
      }
      return focus;
    }
  }
  const AwareEntry* best = nullptr;
  int64_t bestScore = INT64_MAX;
  int32_t bestBearing = 0;
  list_.First();
  while (AwareEntry* e = list_.Next()) {
    if (MemoryHolds(memory, e->id)) continue;
    const PhysicalObject* object = ObjectOf(e);
    // Without an owner, nothing can be scored and the result is null.
    if (!object || !SearchFlagsMatch(object->searchFlags, mask) || !owner_) continue;
    int32_t pitchDelta = 0;
    const int32_t b = owner_->BearingTo(object, &pitchDelta);
    if (byDistance) {
      const int64_t d = SquaredDistance(owner_, object);
      if (d < bestScore) {
        bestScore = d;
        best = e;
        bestBearing = b;
      }
    } else {
      const int64_t score = std::abs(b) + std::abs(pitchDelta);
      // Entries whose bearing magnitude is at or below minimum are skipped. OnMessage passes -1,
      // which admits every bearing.
      if (std::abs(b) < bestScore && std::abs(b) > minimum) {
        bestScore = score;
        best = e;
        bestBearing = b;
      }
    }
  }
  // The bearing is written only when a target was found.
  if (best && bearing) *bearing = bestBearing;
  return best;
}

int32_t Awareness::Rescan(int32_t mode) {
  lastMode_ = mode;
  // The reference team decides "own" for the mode filter: the owner's team, or the player's pod's
  // team for an observer.
  int32_t reference = owner_ ? PhysicalObject::TeamIndex(owner_->team) : 0;
  if (gPlayerIsObserver && gPlayerPod) {
    reference = PhysicalObject::TeamIndex(gPlayerPod->team);
    // An observer whose pod's team index is 4 always gets the unfiltered list.
    if (reference == 4) mode = 0;
  }
  order_.clear();
  orderIds_.clear();
  list_.First();
  while (AwareEntry* e = list_.Next()) {
    const PhysicalObject* object = ObjectOf(e);
    if (!object) continue;
    const bool own = PhysicalObject::TeamIndex(object->team) == reference;
    if (mode == 1 && own) continue;
    if (mode == 2 && !own) continue;
    // Modes 1 and 2 also keep only pods, heavy tanks and heavy freighters.
    if ((mode == 1 || mode == 2) && object->type != E_VORANPOD && object->type != E_HTANK &&
        object->type != E_HFREIGHT)
      continue;
    // An observer never lists its own pod. Otherwise, hidden objects of other teams are left out,
    // while hidden own-team objects stay.
    if (gPlayerIsObserver ? object == gPlayerPod : (!own && Hidden(object))) continue;
    const int32_t distance = owner_ ? RoundedDistance(owner_, object) : 0;
    // Example: distance 250 at place 3 gives key (250 << 32) | 3. The distance is at most
    // INT32_MAX, so it fits the high word.
    order_.push_back(uint64_t{static_cast<uint32_t>(distance)} << 32 | orderIds_.size());
    orderIds_.push_back(e->id);
  }
  // Nearest first; equal distances keep the order of the list (the place
  // in the low word breaks ties), without the buffer a stable sort takes.
  std::sort(order_.begin(), order_.end());
  sortedIds_.resize(order_.size());
  sortedDistances_.resize(order_.size());
  for (size_t i = 0; i < order_.size(); ++i) {
    sortedDistances_[i] = static_cast<int32_t>(order_[i] >> 32);
    // The low word is the place in orderIds_, which recovers the id.
    sortedIds_[i] = orderIds_[static_cast<uint32_t>(order_[i])];
  }
  // The cursor starts at the nearest entry, which is also the return value.
  cursor_ = 0;
  return sortedIds_.empty() ? -1 : sortedIds_.front();
}

int32_t Awareness::Cycle(int32_t step) {
  // An empty list is rebuilt with the last mode instead of being stepped.
  if (sortedIds_.empty()) return Rescan(lastMode_);
  const int32_t n = static_cast<int32_t>(sortedIds_.size());
  // Wraps both directions. Example: cursor 0, step -1, n 5 gives (-1 % 5 + 5) % 5 = 4.
  cursor_ = ((cursor_ + step) % n + n) % n;
  // Searches forward from the new cursor for an id that still has an entry; the sorted list itself
  // is not rebuilt.
  for (int32_t k = 0; k < n; ++k) {
    const int32_t at = (cursor_ + k) % n;
    if (FindEntry(sortedIds_[static_cast<size_t>(at)])) {
      cursor_ = at;
      return sortedIds_[static_cast<size_t>(at)];
    }
  }
  return -1;
}

// An unknown id answers 0. Code 44 asks only whether an entry exists. Code 42 also needs a visual
// entry. Code 43 further needs the object live and the entity facing it within 110. Every other
// code answers 0.
int32_t Awareness::Query(int32_t code, int32_t id, PhysicalObject* entity) {
  AwareEntry* entry = FindEntry(id);
  if (!entry) return 0;
  if (code == 44) return 1;
  if (code != 42 && code != 43) return 0;
  if (entry->state != kAwareVisual) return 0;
  if (code == 42) return 1;
  const PhysicalObject* object = ObjectOf(entry);
  if (!object || !entity || !entity->IsFacing(object, 110)) return 0;
  // A target-select message goes to the entity only when this id is not already current.
  if (currentId_ != id) MessageSystem::Send(entity->handle, MSG_TARGETSELECT, id);
  return 1;
}

MsgWord Awareness::OnMessage(int32_t kind, const MsgArgs& a) {
  switch (kind) {
    case MSG_TARGETSELECT:
      SetCurrent(static_cast<int32_t>(a[0]));
      return currentTargetId_;
    case MSG_NEARESTENEMY:
    case MSG_NEARESTAWARE: {
      // The nearest-enemy mask is the enemies of the owner's team plus the owner's own flags;
      // without an owner, both messages use searchFlags_.
      const uint32_t mask = kind == MSG_NEARESTAWARE ? searchFlags_
                            : owner_ ? EnemySearchFlags(owner_->team) | owner_->searchFlags
                                     : searchFlags_;
      const AwareEntry* e = FindTarget(mask, false, nullptr, nullptr, -1);
      return e ? e->id : -1;
    }
    case MSG_TARGETNEXT:
      // A negative first word steps back; zero or positive steps forward.
      return Cycle(a[0] < 0 ? -1 : 1);
    case MSG_AWARESTATE: {
      const AwareEntry* e = FindEntry(static_cast<int32_t>(a[0]));
      return e ? e->state : 0;
    }
    case MSG_OBJECTGONE: {
      // The world's broadcast names the object by id in its first word.
      const int32_t id = static_cast<int32_t>(a[0]);
      if (id == -1) return 0;
      if (AwareEntry* e = FindEntry(id)) RemoveEntry(e);
      // The focus is cleared whether or not the object had an entry.
      if (focusId_ == id) focusId_ = -1;
      MessageSystem::Send(ownerHandle_, MSG_AWARENESS);
      return 0;
    }
    case MSG_TARGETLIST:
      return Rescan(static_cast<int32_t>(a[0]));
    case MSG_QUERY:
      return Query(static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]), owner_);
    default:
      return 0;
  }
}

// Answers the first match in global list order. An id of -1 never matches.
int32_t Awareness::WhoTargets(int32_t objectId, int32_t excludedOwner, int32_t excludedTeam) {
  for (AwarenessNode* l = Awarenesses().head(); l; l = PooledList<AwarenessNode>::after(l)) {
    Awareness* a = l->awareness;
    if (a->currentId_ != objectId || objectId == -1 || !a->owner_) continue;
    if (a->owner_->id == excludedOwner || a->owner_->team == excludedTeam) continue;
    return a->owner_->id;
  }
  return -1;
}

void Awareness::AreaAlert(int32_t senderHandle, const WorldPoint& point, int32_t radius,
                          uint32_t flags, int32_t senderId) {
  // The radius is taken >> 4 before squaring, so it matches the >>4 squared distances used
  // elsewhere.
  const int64_t r = radius >> 4;
  const int64_t maxSquare = r * r;
  // Every live pod, drawn or not: what a script counts must not depend on
  // the view.
  if (flags & S_VORANPOD) AlertPodsInArea(senderHandle, point, radius, maxSquare, senderId, flags);
  // The pod bit is stripped, so pods are alerted only through AlertPodsInArea.
  World::AlertByKind(senderHandle, point, radius, maxSquare, flags & ~S_VORANPOD, senderId);
}

// Dumps the owner, flags, memory and one line per entry, in list order.
void Awareness::Report() const {
  if (owner_) owner_->DumpStatus(false);
  DebugPrint("Search flags: %s\n", SearchFlagNames(searchFlags_).c_str());
  if (!active_) DebugPrint("Awareness is *INACTIVE*!\n");
  memory_->Dump();
  int32_t index = 0;
  for (const AwareEntry* e = list_.head(); e; e = PooledList<AwareEntry>::after(e), ++index) {
    DebugPrint("(%d) %s %d on team: %d at time: %d dist: %lld\n", index, TypeCodeName(e->type), e->id,
               e->team, static_cast<int32_t>(e->time), static_cast<long long>(e->distanceSquared));
    std::string line = " : PRIORITY=" + std::string(PriorityClassName(e->priority)) + " ";
    line += "   : stype ";
    static const struct {
      uint32_t flag;
      const char* text;
    } kTypes[] = {{0x100, "[VORANPOD] "}, {0x200, "[MODULE] "}, {0x400, "[MINE] "},
                  {0x800, "[HTANK] "},    {0x1000, "[BASED] "}, {0x2000, "[TOWER] "},
                  {0x4000, "[RAVEN] "},   {0x10000, "[STATICO] "}};
    // An entry may carry several class bits; each set bit adds its tag.
    for (const auto& t : kTypes)
      if (e->typeFlag & t.flag) line += t.text;
    line += " : astate = ";
    line += e->state == kAwareVisual ? "Visual confirmation." : "Range only confirmation.";
    DebugPrint("%s\n", line.c_str());
  }
}
