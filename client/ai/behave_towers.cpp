/*
 * Forwards the re-plan's tower count to the tower list's count of the team's towers and pending
 * drops.
 */
#include "client/ai/behave_towers.h"

#include "client/sim/tower_list.h"

namespace BehaveTowers {
int32_t CountNear(int32_t team, const WorldPoint& point, int32_t radius) {
  return TowerList::CountNear(team, point, radius);
}
}  // namespace BehaveTowers
