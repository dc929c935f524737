// The renderer's shared assets as the world uses them: meshes, hierarchies,
// sprites, texture databases, the sprite pass and deferred visibility.
#pragma once

#include <cstdint>
#include <vector>

#include "client/core/render_services.h"
#include "client/render/obj3d/hierarchy.h"
#include "client/render/obj3d/sprite.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/vis_test.h"
#include "client/sim/angle_math.h"

class Transform;

// Six words: min x, y, z, max x, y, z.
using Extents = int32_t[6];


// The world's texture databases, sprites and hierarchies come from the
// renderer once `direct` has installed it (InstallRenderAssets); until then
// (tests of the world) each is a placeholder that needs no data: databases
// "load", sprites are made without a texture and hierarchies have every
// member slot, without objects, and a small box as their extents.
void InstallRenderAssets(bool real);
bool RenderAssetsReal();
bool LoadTextureDatabase(const char* name, uint8_t flip, uint8_t creationFlags);
void RelinkTextures();
// Whether the texture databases hold the name.
bool TextureExists(const char* name);
// Sprites live until ForgetRenderAssets; null when one cannot be made.
Sprite* CreateSprite(const char* texture, int32_t textureWidth, int32_t textureHeight,
                     int32_t cellWidth, int32_t cellHeight, int32_t firstFrame,
                     int32_t frameCount, bool frameTextures, uint32_t colour);
Sprite* BindSprite(const char* texture);
Hierarchy* LoadHierarchy(const char* name);
// The world's 3D object of a mesh name, made on first use and kept for the
// process. With the renderer installed its meshes load (a missing level-0
// mesh ends the game); before that it has no mesh and a small box as its
// extents.
Object3D* LoadObject(const char* name);
// An object without meshes (the small box as its extents) for parts that
// have no mesh file yet; kept for the process.
Object3D* PlaceholderObject(const char* name);
// Draws the object placed by the transform; true when culled.
bool DrawObject(Object3D* object, const Transform& transform, int32_t skin);
bool DrawObjectTinted(Object3D* object, const Transform& transform, uint32_t colour);
// The name a hierarchy was loaded by; empty for one not loaded here.
const char* HierarchyName(const Hierarchy* hierarchy);
void ForgetRenderAssets();

// Bit i set: member i of a hierarchy is drawn.
inline constexpr uint32_t kAllHierarchyMembers = 0xFFFFFFFFu;
// Places the hierarchy by the transform and draws the members whose bits
// are set; true when all were culled.
bool DrawHierarchy(Hierarchy* hierarchy, const Transform& transform, int32_t skin,
                   uint32_t members = kAllHierarchyMembers);

// Draws a sprite quad of the kind at the world point; true when culled.
bool DrawWorldSprite(Sprite* sprite, int32_t x, int32_t y, int32_t z, float size, int32_t kind);

// A debug box (min x, y, z, max x, y, z in world units) drawn as lines in
// the world's view.
void DrawDebugBox(const int32_t box[6]);

// A visibility entry watching the position (which must outlive it); null
// while the world has no visibility pool.
VisEntry* NewVisEntry(const WorldPoint& position);
void FreeVisEntry(VisEntry* entry);

// What the world asked the renderer to draw, for tests: the call, the asset
// and what the call chose (the sprite's state as it was drawn).
struct DrawRecord {
  const char* call = nullptr;
  const void* asset = nullptr;
  int32_t skin = 0;
  // The sprite quad's kind.
  int32_t kind = 0;
  uint32_t colour = 0;
  uint32_t secondColour = 0;
  uint32_t members = 0;
  int32_t frame = 0;
  int32_t orientation = 0;
  float size = 0.0f;
};
// Null (the default) records nothing. The caller keeps the log alive.
void setDrawRecordLog(std::vector<DrawRecord>* log);
void logDrawRecord(const DrawRecord& draw);
