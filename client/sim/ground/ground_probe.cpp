/*
 * Keeps up to four horizontal probe offsets around a ground-following object, built from its
 * heading, an extra turn and a forward length, and cached against the speed, heading and length
 * they came from. Update must run before the offsets mean anything. SampleDue clears the samples
 * on its period. Each triangle passed to SampleTriangle may then lower a probe's sample to its
 * plane height near the given height. Pitch turns the first sample into an angle, and TakeContact
 * hands that sample out once.
 */
#include "client/sim/ground/ground_probe.h"

#include <cmath>

#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/collision_mesh.h"

// The three vehicle types get four probes, 1000 out, spread 512 about the front and the back. The
// pod gets one probe 2000 out, sampled on every call and only for the player. Other types keep the
// defaults: one probe at 600, due every fourth call.
GroundProbe::GroundProbe(int32_t type, bool isPlayer) {
  if (type == E_HTANK || type == E_TRANSPORT || type == E_HFREIGHT) {
    forwardLength = 1000.0f;
    probeCount = 4;
    spread = 512;
  } else if (type == E_VORANPOD) {
    forwardLength = 2000.0f;
    samplingEnabled = isPlayer ? 1 : 0;
    period = 1;
  }
}

namespace {
int32_t wrapAngle(int64_t angle) {
  return static_cast<int32_t>(angle & 4095);
}
}  // namespace

// Speed is only part of the cache key. The side offset (300 units) points along heading plus turn,
// and the back offset (200) points the opposite way. Example: with heading 0 and spread 512, the
// four probes sit at 3584, 512, 2560 and 1536.
int32_t GroundProbe::Update(int32_t speed, int32_t heading) {
  if (speed == cachedSpeed && heading == cachedHeading && forwardLength == cachedLength) return 0;
  cachedSpeed = speed;
  cachedHeading = heading;
  cachedLength = forwardLength;
  // Angles wrap, so any heading and turn give a table angle.
  const int32_t side = wrapAngle(int64_t(heading) + turn);
  const int32_t back = wrapAngle(int64_t(heading) - 2048);
  sideX = truncToInt32(TableSin(side) * 300.0f);
  sideZ = truncToInt32(TableCos(side) * 300.0f);
  backX = truncToInt32(TableSin(back) * 200.0f);
  backZ = truncToInt32(TableCos(back) * 200.0f);
  if (probeCount == 1) {
    probes[0][0] = TableSin(side) * forwardLength;
    probes[0][1] = TableCos(side) * forwardLength;
  } else {
    const int64_t h = heading;
    const int32_t angles[4] = {wrapAngle(h - spread), wrapAngle(h + spread),
                               wrapAngle(h + 2048 + spread), wrapAngle(h + 2048 - spread)};
    for (int i = 0; i < 4; ++i) {
      probes[i][0] = TableSin(angles[i]) * forwardLength;
      probes[i][1] = TableCos(angles[i]) * forwardLength;
    }
  }
  return 1;
}

void GroundProbe::SetTurn(int32_t t, float length) {
  turn = t;
  forwardLength = length;
  // Before the first Update there is no heading to recompute from; that
  // Update sees the new length and computes the offsets then.
  if (cachedHeading == kNoHeading) return;
  Update(cachedSpeed, cachedHeading);
}

// Unlike Update, this ignores the heading: it gives the offset of probe index & 3 relative to
// heading zero, in Update's probe order, since -2048 and +2048 name the same angle.
WorldPoint GroundProbe::ProbeOffset(int32_t index) const {
  static constexpr int32_t kSign[4] = {-1, 1, 1, -1};
  static constexpr int32_t kBack[4] = {0, 0, -2048, -2048};
  const int32_t i = index & 3;
  const int32_t angle = kSign[i] * spread + kBack[i];
  return WorldPoint{truncToInt32(TableSin(angle) * forwardLength), 0,
                    truncToInt32(TableCos(angle) * forwardLength)};
}

namespace {
double planeDistance(const MeshPolygon& p, double x, double y, double z) {
  return x * p.nx + y * p.ny + z * p.nz + p.d;
}
}  // namespace

int32_t GroundProbe::ClassifyPlane(const WorldPoint& pt, const MeshPolygon& plane) const {
  // The three tests run in order, and the first match wins.
  const double d0 = planeDistance(plane, pt.x, pt.y, pt.z);
  if (d0 >= -100.0 && d0 < 100.0) return 3;
  const double d1 = planeDistance(plane, static_cast<double>(pt.x) + sideX, pt.y, static_cast<double>(pt.z) + sideZ);
  if (d1 >= -100.0 && d1 < 100.0) return 1;
  const double d2 = planeDistance(plane, static_cast<double>(pt.x) + backX, pt.y, static_cast<double>(pt.z) + backZ);
  if (d2 >= -100.0 && d2 <= 100.0) return 2;
  return 0;
}

void GroundProbe::SampleTriangle(const CollisionMeshView& mesh, int32_t x, int32_t height, int32_t z,
                                 const MeshPolygon& tri) {
  // Skips planes whose normal has a positive y. A height 2000 or more from the given one, or not
  // below the sample already held, is dropped before the costlier outline test.
  if (tri.ny > 0) return;
  const auto outline = PolygonVertices(mesh, tri);
  if (outline.empty()) return;
  const int32_t n = probeCount == 1 ? 1 : 4;
  for (int32_t i = 0; i < n; ++i) {
    const float px = static_cast<float>(x) + probes[i][0];
    const float pz = static_cast<float>(z) + probes[i][1];
    const float h = static_cast<float>((static_cast<double>(px) * tri.nx + static_cast<double>(pz) * tri.nz + tri.d) * tri.recip);
    if (std::fabs(h - static_cast<float>(height)) >= 2000.0f) continue;
    if (!(h < samples[i])) continue;
    if (!InsideXZ(outline, px, pz)) continue;
    samples[i] = h;
  }
}

int32_t GroundProbe::Pitch(int32_t y) {
  if (samples[0] == kNothing || (y == cachedPitchY && samples[0] == cachedPitchSample)) {
    return cachedPitch;
  }
  // 651.8984 is 4096 / 2π, turning radians into the 4096-step angle. Example: y 1000 over a sample
  // of 0 with forward length 1000 gives atan2 = π/4, so 512.
  const double a = std::atan2(static_cast<double>(y) - samples[0], static_cast<double>(forwardLength));
  cachedPitch = roundToInt32(a * 651.8984) & 4095;
  cachedPitchY = y;
  cachedPitchSample = samples[0];
  return cachedPitch;
}

bool GroundProbe::SampleDue() {
  if (!samplingEnabled) return false;
  // countdown starts at 0, so the first call is due; after that, one call in each period is due.
  --countdown;
  if (countdown > 0) return false;
  countdown = period;
  const int32_t n = probeCount == 1 ? 1 : 4;
  for (int32_t i = 0; i < n; ++i) samples[i] = kNothing;
  return true;
}

bool GroundProbe::TakeContact(WorldPoint* out) {
  if (samples[0] == kNothing) return false;
  // x and z are probe 0's offset, not a world point. The sample is used up, so the next call
  // returns false until it is sampled again.
  out->x = roundToInt32(probes[0][0]);
  out->z = roundToInt32(probes[0][1]);
  out->y = roundToInt32(samples[0]);
  samples[0] = kNothing;
  return true;
}
