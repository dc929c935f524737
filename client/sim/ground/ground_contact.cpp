// The contact test of ground-following objects: the ground under the
// feet, the ceiling over the head and the walls beside the body, from the
// ground hash's cells or from the mesh of a platform; and the bounce off a
// polygon.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/ground/ground_hash_internal.h"
#include "client/sim/ground/ground_probe.h"
#include "client/sim/physical_object.h"

using namespace ground_hash_detail;

namespace {
// How much of each cell's blocks the contact test asks for ahead.
constexpr size_t kPrefetchBytes = 512;

void addWall(PhysicalObject& o, const MeshPolygon* poly, bool ceiling) {
  if (o.wallCount < 4) o.walls[o.wallCount++] = poly;
  if (ceiling) o.clearDirection = 1;
}

// A wall of kind k (along x or z) beside an object at x, z whose feet are at
// foot: when its plane passes near the waist (or the probe says it does) and
// its outline covers the object at knee, waist or head level, it joins the
// object's walls.
void touchWall(PhysicalObject& o, const CollisionMeshView& mesh, const MeshPolygon& poly, int32_t k,
               int32_t x, int32_t z, int64_t foot) {
  const int64_t knee = foot - 320, waist = foot - 640, head = foot - 960;
  const WorldPoint at{x, static_cast<int32_t>(waist), z};
  const int32_t side = o.probe ? o.probe->ClassifyPlane(at, poly)
                               : (std::fabs(planeSide(poly, x, waist, z)) < 100.0 ? 3 : 0);
  if (side == 0) return;
  const auto outline = PolygonVertices(mesh, poly);
  const float fx = static_cast<float>(x), fz = static_cast<float>(z);
  for (int64_t level : {knee, waist, head}) {
    const bool in = k == kKindWallX ? InsideXY(outline, fx, static_cast<float>(level))
                                    : InsideZY(outline, fz, static_cast<float>(level));
    if (in) {
      addWall(o, &poly, false);
      return;
    }
  }
}
}  // namespace

namespace GroundHash {

int32_t GroundContact(PhysicalObject& o, const MeshPolygon** out) {
  *out = nullptr;
  int64_t groundLimit = 1600;
  int64_t ceilingLimit = 12800;
  int32_t result = 0;
  int32_t found = o.position.y;
  int32_t groundKind = kKindNone;
  const MeshPolygon* ground = nullptr;
  const MeshPolygon* ceiling = nullptr;
  int32_t ceilingHeight = 0;
  o.wallCount = 0;
  o.clearDirection = 0;
  const bool sample = o.probe && o.probe->SampleDue();
  const int32_t x = o.position.x, z = o.position.z;
  const int64_t foot = int64_t{o.position.y} - 40;
  const int64_t knee = foot - 320, head = foot - 960;
  const float fx = static_cast<float>(x), fz = static_cast<float>(z);
  const CollisionMeshView& mesh = gHash.mesh;

  // One entry that passed the first look: its plane and outline.
  auto visit = [&](int32_t k, uint32_t p) {
    const MeshPolygon& poly = mesh.polygons[p];
    if (k == kKindFloor || k == kKindFloorSteep || k == kKindSlopeX || k == kKindSlopeZ) {
      const int32_t h = PlaneHeightAt(poly, x, z);
      const int64_t dist = std::llabs(h - knee);
      const bool steep = k == kKindSlopeX || k == kKindSlopeZ;
      const bool underLimit = dist < groundLimit;
      if (underLimit && insideXZ(p, x, z)) {
        groundLimit = dist;
        o.groundHeight = h;
        o.groundPolygon = &poly;
        ground = &poly;
        result = 1;
        found = h;
        groundKind = k;
      }
      if (sample && (!steep || underLimit)) {
        o.probe->SampleTriangle(mesh, x, static_cast<int32_t>(foot), z, poly);
      }
      if (!steep) return;
    }
    if (k == kKindCeiling || k == kKindSlopeX || k == kKindSlopeZ) {
      const int32_t h = PlaneHeightAt(poly, x, z);
      const int64_t dist = std::llabs(h - head);
      if (dist < ceilingLimit && insideXZ(p, x, z)) {
        ceilingLimit = dist;
        ceiling = &poly;
        ceilingHeight = h;
      }
      return;
    }
    if (k == kKindWallX || k == kKindWallZ) touchWall(o, mesh, poly, k, x, z, foot);
  };

  int32_t cells[9];
  const int32_t nCells = cellsNear(x, z, cells);
  // Below the lowest foot every entry lies beneath the object.
  const bool reachable = foot >= std::numeric_limits<int32_t>::min();
#if defined(__SSE2__)
  if (!gHash.entriesValid) buildEntries();
  if (!sample && reachable && gHash.tagged) {
    // Beyond the cell the point lies in, only walls can add to what that
    // cell gives, unless a floor strays from a neighbour into it.
    const bool inGrid = x >= -kBorder && x <= kBorder && z >= -kBorder && z <= kBorder;
    const bool wallsBeyond = inGrid && !gHash.strays[static_cast<size_t>(cells[0])];
    // The cells, and then the polygons and outlines of the entries that
    // pass, lie apart in memory: ask for them early, then visit the entries
    // in the cells' order.
    const ContactBlock* first[9];
    const ContactBlock* last[9];
    for (int32_t ci = 0; ci < nCells; ++ci) {
      const size_t c = static_cast<size_t>(cells[ci]);
      if (ci > 0 && wallsBeyond) {
        first[ci] = gHash.wallBlocks.data() + gHash.wallBlockStarts[c];
        last[ci] = gHash.wallBlocks.data() + gHash.wallBlockStarts[c + 1];
      } else {
        first[ci] = gHash.blocks.data() + gHash.blockStarts[c];
        last[ci] = gHash.blocks.data() + gHash.blockStarts[c + 1];
      }
      const char* at = reinterpret_cast<const char*>(first[ci]);
      const size_t bytes = std::min<size_t>(
          static_cast<size_t>(last[ci] - first[ci]) * sizeof(ContactBlock), kPrefetchBytes);
      for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(at + b);
    }
    constexpr int32_t kBatch = 32;
    uint32_t tags[kBatch];
    int32_t pending = 0;
    auto flush = [&] {
      for (int32_t i = 0; i < pending; ++i)
        visit(static_cast<int32_t>(tags[i] >> kTagKindShift), tags[i] & kTagPolygonMask);
      pending = 0;
    };
    const MeshVertex* vertices = mesh.vertices.data();
    // Four entries at a time: off the extent (walls only along their own
    // axis), wholly above the head or below the feet, or passed over.
    const __m128 vx = _mm_set1_ps(fx), vz = _mm_set1_ps(fz);
    const __m128i vFoot = _mm_set1_epi32(static_cast<int32_t>(foot));
    const __m128i vHead = _mm_set1_epi32(
        static_cast<int32_t>(std::max<int64_t>(head, std::numeric_limits<int32_t>::min())));
    for (int32_t ci = 0; ci < nCells; ++ci) {
      for (const ContactBlock* b = first[ci]; b != last[ci]; ++b) {
        const __m128 off = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(vx, _mm_load_ps(b->minX)),
                                               _mm_cmpgt_ps(vx, _mm_load_ps(b->maxX))),
                                     _mm_or_ps(_mm_cmplt_ps(vz, _mm_load_ps(b->minZ)),
                                               _mm_cmpgt_ps(vz, _mm_load_ps(b->maxZ))));
        const __m128i band = _mm_or_si128(
            _mm_cmplt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(b->maxY)), vHead),
            _mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(b->minY)), vFoot));
        uint32_t keep =
            ~static_cast<uint32_t>(_mm_movemask_ps(_mm_or_ps(off, _mm_castsi128_ps(band)))) & 0xF;
        while (keep) {
          const int lane = __builtin_ctz(keep);
          keep &= keep - 1;
          tags[pending] = b->tag[lane];
          __builtin_prefetch(&mesh.polygons[b->tag[lane] & kTagPolygonMask]);
          __builtin_prefetch(vertices + b->firstVertex[lane]);
          if (++pending == kBatch) flush();
        }
      }
    }
    flush();
  } else
#endif
  {
    for (int32_t ci = 0; ci < nCells && reachable; ++ci) {
      const bool ascending = ascendingCell(cells[ci]);
      for (const CellEntry& e : cellEntries(cells[ci])) {
        // The rest of an ascending cell lies below the feet.
        if (ascending && e.minY > foot && e.minY < 0x40000) break;
        // A point beside a polygon's extent touches it only through the
        // probe's samples; walls are beside it only along their own axis.
        const bool xOff = (fx < e.minX) | (fx > e.maxX);
        const bool zOff = (fz < e.minZ) | (fz > e.maxZ);
        const bool beside = ((e.testX & xOff) | (e.testZ & zOff)) &
                            !(sample & (e.kind != kKindWallX) & (e.kind != kKindWallZ));
        if ((e.maxY < head) | (e.minY > foot) | beside | e.skip) continue;
        visit(e.kind, e.polygon);
      }
    }
  }
  if ((groundKind == kKindSlopeX || groundKind == kKindSlopeZ) && o.position.y > found) {
    if (ground->ny <= 0) {
      result = 2;
    } else {
      addWall(o, ground, false);
    }
  }
  if (ceiling) {
    const int64_t lo = std::min({int64_t{o.position.y}, int64_t{found}, int64_t{o.saved.y}});
    const int64_t hi = std::max(int64_t{o.position.y}, int64_t{o.saved.y});
    if (ceilingHeight >= lo - 960 - 200 && ceilingHeight <= hi - 960 + 200)
      addWall(o, ceiling, true);
  }
  *out = ground;
  return result;
}

int32_t PlatformContact(const CollisionMeshView& mesh, std::span<const GroundKeyRecord> records,
                        const Transform& placement, PhysicalObject& o, int32_t* ceiling) {
  // Into the platform's frame: the placement is rigid, so its inverse is the
  // transposed rotation after the translation.
  const float* m = placement.local.m;
  const double px = static_cast<double>(o.position.x) - m[3],
               py = static_cast<double>(o.position.y) - m[7],
               pz = static_cast<double>(o.position.z) - m[11];
  const int32_t lx = roundToInt32(m[0] * px + m[4] * py + m[8] * pz);
  const int32_t ly = roundToInt32(m[1] * px + m[5] * py + m[9] * pz);
  const int32_t lz = roundToInt32(m[2] * px + m[6] * py + m[10] * pz);
  const int64_t foot = int64_t{ly} - 40;
  int32_t out = -2147483647;
  int32_t best = 2147483647;
  const MeshPolygon* floor = nullptr;
  int32_t floorKindFound = kKindNone;
  o.wallCount = 0;
  o.clearDirection = 0;
  const float fx = static_cast<float>(lx), fz = static_cast<float>(lz);
  const size_t n = std::min(records.size(), mesh.polygons.size());
  for (size_t p = 0; p < n; ++p) {
    const MeshPolygon& poly = mesh.polygons[p];
    if (poly.flags & kPolySkip) continue;
    const int32_t k = records[p].kind;
    const auto outline = PolygonVertices(mesh, poly);
    if (floorKind(k)) {
      const int32_t h = PlaneHeightAt(poly, lx, lz);
      if (h < best && InsideXZ(outline, fx, fz)) {
        best = h;
        floor = &poly;
        floorKindFound = k;
      }
    }
    if (k == kKindCeiling || k == kKindSlopeX || k == kKindSlopeZ) {
      const int32_t h = PlaneHeightAt(poly, lx, lz);
      if (h > out && InsideXZ(outline, fx, fz)) out = h;
    }
    if (k == kKindWallX || k == kKindWallZ) touchWall(o, mesh, poly, k, lx, lz, foot);
  }
  if (floor && (floorKindFound == kKindSlopeX || floorKindFound == kKindSlopeZ))
    addWall(o, floor, false);
  // Back to the world, at the object's own x and z.
  auto toWorld = [&](int32_t y) {
    const float local[3] = {fx, static_cast<float>(y), fz};
    float world[3];
    placement.TransformPoint(local, world);
    return truncToInt32(world[1]);
  };
  o.groundHeight = toWorld(floor ? best : ly);
  if (ceiling) *ceiling = toWorld(out);
  return floor ? 1 : 0;
}

void ReflectVelocity(const MeshPolygon* polygon, int32_t v[3], float factor) {
  if (!polygon) return;
  const double n[3] = {polygon->nx, polygon->ny, polygon->nz};
  const double t = 2.0 * (v[0] * n[0] + v[1] * n[1] + v[2] * n[2]);
  for (int i = 0; i < 3; ++i) v[i] = truncToInt32((v[i] - t * n[i]) * factor);
}

}  // namespace GroundHash
