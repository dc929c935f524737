/*
 * Keeps the game's observers in one pooled list, created on the first Add and dropped by Reset.
 * Lookups scan linearly by id, and calls before the first Add or after Reset find nothing.
 */
#include "client/sim/ground/observer_list.h"

#include <cstring>
#include <memory>

namespace ObserverList {
namespace {
std::unique_ptr<PooledList<ObserverEntry>> gList;
}  // namespace

void Add(int32_t id, const char* name) {
  if (!gList) gList = std::make_unique<PooledList<ObserverEntry>>(kListId);
  // Add does not check for an existing id, so a repeated Add leaves two entries and Find returns
  // the one met first.
  ObserverEntry* e = gList->NewNode();
  e->id = id;
  // Names come from the network: bounded, never read past their end.
  e->name = name ? std::string(name, strnlen(name, kMaxName)) : std::string();
}

ObserverEntry* Find(int32_t id) {
  if (!gList) return nullptr;
  for (ObserverEntry* e = gList->head(); e; e = PooledList<ObserverEntry>::after(e)) {
    if (e->id == id) return e;
  }
  return nullptr;
}

void Remove(int32_t id) {
  if (ObserverEntry* e = Find(id)) gList->Remove(e);
}

int32_t Count() {
  return gList ? gList->count() : 0;
}

ObserverEntry* First() {
  return gList ? gList->head() : nullptr;
}

ObserverEntry* Next(const ObserverEntry* entry) {
  if (!gList || !entry) return nullptr;
  return PooledList<ObserverEntry>::after(entry);
}

void Reset() {
  gList.reset();
}
}  // namespace ObserverList
