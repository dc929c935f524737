// The spatial index of a large mesh (a city, a sky dome): an octree over
// the mesh's polygons, read from <mesh>.OCT or built and written there, and
// queried each frame for the polygons of the leaves in view.
//
// .OCT (little-endian), one record per node in depth-first pre-order from
// the root: 6 f32 box (min x, y, z, max x, y, z), u8 child mask (bit 7 =
// child 0 ... bit 0 = child 7); an inner node's present children follow,
// each with its subtree; a leaf (mask 0) holds u32 n and n u32 polygon
// indices. No header; the file ends with the root's subtree.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class Mesh;
struct MeshPoly;

inline constexpr int32_t kOctreeMaxLeaves = 10000;
inline constexpr int32_t kOctreeSplitCount = 64;
inline constexpr float kOctreeSplitExtentSquared = 3.6e7f;
// Deeper than any tree the build makes over finite coordinates.
inline constexpr int32_t kOctreeMaxDepth = 64;

struct OctreeNode {
  float box[6] = {};
  int32_t ibox[6] = {};
  int32_t leafNumber = 0;
  std::vector<MeshPoly*> polygons;
  std::unique_ptr<OctreeNode> children[8];
};

// The render pipe's box test against the view volume, by its results:
// 0 culled, 1 wholly inside, 2 partly inside.
using OctreeBoxTest = int32_t (*)(const float box[6], void* context);

class Octree {
 public:
  // Reads name + ".OCT" for the mesh, or builds the tree (when the file is
  // absent, broken or made for another mesh) and writes it; prints the leaf
  // count.
  static void Load(Octree& octree, Mesh& mesh, const char* name);
  // Builds over the mesh without touching files.
  void Build(Mesh& mesh);
  // Reads a stored tree; false (with the reason) when it does not fit the
  // mesh.
  bool Read(Mesh& mesh, std::span<const uint8_t> bytes, std::string* fault);
  std::vector<uint8_t> Write() const;
  // The polygons of every leaf that meets the view, each once.
  MeshPoly** Query(int32_t* count, OctreeBoxTest test = nullptr, void* context = nullptr);
  static void Report(OctreeNode& node);
  // The serial of the last query.
  static uint32_t Serial();

  int32_t LeafCount() const { return int32_t(leaves.size()); }

  std::vector<MeshPoly*> output;
  std::unique_ptr<OctreeNode> root;
  std::vector<OctreeNode*> leaves;
  Mesh* mesh = nullptr;

 private:
  void reset(Mesh& mesh);
  void query(OctreeNode& node, bool test, OctreeBoxTest fn, void* context, int32_t* count);
};

// The render pipe's box test (render_pipe.h) is the default.
namespace RenderPipe {
int32_t TestBox(const float box[6], void* context);
}
