// The world's point lights: coloured glowing sprites on the map (lamps,
// beacons, runway lights, fire and smoke vents), glows riding on moving
// objects, and the sun. Each fades in and out as visibility rays find it
// seen or hidden, may throw a lens flare, blink, or run as one light of a
// chase chain. A map's static glows come from "<map>.glo", which the glow
// editor writes back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"
#include "client/util/pooled_list.h"

class Effect;
class SmokeEmitter;
class Sprite;
struct RayRecord;
struct GlowExports;

inline constexpr int32_t kGlowCapacity = 200;
inline constexpr int32_t kGlowListId = 25;
inline constexpr int32_t kGlowSun = 6;

struct Glow : ListNode {
  int32_t type = 2;
  int32_t flare = 1;
  float alpha = 255.0f;
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  uint32_t argb = 0;
  // Remaining ticks, -1 for unlimited.
  int32_t lifetime = -1;
  float scale = 1.0f;
  WorldPoint position{0, 0, 0};
  // The moving object's position; its owner removes the glow before the
  // position goes away.
  const WorldPoint* follow = nullptr;
  uint32_t tint = 0xFFA0A0A0u;
  float screenX = 0.0f;
  float screenY = 0.0f;
  float depth = 0.0f;
  float sizeFactor = 0.0f;
  int32_t frame = 0;
  int32_t phase = 0;
  int32_t handle = 0;
  Sprite* sprite = nullptr;
  uint8_t visible = 0;
  uint8_t fading = 0;
  int32_t fade = 0;
  int32_t period = 0;
  int32_t flash = 0;
  RayRecord* ray = nullptr;
  int32_t heightOffset = 0;
  Effect* fire = nullptr;
  SmokeEmitter* smoke = nullptr;
  uint8_t lit = 1;
  Glow* successor = nullptr;
};

// What drawing needs of the renderer: projecting a point, drawing sprites
// and lines. Without one installed nothing is drawn and every glow counts as
// off screen.
class GlowProjector {
 public:
  virtual ~GlowProjector() = default;
  // Once a frame before the first glow.
  virtual void Begin() {}
  // False behind the near plane. Screen position, depth and the size factor.
  virtual bool Project(const WorldPoint& p, float* x, float* y, float* depth, float* size) = 0;
  virtual bool OnScreen(float x, float y) = 0;
  virtual bool Occluded(const Glow&) { return false; }
  // A sprite of a screen size centred on a screen point (the flare's ghosts).
  virtual void DrawSprite(float x, float y, float depth, float size, uint32_t colour,
                          int32_t frame) = 0;
  // A sprite of a screen size standing at a world point, seen at (x, y) and
  // the depth; the sun's stands beyond the far plane.
  virtual void DrawGlow(const WorldPoint&, float x, float y, float depth, float size,
                        uint32_t colour, int32_t frame, bool) {
    DrawSprite(x, y, depth, size, colour, frame);
  }
  virtual void DrawLine(const WorldPoint&, const WorldPoint&, uint32_t) {}
  virtual float CentreX() { return 320.0f; }
  virtual float CentreY() { return 240.0f; }
};

// One glow as the .glo file holds it.
struct GloRecord {
  int32_t heightOffset = 0;
  int32_t type = 2;
  int32_t flare = 1;
  int32_t period = 0;
  WorldPoint position{0, 0, 0};
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float scale = 1.0f;
};

// The records of a .glo file's text. Lines over 100 characters are read in
// pieces of 100, each a line; a truncated last record ends the reading; an unreadable field keeps
// its default; numbers are clamped to what a glow can hold.
std::vector<GloRecord> ParseGloText(std::span<const uint8_t> text);
// The text of the records, numbered from `first`.
std::string FormatGloRecord(int32_t number, const GloRecord& record);

// The ARGB word of four float channels, each rounded and kept in 0..255.
uint32_t ColorFromFloats(float a, float r, float g, float b);

namespace Glows {

void Init();
void Shutdown();
void Update();
void Draw();
bool initialised();

Glow* Create(const WorldPoint& position, int32_t type, int32_t flare, float alpha, float red,
             float green, float blue, float scale, int32_t lifetime);
Glow* CreateFollowing(const WorldPoint* position, int32_t type, int32_t flare, float alpha,
                      float red, float green, float blue, float scale);
void SetType(Glow* glow, int32_t type);
void Remove(Glow* glow);
// Removes the glow only while it is still in the list (the glows' pool may
// have gone first at the end of a game), and clears the holder's pointer.
void RemoveIfListed(Glow*& glow);
MsgWord OnMessage(void* glow, int32_t kind, const MsgArgs& args);
bool RequestVisibility(Glow* glow);
// The brightness level 0..8 the glow is drawn at this frame.
int32_t Level(Glow* glow, uint32_t tick);

// Loads "<map>.glo"; the number of glows made.
int32_t Load(const char* map);
// Writes "<map>.glo" whole or not at all; the number of records walked, or
// -1 when the file could not be written.
int32_t Save(const char* map);

Glow* FindNearest(const WorldPoint& point);
bool ExistsAt(const WorldPoint& point);
void RemoveNear(const WorldPoint& point, int32_t radius);
// Whether a static glow (not the sun) lies within the radius (at the
// distance's 16-unit precision, or a little beyond) of the box lo..hi.
bool AnyStaticWithin(const WorldPoint& lo, const WorldPoint& hi, int32_t radius);
// Every static glow (not the sun) within the radius of any of the points.
void RemoveNear(std::span<const WorldPoint> points, int32_t radius);
// The number of lights in the chain made.
int32_t MakeRunwayLights(const WorldPoint& from, const WorldPoint& to);
void RemoveLensFlares();
void SetSunSize(float size);

// The glow editor's key, in glow edit mode; true when it took the key.
bool EditKey(int32_t key);

void setProjector(GlowProjector* projector);
// The renderer's projector (client/sim/glow_projector.cpp).
GlowProjector& PipeProjector();
// The name the editor writes back (the loaded map's).
void setMapName(const char* map);
PooledList<Glow>* List();
// Switches the making of glows (the `glow` setting is read as well) and
// the sun.
void setEnabled(bool on);
void setSunShown(bool on);

// Its part of the simulation's table of exports (client/sim/sim_exports.cpp).
const GlowExports& Exports();

}  // namespace Glows
