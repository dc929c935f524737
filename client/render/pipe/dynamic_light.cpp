/*
 * Keeps up to 200 coloured point lights in a pooled list. Create takes a node, Tick moves lights
 * with what they follow and fades released ones out, and GatherNear picks the 8 nearest eligible
 * lights for the object about to be drawn. SetLightMatrix and then TransformGathered move those
 * lights into the object's space. For each polygon, HitsPolygon weighs them into a shorter list
 * that LightVertex sums per vertex, and ReleaseGathered ends the object. The light and ambient
 * colours are read back only through snapshots, and the colour table is rescaled in place by
 * Relight.
 */
#include "client/render/pipe/dynamic_light.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "client/render/obj3d/mesh.h"
#include "client/render/random_table.h"
#include "client/util/debug_log.h"

namespace DynamicLight {

namespace {

// One static instance shared by every function here; gathered and polygonLights point at nodes of
// the pool.
struct Lights {
  std::unique_ptr<Light[]> nodes;
  NodeFreeList free;
  std::unique_ptr<PooledList<Light>> list;
  RandomTable flickerTable{};
  Light* gathered[kMaxGathered] = {};
  float gatheredDist2[kMaxGathered] = {};
  int32_t gatheredCount = 0;
  bool gatheredForObject = false;
  Light* polygonLights[kMaxGathered] = {};
  int32_t polygonCount = 0;
  Matrix34 placement{};
  // The lights' positions side by side in list order, for the gathering
  // scan; remade after anything that moves, adds or removes a light.
  float px[kPoolSize] = {}, py[kPoolSize] = {}, pz[kPoolSize] = {};
  Light* packed[kPoolSize] = {};
  int32_t packedCount = 0;
  bool packedValid = false;
};

Lights& lights() {
  static Lights l;
  return l;
}

// Presets 1 to 7 are fixed colours on a 0..256 scale, 8 takes 0xRRGGBB from colour, 9 is steady
// orange, and any other value, 0 included, is flickering orange.
void presetColour(Light& l, int32_t preset, uint32_t colour) {
  struct Rgb {
    int32_t r, g, b;
  };
  static constexpr Rgb kPresets[] = {{256, 0, 0},   {0, 256, 0},   {40, 40, 256},
                                     {256, 256, 0}, {256, 0, 256}, {0, 256, 256},
                                     {256, 256, 256}};
  l.flicker = 0;
  if (preset >= 1 && preset <= 7) {
    l.red = kPresets[preset - 1].r;
    l.green = kPresets[preset - 1].g;
    l.blue = kPresets[preset - 1].b;
  } else if (preset == 8) {
    l.red = int32_t((colour >> 16) & 0xFF);
    l.green = int32_t((colour >> 8) & 0xFF);
    l.blue = int32_t(colour & 0xFF);
  } else if (preset == 9) {
    l.red = 255;
    l.green = 160;
    l.blue = 0;
  } else {
    l.red = 256;
    l.green = 128;
    l.blue = 0;
    l.flicker = 1;
  }
}

// A light with no followed position keeps the last position copied into it.
void follow(Light& l) {
  if (!l.follow) return;
  for (int i = 0; i < 3; ++i) l.position[i] = float(l.follow[i]);
}

// Lights past the 200th in list order are left out, and slots past packedCount keep their old
// values.
void repack(Lights& s) {
  s.packedCount = 0;
  if (s.list) {
    s.list->First();
    while (Light* l = s.list->Next()) {
      if (s.packedCount == kPoolSize) break;
      const int32_t i = s.packedCount++;
      s.px[i] = l->position[0];
      s.py[i] = l->position[1];
      s.pz[i] = l->position[2];
      s.packed[i] = l;
    }
  }
  s.packedValid = true;
}

// A light counts when it is active and its owner state, if it has one, is 0. A city-only light
// counts only when city is true.
bool eligible(const Light& l, bool city) {
  return l.active && !(l.ownerState && *l.ownerState != 0) && !(l.cityOnly && !city);
}

}  // namespace

void InitPool() {
  Lights& s = lights();
  // Freeing first means that a second InitPool drops every light and every gathered pointer.
  FreePool();
  s.nodes = std::make_unique<Light[]>(kPoolSize);
  s.free = NodeFreeList{};
  for (int32_t i = kPoolSize - 1; i >= 0; --i) s.free.push(&s.nodes[i]);
  s.list = std::make_unique<PooledList<Light>>(kListId, &s.free);
  s.packedValid = false;
  RandomTable::Fill(s.flickerTable, 0, 30);
}

void FreePool() {
  Lights& s = lights();
  // Gathered pointers are dropped before the nodes they point at.
  ReleaseGathered();
  s.list.reset();
  s.nodes.reset();
  s.free = NodeFreeList{};
  s.packedValid = false;
}

void FreeAll() {
  Lights& s = lights();
  ReleaseGathered();
  // Keeps the pool and its nodes; only the list is emptied.
  if (s.list) s.list->Clear();
  s.packedValid = false;
}

Light* Create(const int32_t* position, int32_t preset, float radius, float falloff,
              uint8_t cityOnly, uint32_t colour) {
  Lights& s = lights();
  // A light without reach would divide by zero below.
  if (!s.list || !(radius > 0.0f) || !std::isfinite(radius)) return nullptr;
  Light* l = s.list->NewNode();
  if (!l) return nullptr;
  // Assigning Light{} would wipe the node's list links and tag, so they are saved first and put
  // back after.
  const uint32_t tag = l->tag;
  ListNode links = *l;
  *l = Light{};
  static_cast<ListNode&>(*l) = links;
  l->tag = tag;
  l->follow = position;
  follow(*l);
  // A radius of 10 gives range 40 and range2 1600, and a falloff of 800 then gives intensity 0.5.
  l->range = radius * 4.0f;
  l->range2 = l->range * l->range;
  // falloff 0 gives intensity 0, never 1 / (r² / 0).
  l->intensity = falloff != 0.0f && std::isfinite(falloff) ? falloff / l->range2 : 0.0f;
  l->preset = preset;
  presetColour(*l, preset, colour);
  l->cityOnly = cityOnly;
  l->active = 1;
  s.packedValid = false;
  return l;
}

void Release(Light*& light) {
  if (!light) return;
  light->follow = nullptr;
  FadeOut(light);
  light = nullptr;
}

void FadeOut(Light* light) {
  if (light) light->fade = 4;
}

void Tick() {
  Lights& s = lights();
  if (!s.list) return;
  // Followed positions may move below, so the packed copy is remade at the next gather.
  s.packedValid = false;
  s.list->First();
  while (Light* l = s.list->Next()) {
    if (l->fade == 0) {
      follow(*l);
      continue;
    }
    // A fading light no longer follows and loses 40 per channel each tick. With fade 4, red 256
    // goes 216, 176, 136, 96, and the light is removed on the fourth tick.
    for (int32_t* c : {&l->red, &l->green, &l->blue}) {
      if (*c != 0) *c = std::max(0, *c - 40);
    }
    if (--l->fade <= 0) {
      // Removing a gathered light forgets the whole gathered set, not only that entry.
      for (int32_t i = 0; i < s.gatheredCount; ++i) {
        if (s.gathered[i] == l) ReleaseGathered();
      }
      s.list->Remove(l);
    }
  }
}

int32_t ActiveCount() {
  Lights& s = lights();
  if (!s.list) return 0;
  return s.list->First();
}

int32_t GatherNear(const float point[3], bool city, int32_t* nonCity) {
  Lights& s = lights();
  s.gatheredCount = 0;
  s.polygonCount = 0;
  // Repacks only after something has marked the copy stale.
  if (!s.packedValid) repack(s);
  const int32_t n = s.packedCount;
  // Every distance first, in one pass the compiler can run four or eight
  // lanes wide (over the whole table when it is large, so the count is
  // known); then the nearest eligible ones in list order, so that equal
  // distances keep the earlier light.
  float d2[kPoolSize];
  const float x = point[0], y = point[1], z = point[2];
  if (n > 16) {
    for (int32_t i = 0; i < kPoolSize; ++i) {
      const float dx = s.px[i] - x, dy = s.py[i] - y, dz = s.pz[i] - z;
      d2[i] = dx * dx + dy * dy + dz * dz;
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const float dx = s.px[i] - x, dy = s.py[i] - y, dz = s.pz[i] - z;
      d2[i] = dx * dx + dy * dy + dz * dz;
    }
  }
  int32_t farthest = 0;
  float worst = 0.0f;
  // The first 8 eligible lights fill the slots while farthest tracks the largest distance. After
  // that, a closer eligible light replaces the farthest one and the largest is searched for again.
  // With worst 100, a light at 50 takes its slot, but one at exactly 100 does not.
  for (int32_t i = 0; i < n; ++i) {
    const float d = d2[i];
    if (s.gatheredCount < kMaxGathered) {
      if (!eligible(*s.packed[i], city)) continue;
      s.gathered[s.gatheredCount] = s.packed[i];
      s.gatheredDist2[s.gatheredCount] = d;
      // For the first light, slot 0 has just been written, so d equals its own distance and
      // farthest stays 0.
      if (d > s.gatheredDist2[farthest]) farthest = s.gatheredCount;
      ++s.gatheredCount;
      worst = s.gatheredDist2[farthest];
      continue;
    }
    // The cheap distance test comes before the eligibility check.
    if (d >= worst || !eligible(*s.packed[i], city)) continue;
    s.gathered[farthest] = s.packed[i];
    s.gatheredDist2[farthest] = d;
    for (int32_t k = 0; k < kMaxGathered; ++k) {
      if (s.gatheredDist2[k] > s.gatheredDist2[farthest]) farthest = k;
    }
    worst = s.gatheredDist2[farthest];
  }
  if (nonCity) {
    *nonCity = 0;
    for (int32_t i = 0; i < s.gatheredCount; ++i) *nonCity += s.gathered[i]->cityOnly ? 0 : 1;
  }
  s.gatheredForObject = s.gatheredCount > 0;
  return s.gatheredCount;
}

void ReleaseGathered() {
  Lights& s = lights();
  s.gatheredCount = 0;
  s.polygonCount = 0;
  s.gatheredForObject = false;
}

bool GatheredForObject() {
  return lights().gatheredForObject;
}

int32_t GatheredCount() {
  return lights().gatheredCount;
}

const Light* Gathered(int32_t i) {
  Lights& s = lights();
  return i >= 0 && i < s.gatheredCount ? s.gathered[i] : nullptr;
}

void SetLightMatrix(const Matrix34& objectPlacement) {
  lights().placement = objectPlacement;
}

void TransformGathered() {
  Lights& s = lights();
  const Matrix34& m = s.placement;
  for (int32_t i = 0; i < s.gatheredCount; ++i) {
    Light& l = *s.gathered[i];
    // Into the object's space: the placement is rotation (rows) and
    // translation; its rows are taken as orthonormal.
    const float p[3] = {l.position[0] - m.m[3], l.position[1] - m.m[7], l.position[2] - m.m[11]};
    for (int r = 0; r < 3; ++r)
      l.objectPosition[r] = m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2];
    // Each transform draws a new flicker value for a flickering light; steady lights get 0.
    l.flickerValue = l.flicker ? s.flickerTable.Next() : 0;
  }
}

bool HitsPoint(const float point[3], float distance2) {
  Lights& s = lights();
  for (int32_t i = 0; i < s.gatheredCount; ++i) {
    const Light& l = *s.gathered[i];
    const float dx = l.objectPosition[0] - point[0], dy = l.objectPosition[1] - point[1],
                dz = l.objectPosition[2] - point[2];
    // The bound adds the two squared values: distance2 100 and range2 1600 reach out to √1700,
    // about 41.2.
    if (dx * dx + dy * dy + dz * dz < distance2 + l.range2) return true;
  }
  return false;
}

int32_t HitsPolygon(const float point[3], const float normal[3], float reach2,
                    bool skipCityOnly) {
  Lights& s = lights();
  s.polygonCount = 0;
  for (int32_t i = 0; i < s.gatheredCount; ++i) {
    Light& l = *s.gathered[i];
    if (skipCityOnly && l.cityOnly) continue;
    const float d[3] = {l.objectPosition[0] - point[0], l.objectPosition[1] - point[1],
                        l.objectPosition[2] - point[2]};
    const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Written negated so that a NaN distance is skipped too.
    if (!(len2 < reach2 + l.range2)) continue;
    const float len = std::sqrt(len2);
    // With a unit normal, the dot product over len is the cosine toward the light. Adding 0.2
    // keeps lights slightly behind the plane, and a light exactly at the point counts as facing.
    // Facing straight on gives w 1.2 and a weight of 1.7 × intensity.
    const float w =
        (len > 0.0f ? (d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2]) / len : 1.0f) +
        0.2f;
    if (w <= 0.0f) continue;
    l.weight = (w + 0.5f) * l.intensity;
    // Holds at most 8 entries, since only gathered lights are visited.
    s.polygonLights[s.polygonCount++] = &l;
  }
  return s.polygonCount;
}

VertexLight LightVertex(const float point[3]) {
  Lights& s = lights();
  VertexLight out;
  int32_t sum[3] = {};  // red, green, blue
  bool flickered = false;
  for (int32_t i = 0; i < s.polygonCount; ++i) {
    const Light& l = *s.polygonLights[i];
    const float dx = l.objectPosition[0] - point[0], dy = l.objectPosition[1] - point[1],
                dz = l.objectPosition[2] - point[2];
    // A cheap per-axis rejection before the squared distance.
    if (std::fabs(dx) >= l.range || std::fabs(dy) >= l.range || std::fabs(dz) >= l.range) continue;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (!(d2 < l.range2)) continue;
    // For example, range2 1600, d2 600 and weight 0.85 give 850, and red 256 then adds (256 × 850)
    // >> 8 = 850, clamped to 255 below.
    const float af = (l.range2 - d2) * l.weight;
    // Capped before the cast so a large product cannot overflow int32.
    int32_t a = af < 2.0e9f ? int32_t(af) : 2000000000;
    if (a <= 0) continue;
    // The flicker offset is added only for lights that already reach the vertex.
    a += l.flickerValue;
    if (l.flicker) flickered = true;
    // 64-bit products keep channel × a from overflowing before the shift.
    sum[0] += int32_t((int64_t(l.red) * a) >> 8);
    sum[1] += int32_t((int64_t(l.green) * a) >> 8);
    sum[2] += int32_t((int64_t(l.blue) * a) >> 8);
  }
  // Channels come out in reverse order: add[0] is blue and add[2] is red.
  out.add[0] = float(std::min(sum[2], 255));
  out.add[1] = float(std::min(sum[1], 255));
  out.add[2] = float(std::min(sum[0], 255));
  if (flickered) {
    // Set only when a flickering light reached the vertex: each sum is divided by 8, capped at 255
    // and packed as 0xRRGGBB, so a red sum of 850 gives 106.
    out.specular = uint32_t(std::min(sum[0] / 8, 255)) << 16 |
                   uint32_t(std::min(sum[1] / 8, 255)) << 8 | uint32_t(std::min(sum[2] / 8, 255));
  }
  return out;
}

}  // namespace DynamicLight

// --- Light colours ------------------------------------------------------------------

namespace {
ColourRecord gLightColour{255.0f, 2.0f, 2.0f, 2.0f, 0};
ColourRecord gAmbientColour{255.0f, 40.0f, 40.0f, 40.0f, 0};
// The getters return these snapshots, so SetLightColour and SetAmbientLevel take effect only at
// the next SnapshotColours.
ColourRecord gLightSnapshot = gLightColour;
ColourRecord gAmbientSnapshot = gAmbientColour;
}  // namespace

void DynamicLight::SnapshotColours() {
  gLightSnapshot = gLightColour;
  gAmbientSnapshot = gAmbientColour;
}

namespace RenderPipe {
void SetLightColour(uint32_t rgb) {
  // Divided by 128, so 0x80 is 1.0 and 0xFF is about 1.99; setting the light also puts ambient
  // back at 40.
  gLightColour.r = float((rgb >> 16) & 0xFF) / 128.0f;
  gLightColour.g = float((rgb >> 8) & 0xFF) / 128.0f;
  gLightColour.b = float(rgb & 0xFF) / 128.0f;
  gAmbientColour.r = gAmbientColour.g = gAmbientColour.b = 40.0f;
}
void SetAmbientLevel(int32_t level) {
  // held marks that a level is in force. Only the first level after a restore saves the old red
  // value, and any negative level copies it back to all three channels. For example, ambient 40,
  // then 100, then 200, then -1 gives 40 again.
  static float saved = 0.0f;
  static bool held = false;
  if (level < 0) {
    if (held) gAmbientColour.r = gAmbientColour.g = gAmbientColour.b = saved;
    held = false;
    return;
  }
  if (!held) saved = gAmbientColour.r;
  held = true;
  gAmbientColour.r = gAmbientColour.g = gAmbientColour.b = static_cast<float>(std::min(level, 255));
}
const ColourRecord& GetLightColour() {
  return gLightSnapshot;
}
const ColourRecord& GetAmbientColour() {
  return gAmbientSnapshot;
}
}  // namespace RenderPipe

// --- Colour table ---------------------------------------------------------------------

namespace ColourTable {
namespace {
struct Entry {
  ColourRecord base;
  ColourRecord lit;
};
struct Table {
  std::unique_ptr<Entry[]> entries;
  int32_t count = 0;
  std::unordered_map<uint32_t, int32_t> index;
  bool fullLogged = false;
};
Table& table() {
  static Table t;
  return t;
}
uint32_t pack(const ColourRecord& c) {
  // Each channel is clamped to 0..255 and truncated, then packed a, r, g, b from the high byte
  // down.
  auto ch = [](float v) { return v <= 0.0f ? 0u : v >= 255.0f ? 255u : uint32_t(v); };
  return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}
}  // namespace

const ColourRecord* Intern(const ColourRecord* record) {
  if (!record) return nullptr;
  Table& t = table();
  // Lookup is by the record's packed word, so records with equal packed words share one lit copy
  // whatever their float values.
  if (auto it = t.index.find(record->packed); it != t.index.end()) return &t.entries[it->second].lit;
  if (t.count >= kMaxEntries) {
    if (!t.fullLogged) {
      DebugPrint("Colour table full: further colours will not relight.\n");
      t.fullLogged = true;
    }
    // Past 8000 colours the caller's own record comes back, and Relight never changes it.
    return record;
  }
  // The array is allocated once at full size, so pointers already handed out never move as entries
  // are added.
  if (!t.entries) t.entries = std::make_unique<Entry[]>(kMaxEntries);
  Entry& e = t.entries[t.count];
  e.base = *record;
  e.lit = *record;
  t.index.emplace(record->packed, t.count);
  ++t.count;
  return &e.lit;
}

void Relight(uint32_t rgb) {
  Table& t = table();
  // Divided by 256: Relight(0x808080) halves every base channel, and 0xFFFFFF gives 255/256 of it.
  const float r = float((rgb >> 16) & 0xFF) / 256.0f;
  const float g = float((rgb >> 8) & 0xFF) / 256.0f;
  const float b = float(rgb & 0xFF) / 256.0f;
  for (int32_t i = 0; i < t.count; ++i) {
    Entry& e = t.entries[i];
    e.lit.a = e.base.a;
    e.lit.r = e.base.r * r;
    e.lit.g = e.base.g * g;
    e.lit.b = e.base.b * b;
    // Only the lit word changes; the index stays keyed by the base colour.
    e.lit.packed = pack(e.lit);
  }
}

int32_t Count() {
  return table().count;
}

void Reset() {
  Table& t = table();
  // The entries array is kept and new colours reuse slots from 0, so earlier lit pointers then
  // show the new colours.
  t.count = 0;
  t.index.clear();
  t.fullLogged = false;
}
}  // namespace ColourTable
