/*
 * Implements the vec3.h helpers on plain float[3] arrays. PlaneFromTriangle and TriangleFacesAway
 * both build a normal as the cross product of two triangle edges. PlaneFromTriangle rounds that
 * normal to get its plane equation, while TriangleFacesAway only needs its direction.
 */
#include "client/render/vec3.h"

#include <cmath>
#include <cstdint>

namespace {
// out must not alias a or b, because out[0] is written before a[0] and b[0] are read again.
void cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void subtract(const float a[3], const float b[3], float out[3]) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

// Truncation to six decimals, written so that values outside the int32
// range after scaling (only possible with garbage input) stay defined.
float cutToMicro(float value) {
  // Working in double lets the range test run before the int32 cast, which would be undefined out
  // of range. NaN fails the < test and is returned unchanged.
  const double scaled = static_cast<double>(value) * 1000000.0;
  if (!(std::fabs(scaled) < 2147483647.0)) return value;
  // The cast truncates toward zero, so 0.7071068 becomes 707106 and then 0.707106.
  return static_cast<float>(static_cast<int32_t>(scaled) * 0.000001);
}
}  // namespace

float Vec3::Length(const float v[3]) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float Vec3::Normalize(float v[3]) {
  const float length = Length(v);
  // Written as !(length > 0) so that a NaN length is refused as well as zero.
  if (!(length > 0.0f) || !std::isfinite(length)) return 0.0f;
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
  return length;
}

float Vec3::Distance(const float a[3], const float b[3]) {
  float d[3];
  subtract(a, b, d);
  return Length(d);
}

int Vec3::Differs(const float a[3], const float b[3], float tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(a[i] - b[i]) > tolerance) return 1;
  }
  return 0;
}

float PlaneFromTriangle(float normal[3], const float p0[3], const float p1[3], const float p2[3]) {
  float e0[3], e1[3];
  subtract(p1, p2, e0);
  subtract(p0, p1, e1);
  cross(e0, e1, normal);
  // Normalize leaves an infinite or NaN cross product untouched, so it is zeroed here rather than
  // returned.
  if (Vec3::Normalize(normal) == 0.0f) {
    normal[0] = normal[1] = normal[2] = 0.0f;
    return 0.0f;
  }
  for (int i = 0; i < 3; ++i) normal[i] = cutToMicro(normal[i]);
  return -(normal[0] * p0[0] + normal[1] * p0[1] + normal[2] * p0[2]);
}

bool TriangleFacesAway(const float direction[3], const float a[3], const float b[3],
                       const float c[3]) {
  float e0[3], e1[3], n[3];
  subtract(c, b, e0);
  subtract(b, a, e1);
  cross(e0, e1, n);
  // This is the sine of the angle between the edges. It is 0 for collinear points and NaN when an
  // edge has zero length, and both fail the test below.
  const float ratio = Vec3::Length(n) / (Vec3::Length(e0) * Vec3::Length(e1));
  if (!(ratio > 0.0f)) return true;
  Vec3::Normalize(n);
  return n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2] <= 0.0f;
}
