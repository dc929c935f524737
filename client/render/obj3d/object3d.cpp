/*
 * Loads a model's detail-level meshes into an Object3D and submits their polygons to the render
 * pipe in several ways. LoadMesh fills meshes_ with one mesh per detail level, owned by owned_,
 * and builds an optional sun-lit light array with per-mesh corner lists pointing into it. Draw,
 * DrawTinted and DrawLod place the object, test its box, choose a level by depth and pass each
 * polygon to submitAll, which may swap in another corner colour list for the duration of one
 * submission. DrawCity, DrawSky, DrawOctree and DrawZoned draw large models through the octree
 * built by LoadOctree. The load scale and the detail switch are process-wide and apply to every
 * object.
 */
#include "client/render/obj3d/object3d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "client/render/obj3d/sprite.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/render/transform.h"

namespace {
float gLoadScale = 1.0f;
bool gUseLod = true;
// Polygon flag bit that forced-opaque drawing in submitAll skips alongside markers.
constexpr uint32_t kPolyDetailSkip = 0x2;

float clampChannel(float c) {
  return c < 0.0f ? 0.0f : (c > 255.0f ? 255.0f : c);
}

// Packs channels as A, R, G, B from high byte to low; each is clamped to 0..255 first so that an
// out-of-range float cannot spill into the next byte.
uint32_t packRecord(const ColourRecord& c) {
  return uint32_t(clampChannel(c.a)) << 24 | uint32_t(clampChannel(c.r)) << 16 |
         uint32_t(clampChannel(c.g)) << 8 | uint32_t(clampChannel(c.b));
}

// Swaps a polygon's colour list for the call and puts it back.
struct ColourSwap {
  MeshPoly& poly;
  const ColourRecord** saved;
  // A null list leaves the polygon's own colours in place; the destructor restores the saved list
  // in either case, so a polygon never keeps a borrowed list after its submission.
  ColourSwap(MeshPoly& p, const ColourRecord** list) : poly(p), saved(p.colours) {
    if (list) poly.colours = list;
  }
  ~ColourSwap() { poly.colours = saved; }
};
}  // namespace

Object3D::Object3D() = default;
Object3D::~Object3D() = default;

void Object3D::SetLoadScale(float scale) {
  gLoadScale = scale;
}
float Object3D::LoadScale() {
  return gLoadScale;
}
void Object3D::SetUseLod(bool on) {
  gUseLod = on;
}
bool Object3D::UseLod() {
  return gUseLod;
}
void Object3D::SetDefaultAlpha(int32_t alpha) {
  Mesh::SetDefaultAlpha(alpha);
}

void Object3D::LoadMesh(const char* name, int32_t kind, bool buildCollision) {
  name_ = name ? name : "";
  auto level0 = Mesh::Load(name_.c_str(), gLoadScale);
  if (!level0) {
    const std::string detail = "Failed to load 3d mesh '" + name_ + "'\n";
    RenderFatal("Missing application data file.", detail.c_str(), "GameClient\\obj3d\\object",
                103);
    return;
  }
  owned_.clear();
  owned_.push_back(std::move(level0));
  Mesh* base = owned_[0].get();
  // Every level starts as the base mesh, so a level without its own file draws the nearest lower
  // level.
  for (Mesh*& m : meshes_) m = base;
  octree_.reset();
  kind_ = kind;
  attachCount_ = 0;
  // attach_ is filled densely: a failed centroid neither advances attachCount_ nor leaves a gap.
  // Example: if only points 0 and 5 exist, they land in attach_[0] and attach_[1].
  for (int32_t i = 0; i < kMaxAttachPoints; ++i) {
    if (base->AttachPointCentroid(i, attach_[attachCount_])) ++attachCount_;
  }
  const char* const* names = base->names.empty() ? nullptr : base->names.data();
  // Kind 2 binds only the level-0 mesh and never loads further levels.
  if (kind == 2) {
    for (MeshPoly& p : base->polygons) {
      TextureDb::BindPolygonTexture(p, names, base->nameCount, true);
      if (TextureDb::GetInfo(p.texture, nullptr) != 0) {
        p.flags |= kPolyHasDetail;
      } else {
        p.flags &= ~kPolyHasDetail;
      }
    }
  } else {
    for (int32_t level = 1; level < kLevels; ++level) {
      auto mesh = Mesh::Load((name_ + std::to_string(level)).c_str(), gLoadScale);
      if (!mesh) break;
      // A found level also covers every higher level until a later file replaces it. Example: with
      // name1 and name2 present but not name3, meshes_ becomes {m0, m1, m2, m2, m2}.
      for (int32_t k = level; k < kLevels; ++k) meshes_[k] = mesh.get();
      owned_.push_back(std::move(mesh));
    }
    for (auto& m : owned_) {
      const char* const* n = m->names.empty() ? nullptr : m->names.data();
      for (MeshPoly& p : m->polygons) TextureDb::BindPolygonTexture(p, n, m->nameCount, false);
    }
  }
  lightArray_.clear();
  litCorners_.clear();
  if (kind == 0) {
    size_t most = 0;
    for (auto& m : owned_) most = std::max(most, m->vertices.size());
    // One array sized to the largest vertex count serves all levels; a vertex is keyed by its
    // index within whichever mesh is drawn.
    lightArray_.assign(most, ColourRecord{});
    for (auto& m : owned_) {
      std::vector<const ColourRecord*> corners(m->cornerVertices.size());
      for (size_t c = 0; c < corners.size(); ++c)
        corners[c] = &lightArray_[size_t(m->cornerVertices[c] - m->vertices.data())];
      litCorners_.push_back(std::move(corners));
    }
  }
  collision_ = buildCollision;
}

void Object3D::FreeMeshData(uint32_t mask) {
  if (!meshes_[0]) return;
  if (mask == 0) {
    // Swapping with an empty vector releases the capacity, not just the size; with the array
    // empty, Draw stops using the light array.
    std::vector<ColourRecord>().swap(lightArray_);
    litCorners_.clear();
  }
  for (MeshPoly& p : meshes_[0]->polygons)
    if (mask == 0 || (p.flags & mask) != 0) p.clipped = nullptr;
}

Mesh* Object3D::meshForDistance(int32_t distance) const {
  // Depth is divided into bands of 16384. Example: distance 40000 gives band 2, which maps to
  // level 3; any band of 3 or more uses level 4; with detail off or a distance of 0 or less, level
  // 0.
  const int32_t band = gUseLod && distance > 0 ? distance / 16384 : 0;
  static constexpr int32_t kLevelOfBand[4] = {0, 1, 3, 4};
  return meshes_[kLevelOfBand[std::min(band, 3)]];
}

// Sun lighting into the light array for the polygons of the mesh.
void Object3D::lightVertices(Mesh& mesh) {
  const float* sun = RenderPipe::ObjectSun();
  const float span = RenderPipe::SunSpan();
  const ColourRecord& light = RenderPipe::GetLightColour();
  const ColourRecord& ambient = RenderPipe::GetAmbientColour();
  for (MeshPoly& p : mesh.polygons) {
    if (!p.plane || (p.flags & (kPolyMarker | kPolyTranslucent)) != 0) continue;
    // Plane distance of the sun point; intensity runs from 0 at d = -span to 256 at d = 0.
    // Example: span 100, d = -50 gives 128.
    const float d = p.plane->nx * sun[0] + p.plane->ny * sun[1] + p.plane->nz * sun[2] + p.d;
    const float intensity = (d + span) * 256.0f / span;
    ColourRecord c;
    c.a = 255.0f;
    c.r = clampChannel(light.r * intensity + ambient.r);
    c.g = clampChannel(light.g * intensity + ambient.g);
    c.b = clampChannel(light.b * intensity + ambient.b);
    c.packed = packRecord(c);
    for (int32_t k = 0; k < p.Corners(); ++k) {
      // A polygon's vertex index comes from its offset in the mesh's vertex array; indices beyond
      // the light array are skipped.
      const size_t v = size_t(p.vertices[k] - mesh.vertices.data());
      if (v < lightArray_.size()) lightArray_[v] = c;
    }
  }
}

void Object3D::submitAll(Mesh& mesh, bool inside, int32_t forcedMode, bool skins,
                         bool useLightArray) {
  const std::vector<const ColourRecord*>* lit = nullptr;
  if (useLightArray) {
    // The corner list of the mesh is found by matching it against owned_, whose order litCorners_
    // follows.
    for (size_t i = 0; i < owned_.size(); ++i) {
      if (owned_[i].get() == &mesh) lit = &litCorners_[i];
    }
  }
  for (MeshPoly& p : mesh.polygons) {
    const ColourRecord** list = nullptr;
    // Priority: the tint list in forced translucent mode, then the first skin's corner colours for
    // skin-coloured polygons, then the lit corners.
    if (forcedMode == RenderPipe::kModeTranslucent && colourList_[0]) {
      list = colourList_;
    } else if (skins && (p.flags & kPolySkinColour) != 0 && skins_[0]) {
      list = skins_[0]->corners;
    } else if (lit && !lit->empty()) {
      // The polygon's offset into the mesh's cornerColours locates its run of entries in the lit
      // corner list, which is laid out in the same order.
      list = const_cast<const ColourRecord**>(lit->data() + (p.colours - mesh.cornerColours.data()));
    }
    // The swap is made before the skip test below, and its destructor restores the list on every
    // path, the skip included.
    ColourSwap swap(p, list);
    const int32_t mode = forcedMode >= 0 ? forcedMode
                         : (p.flags & kPolyTranslucent) ? RenderPipe::kModeTranslucent
                                                        : RenderPipe::kModeOpaque;
    // Forced opaque drawing leaves out markers and polygons flagged kPolyDetailSkip.
    if (forcedMode == RenderPipe::kModeOpaque && (p.flags & (kPolyMarker | kPolyDetailSkip)))
      continue;
    if (inside) {
      RenderPipe::SubmitPolyInside(p, mode);
    } else {
      RenderPipe::SubmitPoly(p, mode);
    }
  }
}

int32_t Object3D::placeInView(const Transform& transform, bool occluder, float* depth) const {
  const Mesh* base = meshes_[0];
  RenderPipe::SetObjectSpace(transform.working);
  RenderPipe::LoadMatrix(transform.world);
  // The box of level 0 is tested whatever level is drawn later.
  return RenderPipe::TestBox(depth, occluder, base->box[0], base->box[1], base->box[2],
                             base->box[3], base->box[4], base->box[5]);
}

bool Object3D::Draw(const Transform& transform, bool occluder) {
  if (!meshes_[0]) return false;
  float depth = 0.0f;
  const int32_t box = placeInView(transform, occluder, &depth);
  if (box == 0) return false;
  // The depth is clamped before rounding so that the conversion to int32_t stays in range; a
  // non-finite depth selects level 0.
  const int32_t distance = std::isfinite(depth) ? int32_t(std::lround(std::clamp(depth, -2e9f, 2e9f))) : 0;
  Mesh* mesh = meshForDistance(distance);
  RenderPipe::SetSkinSlots(skins_[0], skins_[1], skins_[2], skins_[3]);
  const bool lit = !lightArray_.empty();
  if (lit) {
    // Lights only the mesh chosen for this distance, rewriting the shared light array each time
    // the object is drawn.
    lightVertices(*mesh);
    RenderPipe::LoadMatrix(transform.world);
  }
  // The environment map is applied only after PrepareMesh has built the table for that mesh.
  if (!mesh->envTable.empty()) mesh->ApplyEnvMap(transform.world, GlideRendererChosen());
  // A translucent colour list only for DrawTinted.
  colourList_[0] = nullptr;
  submitAll(*mesh, box == 1, -1, true, lit);
  return true;
}

bool Object3D::DrawTinted(const Transform& transform, uint32_t colour) {
  if (!meshes_[0]) return false;
  float depth = 0.0f;
  const int32_t box = placeInView(transform, false, &depth);
  if (box == 0) return false;
  Mesh* mesh = meshForDistance(std::isfinite(depth) ? int32_t(std::clamp(depth, -2e9f, 2e9f)) : 0);
  ColourRecord tint;
  tint.a = float(colour >> 24);
  tint.r = float((colour >> 16) & 0xFF);
  tint.g = float((colour >> 8) & 0xFF);
  tint.b = float(colour & 0xFF);
  tint.packed = colour;
  // colours_ is shared with ForEachLodMesh, so polygons pointed at it there take on this tint as
  // well.
  for (int i = 0; i < 4; ++i) colours_[i] = tint;
  // Eight entries cycling through the four colours, enough for any corner index a polygon uses.
  for (int i = 0; i < 8; ++i) colourList_[i] = &colours_[i & 3];
  RenderPipe::SetSkinSlots(skins_[0], skins_[1], skins_[2], skins_[3]);
  submitAll(*mesh, box == 1, RenderPipe::kModeTranslucent, false, false);
  // Cleared again so that a later submitAll call does not pick up this tint.
  colourList_[0] = nullptr;
  return true;
}

bool Object3D::DrawLod(const Transform& transform) {
  if (!meshes_[0]) return false;
  float depth = 0.0f;
  const int32_t box = placeInView(transform, false, &depth);
  if (box == 0) return false;
  Mesh* mesh = meshForDistance(std::isfinite(depth) ? int32_t(std::clamp(depth, -2e9f, 2e9f)) : 0);
  colourList_[0] = nullptr;
  submitAll(*mesh, box == 1, RenderPipe::kModeOpaque, false, false);
  return true;
}

MeshPoly** Object3D::query(int32_t* count) {
  *count = 0;
  // Without an octree no polygon is listed and count stays 0.
  if (!octree_) return nullptr;
  return octree_->Query(count, RenderPipe::TestBox, nullptr);
}

namespace {
// A zone row has one bit per polygon of the mesh, by its index in the mesh:
// the numbers the model compiler gives faces are shared by a material or a
// building and would say nothing of one polygon.
bool inZone(const uint8_t* zone, int32_t bytes, const MeshPoly& p) {
  if (!zone) return true;
  const int32_t n = p.faceIndex;
  // A polygon outside the bitset, or one without a valid index, is drawn. Example: index 10 reads
  // byte 1, bit 2.
  if (n < 0 || (n >> 3) >= bytes) return true;
  return (zone[n >> 3] & (1u << (n & 7))) != 0;
}
}  // namespace

void Object3D::DrawCity(const Transform& transform, int32_t mode) {
  if (!meshes_[0]) return;
  RenderPipe::SetObjectSpace(transform.working);
  RenderPipe::LoadMatrix(transform.world);
  // Translation column of the working matrix: the object's position, around which nearby lights
  // are gathered.
  const float at[3] = {transform.working.m[3], transform.working.m[7], transform.working.m[11]};
  if (RenderPipe::DynamicLightingOn()) {
    DynamicLight::GatherNear(at, true, nullptr);
    DynamicLight::SetLightMatrix(transform.working);
    DynamicLight::TransformGathered();
  }
  RenderPipe::SetSkinSlots(skins_[0], skins_[1], skins_[2], skins_[3]);
  int32_t count = 0;
  MeshPoly** polys = query(&count);
  // Zero when there is no zone, in which case inZone passes every polygon.
  const int32_t zoneBytes = visZone_ ? GetPolyBitsetSize() : 0;
  for (int32_t i = 0; i < count; ++i) {
    MeshPoly& p = *polys[i];
    if (!inZone(visZone_, zoneBytes, p)) continue;
    // Translucent polygons keep the translucent mode whatever mode the caller asked for.
    ColourSwap swap(p, (p.flags & kPolySkinColour) && skins_[0] ? skins_[0]->corners : nullptr);
    RenderPipe::SubmitPoly(p, (p.flags & kPolyTranslucent) ? RenderPipe::kModeTranslucent : mode);
  }
  // Released even when dynamic lighting is off and nothing was gathered.
  DynamicLight::ReleaseGathered();
}

void Object3D::DrawSky(const Transform& transform) {
  if (!meshes_[0]) return;
  RenderPipe::SetObjectSpace(transform.working);
  RenderPipe::LoadMatrix(transform.world);
  // Sky depth is switched on only for these submissions and switched off before returning.
  RenderPipe::SetSkyDepth(true);
  int32_t count = 0;
  MeshPoly** polys = query(&count);
  for (int32_t i = 0; i < count; ++i) RenderPipe::SubmitPoly(*polys[i], RenderPipe::kModeSky);
  RenderPipe::SetSkyDepth(false);
}

void Object3D::DrawOctree(const Transform& transform) {
  if (!meshes_[0]) return;
  RenderPipe::SetObjectSpace(transform.working);
  RenderPipe::LoadMatrix(transform.world);
  int32_t count = 0;
  MeshPoly** polys = query(&count);
  for (int32_t i = 0; i < count; ++i) RenderPipe::SubmitPoly(*polys[i], RenderPipe::kModeOpaque);
}

int32_t Object3D::DrawZoned(const Transform& transform) {
  if (!meshes_[0]) return 0;
  RenderPipe::SetObjectSpace(transform.working);
  RenderPipe::LoadMatrix(transform.world);
  int32_t count = 0, kept = 0;
  MeshPoly** polys = query(&count);
  // Returns the sum of SubmitPoly's results over every polygon the octree lists.
  for (int32_t i = 0; i < count; ++i) kept += RenderPipe::SubmitPoly(*polys[i], RenderPipe::kModeRaster);
  return kept;
}

void Object3D::LoadOctree(int32_t) {
  if (!meshes_[0]) return;
  // The flag argument is not used; any earlier tree is replaced, and Octree::Load reads name_.OCT
  // or builds and writes it.
  octree_ = std::make_unique<Octree>();
  Octree::Load(*octree_, *meshes_[0], name_.c_str());
}

int32_t Object3D::GetPolyBitsetSize() const {
  // One bit per polygon, rounded up: 13 polygons need 2 bytes.
  return meshes_[0] ? (meshes_[0]->polygonCount + 7) / 8 : 0;
}

int32_t Object3D::GetPolyCount() const {
  return meshes_[0] ? meshes_[0]->polygonCount : 0;
}

Mesh* Object3D::GetLodMesh(int32_t level) const {
  if (level < 0 || level >= kLevels) return nullptr;
  if (level == 0) return meshes_[0];
  // A level that shares its mesh with the level below reports null, so callers see only distinct
  // meshes.
  return meshes_[level] != meshes_[level - 1] ? meshes_[level] : nullptr;
}

const float* Object3D::GetBounds() const {
  return meshes_[0] ? meshes_[0]->box : nullptr;
}

const int32_t* Object3D::Extents() const {
  // extents_ answers only while no mesh is loaded.
  return meshes_[0] ? meshes_[0]->ibox : extents_;
}

void Object3D::SetExtents(const int32_t extents[6]) {
  for (int i = 0; i < 6; ++i) extents_[i] = extents[i];
}

void Object3D::SetSkin(Sprite* skin) {
  for (Sprite*& s : skins_) s = skin;
}

void Object3D::SetSkins(Sprite* s0, Sprite* s1, Sprite* s2, Sprite* s3) {
  skins_[0] = s0;
  skins_[1] = s1;
  skins_[2] = s2;
  skins_[3] = s3;
}

int32_t Object3D::ForEachLodMesh(uint32_t flagsToSet, uint32_t colour, uint32_t mask) {
  ColourRecord c;
  c.a = float(colour >> 24);
  c.r = float((colour >> 16) & 0xFF);
  c.g = float((colour >> 8) & 0xFF);
  c.b = float(colour & 0xFF);
  c.packed = colour;
  // Every corner list set below points into colours_, so a later change to colours_ recolours
  // these polygons.
  for (ColourRecord& r : colours_) r = c;
  for (auto& m : owned_) {
    for (MeshPoly& p : m->polygons) {
      if (mask != 0 && (p.flags & mask) == 0) continue;
      // Overwrites the entries of the polygon's own corner list rather than swapping the list, so
      // the change lasts beyond this call.
      for (int32_t k = 0; k < p.Corners(); ++k) p.colours[k] = &colours_[k & 3];
      p.flags |= flagsToSet;
    }
  }
  return GetPolyCount();
}

void Object3D::PrepareMesh() {
  // Builds only the level-0 table; Draw applies an environment map only to a mesh whose table is
  // not empty.
  if (meshes_[0]) meshes_[0]->BuildEnvTable();
}
