// The runtime mesh: shared vertices and 3- or 4-cornered polygons with
// per-corner texture coordinates and colours, a plane per polygon and an
// axis-aligned box, built from a .3DB file. Certain polygon numbers are
// markers that carry linkage and attachment points for hierarchies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/render/obj3d/polygon_vertex_flags.h"
#include "platform/os/large_block.h"

struct Matrix34;

// The per-mesh arrays: a city's run to megabytes, so they live in large
// blocks (see large_block.h).
template <class T>
using MeshArray = std::vector<T, platform::LargeBlockAllocator<T>>;

// Polygon flags.
inline constexpr uint32_t kPolyMarker = 0x1;
inline constexpr uint32_t kPolyTranslucent = 0x4;
inline constexpr uint32_t kPolySkinColour = 0x10;
inline constexpr uint32_t kPolyFlag40 = 0x40;
inline constexpr uint32_t kPolyFlag240 = 0x240;
inline constexpr uint32_t kPolyFlag400 = 0x400;
inline constexpr uint32_t kPolyHasDetail = 0x1000;
inline constexpr uint32_t kPolyThinX = 0x2000;
inline constexpr uint32_t kPolyThinY = 0x4000;
inline constexpr uint32_t kPolyThinZ = 0x8000;

// A colour as the render pipe keeps it: components 0..255 as floats and the
// packed 0xAARRGGBB word.
struct ColourRecord {
  float a = 0, r = 0, g = 0, b = 0;
  uint32_t packed = 0;
};

struct MeshVert {
  float x = 0, y = 0, z = 0;
  // Per-frame transform cache of the render pipe.
  int32_t cacheSerial = 0;
  int32_t cacheEntry = 0;
};

struct TexCoord {
  float u = 0, v = 0;
};

struct MeshPlane {
  float nx = 0, ny = 0, nz = 0;
  float invNy = 0;  // -1 / ny
  // Working space of the render pipe.
  float work[6] = {};
};

struct MeshPoly {
  MeshVert** vertices = nullptr;
  void* clipped = nullptr;
  TexCoord* uv = nullptr;
  const ColourRecord** colours = nullptr;
  uint32_t flags = 0;
  int32_t number = 0;
  uint32_t mark = 0;
  int32_t faceIndex = 0;
  MeshPlane* plane = nullptr;
  float radius = 0;  // 2 x the largest squared distance from corner 0
  float d = 0;       // -(normal . corner 0)
  int32_t texture = -1;

  int32_t Corners() const { return flags & kPolyFour ? 4 : (flags & kPolyEight ? 8 : 3); }
};

// One entry of the environment-map table: a distinct vertex, its normal and
// the texture-coordinate slots of the corners that use it.
struct EnvEntry {
  static constexpr int32_t kMaxSlots = 32;
  const MeshVert* vertex = nullptr;
  float normal[3] = {};
  int32_t slotCount = 0;
  TexCoord* slots[kMaxSlots] = {};
};

// A link marker found in a member mesh: the target number it looks for and
// where it sits.
struct LinkMarker {
  int32_t target = 0;
  float position[3] = {};
};

class Model;

class Mesh {
 public:
  // Alpha of the corner colours of meshes loaded from now on.
  static void SetDefaultAlpha(int32_t alpha);
  // name + ".3DB" through the resource libraries, every vertex and the
  // bounds times scale; null when the file is absent or refused.
  static std::unique_ptr<Mesh> Load(const char* name, float scale);
  // The same from a model already read.
  static std::unique_ptr<Mesh> FromModel(const Model& model);
  // The polygon flags a face's surface code gives: its bits 24-28, or the
  // polygon numbers that stand for them (markers 1..199 among them).
  static uint32_t SurfaceFlags(uint32_t surface, int32_t number);

  // Moves every vertex so that the lowest-numbered link target (120..139)
  // sits at the origin.
  void RecentreOnLinkTarget();
  // Polygons 100..119: (number + 20, first corner).
  std::vector<LinkMarker> CollectLinkMarkers() const;
  // The first polygon numbered 120..139 that one of the markers looks for:
  // true, with the marker's position less the polygon's first corner.
  bool FindLinkOffset(const std::vector<LinkMarker>& markers, float offset[3]) const;
  // The centroid of polygon 150 + i; false when the mesh has none.
  bool AttachPointCentroid(int32_t i, float out[3]) const;
  // Where the segment a-b meets the polygon's plane moved by offset; true
  // when that point lies inside the polygon's first triangle.
  static bool SegmentHitsPoly(const MeshPoly& polygon, const float a[3], const float b[3],
                              const float offset[3], float point[3]);
  static bool PolysShareVertex(const MeshPoly& p, const MeshPoly& q);
  void DropToBase();
  void BuildEnvTable();
  void ApplyEnvMap(const Matrix34& matrix, bool glide);

  int32_t vertexCount = 0, planeCount = 0, polygonCount = 0;
  int32_t uvSlots = 0, colourSlots = 0;
  int32_t ibox[6] = {};  // min x, y, z, max x, y, z
  float box[6] = {};
  MeshArray<MeshPoly> polygons;
  MeshArray<MeshVert> vertices;
  MeshArray<MeshVert*> cornerVertices;
  MeshArray<const ColourRecord*> cornerColours;
  // One record per distinct corner colour (file colour and translucency):
  // what the colour table interned, kept for the case where it was full.
  std::vector<ColourRecord> colourStore;
  MeshArray<TexCoord> cornerUv;
  MeshArray<MeshPlane> planes;
  int32_t bitsetBytes = 0;
  int32_t nameCount = 0;
  std::vector<const char*> names;
  std::vector<char> nameBlock;
  std::vector<EnvEntry> envTable;

 private:
  void recomputePlaneDistances();
};
