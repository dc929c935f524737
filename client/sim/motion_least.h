// The target tracker a physical object owns, in its least form until the
// tracking work builds it; the drive and the ground probe are in ground/.
#pragma once

#include <cstdint>

#include "client/sim/ground/drive.h"
#include "client/sim/ground/ground_probe.h"

class PhysicalObject;

class TargetTracker {
 public:
  void Init();
  // Aims at the target; returns the distance.
  int32_t Start(int32_t targetId, int32_t rate, int32_t mode, int32_t range, int32_t extra);
  void Feed(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz);
  void Stop();

  int32_t targetId = -1;
  int32_t rate = 20;
  int32_t mode = 0;
  int32_t range = 0;
  int32_t extra = 0;
};

// A surface of the ground hash; the high 16 bits of its handle are the
// serial of the mesh it belongs to.
struct GroundRecord {
  int32_t handle = 0;
};
