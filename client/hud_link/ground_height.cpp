// The ground's height for the planner's pick marker, in a file of its own:
// the ground hash and the pod records name their polygon flags alike.
#include "client/hud_link/ground_height.h"

#include "client/sim/ground/ground_hash.h"

int32_t PanelGroundHeight(int32_t x, int32_t z) {
  return GroundHash::HeightAt(x, z);
}
