// Stand-in for the rules and weather that packets reach until
// they are built.
#include "client/net/game_link_least.h"

#include "client/util/least_layer.h"

namespace Rules {
void PodWeaponValues(int32_t, int32_t, int32_t* first, int32_t* second) {
  leastLayerCall("Rules::PodWeaponValues");
  if (first) *first = 0;
  if (second) *second = 0;
}
}  // namespace Rules
