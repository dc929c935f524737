// The drive and the ground probe a physical object owns are in ground/, its
// target tracker in target_tracker.h.
#pragma once

#include <cstdint>

#include "client/sim/ground/drive.h"
#include "client/sim/ground/ground_probe.h"
#include "client/sim/target_tracker.h"

// A surface of the ground hash; the high 16 bits of its handle are the
// serial of the mesh it belongs to.
struct GroundRecord {
  int32_t handle = 0;
};
