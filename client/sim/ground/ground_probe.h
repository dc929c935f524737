// The probe points ahead of a ground-following object at which the ground
// hash samples heights, so that its pitch follows the terrain.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

struct MeshPolygon;
struct CollisionMeshView;

class GroundProbe {
 public:
  static constexpr float kNothing = 1e9f;
  static constexpr int32_t kNoHeading = 0x7FFFFFFF;

  GroundProbe(int32_t type, bool isPlayer);
  // 0 when speed, heading and forward length are those the offsets were
  // computed for; else recomputes them and returns non-zero.
  int32_t Update(int32_t speed, int32_t heading);
  void SetTurn(int32_t turn, float forwardLength);
  WorldPoint ProbeOffset(int32_t index) const;
  // 3 when the point lies within [-100, 100) of the plane, 1 when the point
  // moved by the side offset does, 2 when the point moved back does, else 0.
  int32_t ClassifyPlane(const WorldPoint& point, const MeshPolygon& plane) const;
  void SampleTriangle(const CollisionMeshView& mesh, int32_t x, int32_t height, int32_t z,
                      const MeshPolygon& triangle);
  int32_t Pitch(int32_t y);
  bool SampleDue();
  bool TakeContact(WorldPoint* out);

  int32_t cachedSpeed = 0x7FFFFFFF;
  int32_t cachedHeading = kNoHeading;
  int32_t turn = 0;
  float cachedLength = 0;
  int32_t sideX = 0, sideZ = 0;
  int32_t backX = 0, backZ = 0;
  float forwardLength = 600.0f;
  int32_t probeCount = 1;
  int32_t spread = 0;
  float probes[4][2] = {};
  float samples[4] = {kNothing, kNothing, kNothing, kNothing};
  int32_t cachedPitch = 0;
  int32_t cachedPitchY = 0x7FFFFFFF;
  float cachedPitchSample = kNothing;
  uint8_t samplingEnabled = 1;
  int32_t countdown = 0;
  int32_t period = 4;
};
