// The renderer's shared assets as the world uses them: meshes, hierarchies,
// sprites, texture databases, the sprite pass and deferred visibility. The
// renderer builds the real ones; until then render_assets_least.cpp answers
// as if every asset loaded (each name gives one persistent placeholder with
// a small box as its extents) and draws nothing.
#pragma once

#include <cstdint>
#include <vector>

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
  static constexpr int32_t kMaxMembers = 32;
  // Bit i set: member i is drawn.
  static constexpr uint32_t kAllMembers = 0xFFFFFFFFu;

  static Hierarchy* Load(const char* name);
  const int32_t* Extents() const { return extents_; }
  const char* Name() const { return name_; }
  // Draws the members whose bits are set; true when all were culled.
  bool Draw(const Transform& transform, int32_t skin, uint32_t members = kAllMembers);
  // Turns one member (12-bit angles); ignored for a member that is not there.
  void SetMemberRotation(int32_t member, int32_t heading, int32_t pitch, int32_t roll);
  const int32_t* MemberRotation(int32_t member) const;

  char name_[16] = {};
  int32_t extents_[6] = {};
  // The least renderer's placeholders have every member slot.
  int32_t memberCount_ = kMaxMembers;
  int32_t memberRotation_[kMaxMembers][3] = {};
};

class Sprite {
 public:
  static Sprite* Create(const char* texture, int32_t textureWidth, int32_t textureHeight,
                        int32_t cellWidth, int32_t cellHeight, int32_t firstFrame,
                        int32_t frameCount, int32_t playMode, uint32_t colour);
  // A sprite bound to a database texture by name.
  static Sprite* BindTexture(const char* texture);
  void UseFrameTextures(int32_t count);
  // Play mode 0 plays once (false past the last frame), 1 loops, 2 goes
  // back and forth. The orientation (0 as drawn; 1 to 3 mirror, flip or
  // swap the frame's axes; 4 insets it) is kept for the draw.
  bool SelectFrame(int32_t frame, int32_t playMode = 1, int32_t orientation = 0);
  void SetColour(uint32_t argb) { colour = argb; }
  // A colour the drawing code reads beside the main one.
  void SetSecondColour(uint32_t word) { secondColour = word; }
  const char* Name() const { return name_; }

  char name_[16] = {};
  uint32_t colour = 0xFFFFFFFF;
  uint32_t secondColour = 0;
  int32_t frame = 0;
  int32_t frameCount = 1;
  int32_t orientation = 0;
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

// What the least renderer was asked to draw, for tests: the call, the asset
// and what the call chose (the sprite's state as it was drawn).
struct LeastDraw {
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
void setLeastDrawLog(std::vector<LeastDraw>* log);
