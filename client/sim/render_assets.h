// The renderer's shared assets as the world uses them: meshes, hierarchies,
// sprites, texture databases, the sprite pass and deferred visibility. The
// renderer builds the real ones; until then render_assets_least.cpp answers
// as if every asset loaded (each name gives one persistent placeholder with
// a small box as its extents) and draws nothing.
#pragma once

#include <cstdint>

#include "client/core/render_least.h"

class Transform;

// Six words: min x, y, z, max x, y, z.
using Extents = int32_t[6];

// An entry of the renderer's visible-object list.
struct VisEntry {
  int32_t hidden = 0;
  int32_t deferred = 0;
};

class Hierarchy {
 public:
  static Hierarchy* Load(const char* name);
  const int32_t* Extents() const { return extents_; }
  const char* Name() const { return name_; }
  bool Draw(const Transform& transform, int32_t skin);

  char name_[16] = {};
  int32_t extents_[6] = {};
};

class Sprite {
 public:
  static Sprite* Create(const char* texture, int32_t textureWidth, int32_t textureHeight,
                        int32_t cellWidth, int32_t cellHeight, int32_t firstFrame,
                        int32_t frameCount, int32_t playMode, uint32_t colour);
  // A sprite bound to a database texture by name.
  static Sprite* BindTexture(const char* texture);
  void UseFrameTextures(int32_t count);
  void SelectFrame(int32_t frame);
  const char* Name() const { return name_; }

  char name_[16] = {};
  uint32_t colour = 0xFFFFFFFF;
  int32_t frame = 0;
  int32_t frameCount = 1;
};

namespace TextureDb {
bool Load(const char* name, int32_t first, int32_t second);
void Relink();
const void* Find(const char* name);
}  // namespace TextureDb

namespace RenderPipe {
// Draws a sprite quad of the kind at the point; true when culled.
bool DrawSprite(Sprite* sprite, int32_t x, int32_t y, int32_t z, float size, int32_t kind);
}  // namespace RenderPipe

namespace VisTest {
VisEntry* NewEntry(int32_t x, int32_t y, int32_t z);
void FreeEntry(VisEntry* entry);
void Defer(VisEntry* entry);
}  // namespace VisTest

namespace Glows {
void SetSunSize(float size);
}  // namespace Glows
