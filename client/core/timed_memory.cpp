/*
 * Remembers ids with an expiry in game ticks. Entries sit in a map keyed by id. Set and
 * SetPermanent write an expiry, and IsAlive and Remaining compare it with the current tick,
 * erasing an entry once it has run out. Get does not look at the expiry.
 */
#include "client/core/timed_memory.h"

#include "client/core/client_services.h"
#include "client/util/debug_log.h"

namespace {
uint32_t now() {
  return clientServices().GameTicks();
}
}  // namespace

void TimedMemory::Set(int32_t id, int32_t duration) {
  // An existing entry keeps its value; only its expiry changes.
  auto [it, added] = entries_.try_emplace(id, Entry{id, 0, 0});
  it->second.expiry = now() + static_cast<uint32_t>(duration);
}

void TimedMemory::SetPermanent(int32_t id, int32_t value) {
  // try_emplace leaves an existing value unchanged.
  auto [it, added] = entries_.try_emplace(id, Entry{id, kPermanent, value});
  it->second.expiry = kPermanent;
}

bool TimedMemory::Get(int32_t id, int32_t* value) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  // An expired entry that has not yet been checked is still found here.
  if (value) *value = it->second.value;
  return true;
}

bool TimedMemory::Remove(int32_t id) {
  return entries_.erase(id) != 0;
}

bool TimedMemory::IsAlive(int32_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  // The signed difference survives tick wraparound: expiry 5 with now 0xFFFFFFFE gives 7. A
  // duration of 0 or less is not alive even at once.
  if (static_cast<int32_t>(it->second.expiry - now()) > 0) return true;
  entries_.erase(it);
  return false;
}

int32_t TimedMemory::Remaining(int32_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return 0;
  int32_t left = static_cast<int32_t>(it->second.expiry - now());
  if (left > 0) return left;
  entries_.erase(it);
  return 0;
}

void TimedMemory::Dump() const {
  DebugPrint("Memory dump report.  Current time is %d\n", static_cast<int32_t>(now()));
  int32_t index = 0;
  for (const auto& [id, entry] : entries_) {
    DebugPrint("Mem(%d) : ID: %d TIME: %d\n", index++, entry.id,
               static_cast<int32_t>(entry.expiry));
  }
}
