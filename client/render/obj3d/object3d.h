// The drawable instance of a 3D model: up to five detail-level meshes read
// from .3DB files, up to 30 attachment points, four skin slots, an optional
// octree for large models (cities, sky), an optional per-vertex light array
// and an optional visibility-zone bitset. Drawn through the render pipe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/octree.h"

class Sprite;
class Transform;

class Object3D {
 public:
  static constexpr int32_t kLevels = 5;
  static constexpr int32_t kMaxAttachPoints = 30;

  Object3D();
  ~Object3D();
  Object3D(const Object3D&) = delete;
  Object3D& operator=(const Object3D&) = delete;

  static void SetLoadScale(float scale);
  static float LoadScale();
  static void SetUseLod(bool on);
  static bool UseLod();
  // Alpha of the corner colours of meshes loaded from now on.
  static void SetDefaultAlpha(int32_t alpha);
  // The once-a-frame and shutdown hooks: nothing to do.
  static void FrameHook() {}
  static void ShutdownHook() {}

  // Level 0 from name.3DB (missing: the game ends), levels 1..4 from
  // name1..name4 until the first missing one; kind 2 binds textures with
  // selection and marks detail textures, kind 0 gets a light array.
  void LoadMesh(const char* name, int32_t kind, bool buildCollision);
  // False when culled or without a mesh.
  bool Draw(const Transform& transform, bool occluder);
  bool DrawTinted(const Transform& transform, uint32_t colour);
  bool DrawLod(const Transform& transform);
  void DrawCity(const Transform& transform, int32_t mode);
  void DrawSky(const Transform& transform);
  void DrawOctree(const Transform& transform);
  int32_t DrawZoned(const Transform& transform);
  void LoadOctree(int32_t flag);
  void SetVisZone(const uint8_t* bitset) { visZone_ = bitset; }
  int32_t GetPolyBitsetSize() const;
  int32_t GetPolyCount() const;
  Mesh* GetLodMesh(int32_t level) const;
  // The mesh drawn at a level (0..4), shared with the level below when the
  // level has none of its own; null without a mesh or out of range.
  Mesh* LevelMesh(int32_t level) const {
    return level >= 0 && level < kLevels ? meshes_[level] : nullptr;
  }
  // min x, y, z, max x, y, z of the level-0 mesh; null without one.
  const float* GetBounds() const;
  // The level-0 mesh's integer box; without a mesh the box given by
  // SetExtents (zero until then).
  const int32_t* Extents() const;
  void SetExtents(const int32_t extents[6]);
  void SetSkin(Sprite* skin);
  void SetSkins(Sprite* s0, Sprite* s1, Sprite* s2, Sprite* s3);
  // Gives every polygon (or those whose flags meet mask) of each distinct
  // mesh the object's one colour and ORs flagsToSet into its flags; the
  // level-0 mesh's polygon count.
  int32_t ForEachLodMesh(uint32_t flagsToSet, uint32_t colour, uint32_t mask);
  void PrepareMesh();
  // Mask 0 frees the light array; every polygon of the level-0 mesh (or
  // those whose flags meet mask) forgets its clipped vertex list.
  void FreeMeshData(uint32_t mask);
  void SetValue(int32_t value) { value_ = value; }

  const char* Name() const { return name_.c_str(); }
  // The name of an object that has no mesh (LoadMesh sets it otherwise).
  void SetName(const char* name) { name_ = name ? name : ""; }
  int32_t Kind() const { return kind_; }
  int32_t AttachCount() const { return attachCount_; }
  const float* AttachPoint(int32_t i) const { return attach_[i]; }
  Octree* GetOctree() const { return octree_.get(); }
  bool HasLightArray() const { return !lightArray_.empty(); }
  const ColourRecord& LightEntry(int32_t vertex) const { return lightArray_[size_t(vertex)]; }
  Sprite* Skin(int32_t slot) const { return skins_[slot]; }

 private:
  // The mesh of the detail band at a distance.
  Mesh* meshForDistance(int32_t distance) const;
  // Loads the object's matrices and tests the first mesh's box against the
  // view (0 outside, 1 inside, 2 partly); depth gets the box's depth.
  int32_t placeInView(const Transform& transform, bool occluder, float* depth) const;
  void lightVertices(Mesh& mesh);
  MeshPoly** query(int32_t* count);
  void submitAll(Mesh& mesh, bool inside, int32_t forcedMode, bool skins, bool useLightArray);

  std::string name_;
  int32_t attachCount_ = 0;
  float attach_[kMaxAttachPoints][3] = {};
  std::unique_ptr<Octree> octree_;
  Mesh* meshes_[kLevels] = {};
  std::vector<std::unique_ptr<Mesh>> owned_;
  const uint8_t* visZone_ = nullptr;
  int32_t value_ = 0;
  int32_t kind_ = 0;
  Sprite* skins_[4] = {};
  ColourRecord colours_[4];
  const ColourRecord* colourList_[8] = {};
  // Level-0 vertex colours lit by the sun, and per mesh the corner list
  // pointing into them.
  std::vector<ColourRecord> lightArray_;
  std::vector<std::vector<const ColourRecord*>> litCorners_;
  bool collision_ = false;
  int32_t extents_[6] = {};
};
