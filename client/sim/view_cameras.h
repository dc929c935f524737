// The view cameras of the game frame: the look-at camera that aims from
// one position toward another, and the orbit camera that stands off behind
// a followed object at the point its ground probe finds.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

class PhysicalObject;

class LookAtCamera {
 public:
  struct View {
    WorldPoint eye;
    int32_t anchorY;
    int32_t heading;
    int32_t pitch;
  };

  void SetTargets(const WorldPoint* newAnchor, const WorldPoint* newTarget) {
    anchor = newAnchor;
    target = newTarget;
  }
  // The eye stands `height` above the anchor and looks toward the target;
  // false (view untouched) without both positions.
  bool GetView(View* out) const;

  const WorldPoint* anchor = nullptr;
  const WorldPoint* target = nullptr;
  int32_t height = -600;
};

class OrbitCamera {
 public:
  void Attach(uint32_t newOwner, PhysicalObject* newObject, LookAtCamera* newLookAt);
  void Detach();
  bool Attached() const { return object != nullptr; }
  // With sample: swings the object's ground probe round by `turn` at
  // `length` and stands the camera where it touches ground (or, for a
  // pod that is moving or while observing, follows it sideways at the old
  // height). Without sample the probe goes back to its own heading.
  bool Update(bool sample, bool observing);

  uint32_t owner = 0;
  PhysicalObject* object = nullptr;
  LookAtCamera* lookAt = nullptr;
  WorldPoint position{0, 0, 0};
  int32_t turn = 2048;
  int32_t length = 2000;
};
