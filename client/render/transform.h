// The transform every drawn and simulated object carries: its own matrix
// (local), that matrix as combined with a parent (working) and the result of
// composing with a parent or inverting (world), plus the integer position
// and rotation last set, so that setting unchanged values every tick costs no
// matrix work.
#pragma once

#include <cstdint>

#include "client/render/matrix.h"

class Transform {
 public:
  Transform();

  // Position and rotation 0, local = identity (flag kept), working = local.
  void Reset();
  // Caches and applies an integer position; unchanged values do nothing, so
  // a combination made by MultiplyLocal survives. Returns the cached position.
  const int32_t* SetPosition(int32_t x, int32_t y, int32_t z);
  void SetPositionF(float x, float y, float z);
  // Local rotation = Ry(ay) x Rx(ax) x Rz(az) with the translation kept;
  // unchanged angles do nothing.
  void SetRotation(int32_t ax, int32_t az, int32_t ay);
  void SetScale(float sx, float sy, float sz);
  // world = parent's world x working.
  void Compose(const Transform& parent);
  // world = inverse of working, which must be rigid (rotation without scale).
  void Invert();
  // working = local x other's working.
  void MultiplyLocal(const Transform& other);
  // working = working x other's working.
  void MultiplyWorking(const Transform& other);
  // out = local x (in, 1).
  void TransformPoint(const float in[3], float out[3]) const;
  // Moves the local translation along the local axes.
  void TranslateLocal(float dx, float dy, float dz);
  // Local rotation from a direction, by rows: the side axis, normalised
  // (0, -dz, dy); the up axis, direction x side; then side x up, which is
  // the normalised direction. The translation is kept and working = local.
  // Returns the side axis's length before normalising. A direction along
  // the x axis (or zero, or not finite) has no side axis: the rotation is
  // left as it is and 0 returned.
  float SetFacing(const float direction[3]);

  Matrix34 local;
  Matrix34 working;
  Matrix34 world;
  int32_t position[3];
  // In the order SetRotation takes them: x-axis, z-axis, y-axis angle.
  int32_t rotation[3];
};
