/*
 * Draws lightning by recursively splitting a segment at a random point and pushing that point
 * sideways, and splits triangles along their longest edge for effects. The sideways offsets come
 * from a 1024-entry table of random fractions that is built on first use, shared by every bolt and
 * read in turn. ResetTable makes the next read rebuild it. Both entry points refuse non-finite
 * input, and both recursions stop at a depth cap.
 */
#include "client/sim/lightning_bolt.h"

#include <cmath>

#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/ray_display.h"
#include "client/util/random.h"

namespace {

struct BoltTable {
  float values[1024] = {};
  int32_t index = 0;
  bool made = false;
};

BoltTable& table() {
  static BoltTable t;
  return t;
}

float nextFraction() {
  BoltTable& t = table();
  if (!t.made) {
    // Each entry is a 15-bit random value scaled to 0..1, since 0x7FFF times the factor is about
    // 1.0.
    for (float& v : t.values) v = static_cast<float>(randomNext() & 0x7FFF) * 3.051851e-5f;
    t.index = 0;
    t.made = true;
  }
  const float v = t.values[t.index];
  // The index wraps after 1024 reads, so the sequence repeats until the table is reset.
  t.index = (t.index + 1) & 1023;
  return v;
}

bool finite3(const float p[3]) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

void drawPiece(const float a[3], const float b[3], float w0, float w1, int32_t depth) {
  const float dx = b[0] - a[0];
  const float dy = b[1] - a[1];
  const float dz = b[2] - a[2];
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Pieces of length 3000 or less are drawn directly. The negated test also draws a NaN-length
  // piece as it stands instead of splitting it.
  if (!(d > 3000.0f) || depth >= LightningBolt::kMaxDepth) {
    RayDisplay::AddLine(E_LIGHTNING, 4, a, b, w0, w1);
    return;
  }
  // The split point lies at a random fraction t along the piece. The width is interpolated at the
  // same t, so the two halves meet at one width.
  const float t = static_cast<float>(randomNext() & 0x7FFF) * 3.051851e-5f;
  float m[3] = {a[0] + dx * t, a[1] + dy * t, a[2] + dz * t};
  const float wm = w0 + (w1 - w0) * t;
  // Each axis moves by up to ±5% of the piece's length. For example, a piece 4000 long can shift
  // each coordinate by up to 200.
  for (float& c : m) c += (nextFraction() - 0.5f) * d * 0.1f;
  drawPiece(a, m, w0, wm, depth + 1);
  drawPiece(m, b, wm, w1, depth + 1);
}

float square(const TriangleVertex& p, const TriangleVertex& q) {
  const float dx = p.x - q.x;
  const float dy = p.y - q.y;
  const float dz = p.z - q.z;
  return dx * dx + dy * dy + dz * dz;
}

TriangleVertex midpoint(const TriangleVertex& p, const TriangleVertex& q) {
  return {(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f, (p.u + q.u) * 0.5f,
          (p.v + q.v) * 0.5f};
}

bool finiteTriangle(const Triangle& t) {
  for (const TriangleVertex& p : t.v) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
        !std::isfinite(p.u) || !std::isfinite(p.v)) {
      return false;
    }
  }
  return true;
}

int32_t subdivide(Triangle::Visitor& visitor, const Triangle& t, float limit, int32_t depth) {
  int32_t edge = 0;
  float longest = square(t.v[0], t.v[1]);
  for (int32_t e = 1; e < 3; ++e) {
    const float s = square(t.v[e], t.v[(e + 1) % 3]);
    if (s > longest) {
      longest = s;
      edge = e;
    }
  }
  // The limit is compared with squared lengths, so a limit of 100 stops once every edge is shorter
  // than 10.
  if (longest < limit || depth >= Triangle::kMaxDepth) return visitor.Visit(t);
  // The edge runs from vertex `edge` to the next; the opposite vertex stays
  // in both halves.
  const int32_t p = edge;
  const int32_t q = (edge + 1) % 3;
  const TriangleVertex m = midpoint(t.v[p], t.v[q]);
  Triangle first = t;
  first.v[q] = m;
  Triangle second = t;
  second.v[p] = m;
  subdivide(visitor, first, limit, depth + 1);
  // Only the last piece's result is returned; the first half's result is discarded.
  return subdivide(visitor, second, limit, depth + 1);
}

}  // namespace

namespace LightningBolt {

void Draw(const float a[3], const float b[3], float startWidth, float endWidth) {
  if (!finite3(a) || !finite3(b) || !std::isfinite(startWidth) || !std::isfinite(endWidth)) return;
  drawPiece(a, b, startWidth, endWidth, 0);
}

void ResetTable() {
  table() = BoltTable{};
}

}  // namespace LightningBolt

int32_t Triangle::Subdivide(Visitor& visitor, const Triangle& triangle, float limit) {
  // A NaN limit is refused. An infinite limit hands the triangle to the visitor whole.
  if (!finiteTriangle(triangle) || std::isnan(limit)) return 0;
  return subdivide(visitor, triangle, limit, 0);
}
