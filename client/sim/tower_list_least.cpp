/*
 * Init and Shutdown here only hand their names to leastCall; no pool or list is made.
 */
#include "client/sim/least_calls.h"
#include "client/sim/tower_list.h"

namespace TowerList {
void Init() {
  leastCall("TowerList::Init", nullptr);
}
void Shutdown() {
  leastCall("TowerList::Shutdown", nullptr);
}
}  // namespace TowerList
