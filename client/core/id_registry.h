// Object ids: the names by which scripts, the network and the AI refer to
// simulated objects, mapped to the objects' message handles and types.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"

struct IdEntry {
  int32_t handle = 0;
  int32_t type = 0;
};

namespace IdRegistry {

inline constexpr int32_t kFirstAutoId = 100;
inline constexpr int32_t kDefaultLastId = 20000;

void Init();
void Shutdown();

// An id below 1 takes the next id of the counter. An id already present
// keeps its first entry. Returns the id used.
int32_t Add(int32_t id, int32_t handle, int32_t type);
void Remove(int32_t id);
// Removes the entry only when it holds the handle: objects that share an id
// (the shots of one network volley) leave each other's entry alone.
void RemoveOwn(int32_t id, int32_t handle);
// The entry, or null; valid until the registry changes.
const IdEntry* Find(int32_t id);
// True for a registered id, and for a negative one unless strict.
bool CheckKnown(int32_t id, bool strict);
// The range the server assigns. The counter takes first.
void SetIdRange(int32_t first, int32_t last);
int32_t nextId();
int32_t lastId();

MsgWord SendToId(int32_t id, int32_t kind, MsgWord a1 = -1, MsgWord a2 = -1, MsgWord a3 = -1,
                 MsgWord a4 = -1, MsgWord a5 = -1, MsgWord a6 = -1, MsgWord a7 = -1,
                 MsgWord a8 = -1, MsgWord a9 = -1, MsgWord a10 = -1);
// Damage always travels this way: counted (single player) or reported to the
// server (multi-player, when report is set), then sent as MSG_DAMAGE.
bool SendDamage(int32_t id, int32_t attacker, int32_t d1, int32_t d2, int32_t d3, int32_t d4,
                int32_t d5, bool report);

int32_t count();

}  // namespace IdRegistry
