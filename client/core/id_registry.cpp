/*
 * Maps object ids to the message handle and type of the simulated object, and routes messages and
 * damage to the handle an id names. The map is created by Init, or on demand by Add, and dropped
 * by Shutdown; every lookup treats a missing map as empty. Add takes an explicit id or draws one
 * from a counter that the server's range sets. SendToId and SendDamage look the id up, count
 * statistics in single player or report to the server in multi-player, then hand the words to
 * MessageSystem::Send. std::map nodes do not move on insertion, so a pointer from Find lasts until
 * that id is erased or the map is replaced.
 */
#include "client/core/id_registry.h"

#include <map>
#include <memory>

#include "client/core/client_services.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/util/debug_log.h"

namespace {

// Null before Init and after Shutdown.
std::unique_ptr<std::map<int32_t, IdEntry>> gIds;
// The counter and the end of the range keep their values across games.
int32_t gNextId = IdRegistry::kFirstAutoId;
// Only stored by SetIdRange and answered by lastId; Add does not consult it.
int32_t gLastId = IdRegistry::kDefaultLastId;

// Creating the map here lets Add work before Init or after Shutdown.
std::map<int32_t, IdEntry>& ids() {
  if (!gIds) gIds = std::make_unique<std::map<int32_t, IdEntry>>();
  return *gIds;
}

}  // namespace

namespace IdRegistry {

// Replaces any existing map, so every entry goes; the counter and the range keep their values.
void Init() {
  gIds = std::make_unique<std::map<int32_t, IdEntry>>();
}

void Shutdown() {
  gIds.reset();
}

// With id 0 and the counter at 100, the entry goes in at 100 and the counter moves to 101. Counter
// ids are not checked against ids added explicitly.
int32_t Add(int32_t id, int32_t handle, int32_t type) {
  if (id < 1) {
    id = gNextId;
    // The server may hand out a range that ends at the top of the integers.
    if (gNextId < INT32_MAX) ++gNextId;
  }
  // try_emplace leaves an existing entry as it was and the id is still returned, so a caller
  // cannot tell a duplicate from a new entry.
  ids().try_emplace(id, IdEntry{handle, type});
  return id;
}

void Remove(int32_t id) {
  if (gIds) gIds->erase(id);
}

// Find runs first, so an unknown id or another object's handle leaves the map unchanged.
void RemoveOwn(int32_t id, int32_t handle) {
  const IdEntry* entry = Find(id);
  if (entry && entry->handle == handle) Remove(id);
}

const IdEntry* Find(int32_t id) {
  if (!gIds) return nullptr;
  auto it = gIds->find(id);
  return it == gIds->end() ? nullptr : &it->second;
}

// A negative id passes without a lookup unless strict: -1 with strict false is true at once, while
// -1 with strict true must be registered.
bool CheckKnown(int32_t id, bool strict) {
  if (id < 0 && !strict) return true;
  if (Find(id)) return true;
  DebugPrint("ID %d not found in out simulation.\n", id);
  return false;
}

// An empty range is only logged; both ends are stored as given.
void SetIdRange(int32_t first, int32_t last) {
  if (first > last) DebugPrint("Id range %d..%d from the server is empty.\n", first, last);
  gNextId = first;
  gLastId = last;
}

int32_t nextId() {
  return gNextId;
}
int32_t lastId() {
  return gLastId;
}

// Statistics are counted before the lookup, so a kill or blast is counted even when the id is
// unknown. The answer is 0 for an unknown id or a zero handle, and otherwise whatever
// MessageSystem::Send returns.
MsgWord SendToId(int32_t id, int32_t kind, MsgWord a1, MsgWord a2, MsgWord a3, MsgWord a4,
                 MsgWord a5, MsgWord a6, MsgWord a7, MsgWord a8, MsgWord a9, MsgWord a10) {
  ClientServices& services = clientServices();
  if (!services.Multiplayer()) {
    if (kind == MSG_DESTROY) services.PerfStatsCountKill(id, static_cast<int32_t>(a1));
    // Blast damage travels as its own kind (attacker, damage kind, amount)
    // and counts as any other hit does.
    if (kind == MSG_EDAMAGE) {
      services.PerfStatsCountDamage(id, static_cast<int32_t>(a1), static_cast<int32_t>(a2),
                                    static_cast<int32_t>(a3));
    }
  }
  const IdEntry* entry = Find(id);
  if (!entry) {
    DebugPrint("ID %d isn't currently in our simulation to send a message to.\n", id);
    return 0;
  }
  if (entry->handle == 0) {
    DebugPrint("No valid message Id for object %d!!\n", id);
    return 0;
  }
  return MessageSystem::Send(entry->handle, kind, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}

bool SendDamage(int32_t id, int32_t attacker, int32_t d1, int32_t d2, int32_t d3, int32_t d4,
                int32_t d5, bool report) {
  const IdEntry* entry = Find(id);
  // Nothing is counted or reported for an id without a usable handle.
  if (!entry || entry->handle == 0) return false;
  int32_t handle = entry->handle;
  ClientServices& services = clientServices();
  if (services.Multiplayer()) {
    if (entry->type == E_VORANPOD) {
      int32_t ticks = services.PodTicksSincePacket(id);
      // A pod silent for over 200 ticks is only logged; the damage still goes out below.
      if (ticks > 200) DebugPrint("Skipping damage to %d who is %d since last packet!", id, ticks);
    }
    // Only d1 and d5 go to the server; d3 and d4 reach the object only through the message.
    if (report) services.SendDamage(id, d1, d5);
  } else {
    services.PerfStatsCountDamage(id, attacker, d1, d2);
  }
  MessageSystem::Send(handle, MSG_DAMAGE, attacker, d1, d2, d3, d4);
  return true;
}

// 0 when the map does not exist.
int32_t count() {
  return gIds ? static_cast<int32_t>(gIds->size()) : 0;
}

}  // namespace IdRegistry
