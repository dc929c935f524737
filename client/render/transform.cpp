/*
 * Keeps three 3x4 matrices per object. local is built from position, rotation, scale or a facing
 * direction. working starts as a copy of local and can be multiplied by other transforms. world
 * holds the composed or inverted result. The position, rotation, scale and facing setters copy
 * local into working, so working is set up before Compose or Invert reads it.
 */
#include "client/render/transform.h"

#include "client/render/vec3.h"

// world keeps only what Mat34Init gave it until Compose or Invert.
Transform::Transform() {
  Mat34Init(local);
  Mat34Init(working);
  Mat34Init(world);
  Reset();
}

void Transform::Reset() {
  for (int i = 0; i < 3; ++i) {
    position[i] = 0;
    rotation[i] = 0;
  }
  Mat34Identity(local);
  working = local;
}

const int32_t* Transform::SetPosition(int32_t x, int32_t y, int32_t z) {
  if (x == position[0] && y == position[1] && z == position[2]) return position;
  position[0] = x;
  position[1] = y;
  position[2] = z;
  local.m[3] = static_cast<float>(x);
  local.m[7] = static_cast<float>(y);
  local.m[11] = static_cast<float>(z);
  working = local;
  return position;
}

void Transform::SetPositionF(float x, float y, float z) {
  local.m[3] = x;
  local.m[7] = y;
  local.m[11] = z;
  working = local;
}

void Transform::SetRotation(int32_t ax, int32_t az, int32_t ay) {
  if (ax == rotation[0] && az == rotation[1] && ay == rotation[2]) return;
  rotation[0] = ax;
  rotation[1] = az;
  rotation[2] = ay;

  // Folds three single-axis rotations into r with Mat34Multiply: about axis 1 by ay, then axis 0
  // by ax, then axis 2 by az.
  Matrix34 r;
  Matrix34 axisRotation;
  Mat34Init(r);
  Mat34Init(axisRotation);
  Mat34AxisRotation(axisRotation, 1, ay);
  Mat34Multiply(r, axisRotation, r);
  Mat34AxisRotation(axisRotation, 0, ax);
  Mat34Multiply(r, axisRotation, r);
  Mat34AxisRotation(axisRotation, 2, az);
  Mat34Multiply(r, axisRotation, r);

  // Only the 3 x 3 part is replaced, so the translation already in local is kept.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) local.m[row * 4 + col] = r.m[row * 4 + col];
  }
  working = local;
}

void Transform::SetScale(float sx, float sy, float sz) {
  Mat34Scale(local, sx, sy, sz);
  working = local;
}

void Transform::Compose(const Transform& parent) {
  // Reads the parent's world, so a parent must be composed before its children.
  Mat34Multiply(parent.world, working, world);
}

void Transform::Invert() {
  // The rotation part is transposed, and the translation is rotated by that transpose and negated.
  // This gives the inverse when working holds no scale.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) world.m[row * 4 + col] = working.m[col * 4 + row];
  }
  const float t[3] = {working.m[3], working.m[7], working.m[11]};
  float rt[3];
  Mat34RotateVector(t, rt, world);
  world.m[3] = -rt[0];
  world.m[7] = -rt[1];
  world.m[11] = -rt[2];
}

void Transform::MultiplyLocal(const Transform& other) {
  Mat34Multiply(local, other.working, working);
}

void Transform::MultiplyWorking(const Transform& other) {
  Mat34Multiply(working, other.working, working);
}

void Transform::TransformPoint(const float in[3], float out[3]) const {
  ::TransformPoint(in, out, local);
}

void Transform::TranslateLocal(float dx, float dy, float dz) {
  const float d[3] = {dx, dy, dz};
  float r[3];
  // The offset is rotated by local first, so the move follows the object's own axes.
  Mat34RotateVector(d, r, local);
  local.m[3] += r[0];
  local.m[7] += r[1];
  local.m[11] += r[2];
}

namespace {
void cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

float Transform::SetFacing(const float direction[3]) {
  // side is the x axis crossed with direction. When direction lies along x, side is zero and local
  // stays unchanged. Direction (0, 0, 1) gives side (0, -1, 0), up (1, 0, 0) and last (0, 0, 1).
  float side[3] = {0.0f, -direction[2], direction[1]};
  const float length = Vec3::Normalize(side);
  if (length == 0.0f) return 0.0f;
  float forward[3] = {direction[0], direction[1], direction[2]};
  if (Vec3::Normalize(forward) == 0.0f) return 0.0f;
  float up[3];
  cross(forward, side, up);
  float last[3];
  cross(side, up, last);
  const float* rows[3] = {side, up, last};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) local.m[row * 4 + col] = rows[row][col];
  }
  working = local;
  return length;
}
