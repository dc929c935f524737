// The ground collision hash: which ground polygons lie over an x, z. The
// ground polygons of the city mesh are sorted into 128 x 128 cells of 4096
// units over the x/z plane; height queries, surface lists, segment traces
// and the contact test of ground-following objects read one cell each.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "client/sim/angle_math.h"
#include "client/sim/ground/collision_mesh.h"

class PhysicalObject;
class Transform;

// Polygon kinds of the key records.
enum GroundKind : int32_t {
  kKindNone = 0,
  kKindFloor = 1,
  kKindCeiling = 2,
  kKindFloorSteep = 3,
  kKindWallX = 5,
  kKindWallZ = 6,
  kKindSlopeX = 7,
  kKindSlopeZ = 8,
};

// Per polygon: lowest and highest y (top and bottom, y grows downward) and
// the kind.
struct GroundKeyRecord {
  int32_t minY = 0;
  int32_t maxY = 0;
  int32_t kind = 0;
  bool operator==(const GroundKeyRecord&) const = default;
};

struct GroundBounds {
  int32_t minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
};

namespace CollisionMesh {
// One key record per polygon of a model's collision mesh, by the ground's rule.
std::vector<GroundKeyRecord> BuildBounds(const CollisionMeshView& mesh);
}  // namespace CollisionMesh

namespace GroundHash {
inline constexpr int32_t kCells = 16384;
inline constexpr int32_t kNoHeight = 999999999;

// The key record and integer bounding box of one polygon.
void RecordFor(const CollisionMeshView& mesh, const MeshPolygon& poly, GroundKeyRecord* record,
               GroundBounds* bounds);

void Reset();
void Free();

// Takes the mesh and builds the key records and bounds, then the cells.
void BuildFromMesh(const CollisionMeshView& mesh);
// Builds the cells from the records and bounds already held.
void Build();
// The same tables, found cell by cell over every polygon: the slow build,
// kept to check the binned one against.
void BuildCellByCell();

// The tables, for the cache file and tests.
const CollisionMeshView& Mesh();
std::vector<GroundKeyRecord>& Records();
std::vector<GroundBounds>& Bounds();
std::array<uint32_t, kCells>& CellStarts();
std::array<int16_t, kCells>& CellCounts();
std::vector<uint32_t>& IndexList();
void SetMesh(const CollisionMeshView& mesh);
// The flags of the mesh's polygons changed (a building gone): the queries
// look at them afresh.
void PolygonFlagsChanged();
std::span<const uint32_t> CellPolygons(int32_t cell);

int32_t CellIndex(int32_t x, int32_t z);
int32_t HeightAt(int32_t x, int32_t z);
int32_t Probe(int32_t x, int32_t y, int32_t z, int32_t* height, const MeshPolygon** polygon);
int32_t CellsNear(int32_t x, int32_t z, int32_t out[9]);
int32_t MinHeightOverRect(int32_t x0, int32_t x1, int32_t z0, int32_t z1);
// Spans as (top, bottom) pairs, top down; at most kMaxSurfaces pairs.
inline constexpr int32_t kMaxSurfaces = 32;
int32_t SurfacesAt(int32_t* out, int32_t x, int32_t z);
int32_t SurfacesByKind(int32_t* out, int32_t x, int32_t z);
int32_t RandomSurface(int32_t x, int32_t z);

int32_t GroundContact(PhysicalObject& object, const MeshPolygon** out);
// The object against the collision mesh of another object (a platform)
// placed by the transform, in the platform's frame: 1 when a floor of the
// mesh lies under the object (its ground height is then that floor, in the
// world), else 0. The object's wall list is refilled; ceiling gets the
// lowest ceiling above it.
int32_t PlatformContact(const CollisionMeshView& mesh, std::span<const GroundKeyRecord> records,
                        const Transform& placement, PhysicalObject& object, int32_t* ceiling);
void ReflectVelocity(const MeshPolygon* polygon, int32_t velocity[3], float factor);
bool TraceSegment(const WorldPoint& a, const WorldPoint& b, bool debug);
bool SegmentClear(const WorldPoint& a, const WorldPoint& b, bool debug);
}  // namespace GroundHash

// A walk along a segment in steps of at most 512 units along the longer
// horizontal axis, testing the ground polygons at each step.
class Trajectory {
 public:
  void Init(const WorldPoint& start, const WorldPoint& end, int32_t mode);
  void Init(const WorldPoint& start, const int32_t stepVelocity[3], int32_t steps, int32_t mode);
  // 0 running, 1 hit a polygon (kept in hit), 2 reached the end.
  int32_t Step();

  WorldPoint position{0, 0, 0};
  WorldPoint end{0, 0, 0};
  int64_t step[3] = {};
  int64_t stepsLeft = 0;
  int32_t mode = 0;
  const MeshPolygon* hit = nullptr;
  WorldPoint hitPoint{0, 0, 0};
};
