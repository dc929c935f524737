// Coloured point lights that follow simulated objects (explosions, shots,
// engines), gathered per drawn object and applied to the vertices of the
// polygons they reach; the global light and ambient colours and the
// interned colour table that lets the whole world be re-lit.
#pragma once

#include <cstdint>

#include "client/render/matrix.h"
#include "client/util/pooled_list.h"

struct ColourRecord;

namespace DynamicLight {

inline constexpr int32_t kPoolSize = 200;
inline constexpr int32_t kListId = 8;
inline constexpr int32_t kMaxGathered = 8;

struct Light : ListNode {
  const int32_t* follow = nullptr;  // integer position followed, or none
  float position[3] = {};
  float objectPosition[3] = {};
  float weight = 0.0f;
  float intensity = 0.0f;  // falloff / r²
  float range = 0.0f;      // radius x 4
  float range2 = 0.0f;
  int32_t red = 0, green = 0, blue = 0;
  int32_t fade = 0;
  uint8_t flicker = 0;
  int32_t flickerValue = 0;
  int32_t preset = 0;
  const int32_t* ownerState = nullptr;  // skipped while *ownerState != 0
  uint8_t cityOnly = 0;
  uint8_t active = 0;
};

void InitPool();
void FreePool();
// Frees every light (the end of a world).
void FreeAll();
// A light from the pool; null when the pool is empty, the radius is not
// positive or the pool is not made.
Light* Create(const int32_t* position, int32_t preset, float radius, float falloff,
              uint8_t cityOnly, uint32_t colour);
void FadeOut(Light* light);
// Lets go of a light an object held: it stops following the object, fades
// out, and the holder's pointer is cleared. Null does nothing.
void Release(Light*& light);
void Tick();
int32_t ActiveCount();

// Collects at most 8 lights near the point; nonCity gets how many of them
// are not city-only. Marks the lights as gathered for the object drawn next.
int32_t GatherNear(const float point[3], bool city, int32_t* nonCity);
// Forgets the gathered lights (after an object's draw).
void ReleaseGathered();
bool GatheredForObject();
int32_t GatheredCount();
const Light* Gathered(int32_t i);
// Moves the gathered lights into the space of the object about to be drawn
// (the inverse of its placement) and steps their flicker.
void SetLightMatrix(const Matrix34& objectPlacement);
void TransformGathered();
bool HitsPoint(const float point[3], float distance2);
// Builds the polygon's light list; its length.
int32_t HitsPolygon(const float point[3], const float normal[3], float reach2, bool skipCityOnly);

// What the polygon's light list adds to one vertex (0..255 scale per
// channel: blue, green, red) and its specular word.
struct VertexLight {
  float add[3] = {};
  uint32_t specular = 0;
};
VertexLight LightVertex(const float point[3]);

// The light colour and ambient records; SetSunVector snapshots them.
void SnapshotColours();

}  // namespace DynamicLight

namespace RenderPipe {
// Light colour = channels / 128; ambient = 40 each.
void SetLightColour(uint32_t rgb);
// The ambient level of every channel (0..255); -1 puts back the level that
// the first change replaced.
void SetAmbientLevel(int32_t level);
const ColourRecord& GetLightColour();
const ColourRecord& GetAmbientColour();
}  // namespace RenderPipe

namespace ColourTable {
inline constexpr int32_t kMaxEntries = 8000;
// The lit copy shared by every record with the same packed colour; past the
// table's bound the record itself.
const ColourRecord* Intern(const ColourRecord* record);
// Every lit copy = base x channel / 256.
void Relight(uint32_t rgb);
int32_t Count();
// Empties the table (tests, the end of a game).
void Reset();
}  // namespace ColourTable
