// The observers of a game (pods on the observer team) with their names, for
// the display of who is watching.
#pragma once

#include <cstdint>
#include <string>

#include "client/util/pooled_list.h"

struct ObserverEntry : ListNode {
  int32_t id = -1;
  std::string name;
};

namespace ObserverList {
inline constexpr int32_t kListId = 41;
// Names are kept to this many characters.
inline constexpr size_t kMaxName = 127;

void Add(int32_t id, const char* name);
ObserverEntry* Find(int32_t id);
void Remove(int32_t id);
int32_t Count();
ObserverEntry* First();
ObserverEntry* Next(const ObserverEntry* entry);
// Drops the list (tests and shutdown).
void Reset();
}  // namespace ObserverList
