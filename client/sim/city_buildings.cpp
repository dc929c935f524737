/*
 * Groups a city mesh's polygons into up to 512 buildings by material number and gives each
 * standing building a box and a static world object. Init has to run first: it fills the
 * per-building polygon index and vertex lists that PolygonsOf, Destroyed and the drawing read.
 * Hits and destruction then arrive by building index or by object. SetSpecial and Update drive the
 * shield and arc effects through CityBuildingServices, which CityBuildingWorldServices wires to
 * the world, particles, glows and renderer. The one CityBuildings comes from TheCityBuildings.
 */
#include "client/sim/city_buildings.h"

#include <algorithm>
#include <cmath>

#include "client/core/app_frame.h"
#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/render/city_environment.h"
#include "client/render/obj3d/object3d.h"
#include "client/sim/angle_math.h"
#include "client/sim/glows.h"
#include "client/sim/handg.h"
#include "client/sim/particle_system.h"
#include "client/sim/perf_stats.h"
#include "client/sim/physical_object.h"
#include "client/sim/render_assets.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"
#include "client/util/game_values.h"

// 0x800 is tested first, so flags 0x900 give 8 corners, not 4.
int32_t CityPolygonVertexCount(uint32_t flags) {
  if (flags & 0x800u) return 8;
  if (flags & 0x100u) return 4;
  return 3;
}

// --- the real services ----------------------------------------------------------

namespace {
constexpr int32_t kHandCity = 6;
constexpr uint32_t kSpriteColour = 0xF0C0C0C0u;
int32_t midpoint(int32_t a, int32_t b) {
  // The difference is taken in 64 bits so that far-apart values don't overflow. For a =
  // -2147483648 and b = 2147483647 the difference is 4294967295, half is 2147483647, and adding a
  // gives -1.
  return static_cast<int32_t>((int64_t{b} - a) / 2 + a);
}
}  // namespace

PhysicalObject* CityBuildingServices::CreateStaticObject(int32_t type, int32_t x, int32_t y,
                                                         int32_t z, int32_t maxHull,
                                                         uint32_t value, int32_t team) {
  return World::CreateStaticObject(type, 0, WorldPoint{x, y, z}, maxHull, value, team);
}
void CityBuildingServices::SetShielded(PhysicalObject* object, bool shielded) {
  if (object) object->shielded = shielded ? 1 : 0;
}
int32_t CityBuildingServices::TypeValue(int32_t type) {
  return Rules::TypeValue(type, gValues);
}
void CityBuildingServices::ThrowParticles(const CityPolygon& polygon) {
  ParticleSystem::Shatter(nullptr, polygon);
}
bool CityBuildingServices::GlowsNear(const int32_t box[6], int32_t radius) {
  return Glows::AnyStaticWithin(WorldPoint{box[0], box[1], box[2]},
                                WorldPoint{box[3], box[4], box[5]}, radius);
}
void CityBuildingServices::RemoveGlowsNear(std::span<const WorldPoint> points, int32_t radius) {
  Glows::RemoveNear(points, radius);
}
void CityBuildingServices::LaySprite(int32_t kind, int32_t frameOrOffset, uint32_t colour) {
  // The covered polygons are skinned: they take the city object's skin,
  // which is the effect's sprite at its frame and in its colour.
  Object3D* city = CityEnvironment::CityMesh();
  if (!city) return;
  // A reference to the cached slot, so the sprite made below is kept for later calls. Any kind but
  // 1 means the arc.
  Sprite*& sprite = kind == 1 ? shieldSprite_ : arcSprite_;
  if (!sprite) {
    sprite = kind == 1 ? CreateSprite("1shield", 64, 64, 64, 64, 0, 16, true, kSpriteColour)
                       : CreateSprite("1arc", 64, 64, 64, 64, 0, 23, true, kSpriteColour);
    // If the sprite can't be made, the skin is left as it was and the next call tries again.
    if (!sprite) return;
  }
  sprite->SelectFrame(frameOrOffset, 1, 0);
  sprite->SetColour(colour);
  city->SetSkin(sprite);
}
bool CityBuildingServices::MakeArcEffect() {
  // Outside city kHandCity no arc object is made, and false tells CityBuildings to ask again on a
  // later SetSpecial.
  if (gCityNumber != kHandCity) return false;
  // A second call replaces the hand rather than adding one.
  delete hand_;
  hand_ = new Handg();
  return true;
}
void CityBuildingServices::EndArcEffect() {
  delete hand_;
  hand_ = nullptr;
}
void CityBuildingServices::ArcSpireOff(int32_t spire) {
  if (hand_) hand_->PartOff(spire);
}
void CityBuildingServices::UpdateArcEffect() {
  if (!hand_) return;
  // The spires feed the arc from their tops; it strikes at the foot of its
  // anchor. A spire not named yet feeds nothing.
  const CityBuildings& city = TheCityBuildings();
  // Without an anchor the hand keeps the points it last had and is still updated below.
  const int32_t anchor = city.ArcAnchor();
  if (anchor >= 0) {
    const int32_t* box = city.At(anchor).box;
    // Centre of the anchor box in x and z, at its max y (box[4]).
    const WorldPoint strike{midpoint(box[0], box[3]), box[4], midpoint(box[2], box[5])};
    std::vector<WorldPoint> points;
    for (int32_t s = 1; s <= 3; ++s) {
      // Points go in order spire 1, 2, 3, then the strike, so the hand always gets four. Spires
      // take the min y of their box (sb[1]).
      const int32_t b = city.Spire(s);
      if (b < 0) {
        points.push_back(strike);
        continue;
      }
      const int32_t* sb = city.At(b).box;
      points.push_back(WorldPoint{midpoint(sb[0], sb[3]), sb[1], midpoint(sb[2], sb[5])});
    }
    points.push_back(strike);
    hand_->SetPoints(points);
  }
  hand_->Update();
}
bool CityBuildingServices::Paused() {
  return gAppState.paused;
}
uint32_t CityBuildingServices::Ticks() {
  return clientServices().GameTicks();
}

// --- buildings ------------------------------------------------------------------

namespace {

constexpr uint32_t kShieldColour = 0xC14040FF;
constexpr uint32_t kArcColour = 0xFFFFFFFF;
constexpr int32_t kArcFrames = 23;
constexpr int32_t kTeamCity = 6;

// A float vertex coordinate as a world coordinate: rounded to the nearest
// whole number, halves to even (the default rounding of nearbyint), and
// held to the 32-bit range; false for an infinity or NaN. Inline and
// without a library call: a destroyed building rounds every vertex.
[[gnu::always_inline]] inline bool worldCoordinate(float v, int32_t* out) {
  // E.g. 2.5 gives 8388610.5 after the add, which rounds to the even 8388610, so the result is 2;
  // 3.5 gives 4.
  if (!std::isfinite(v)) return false;
  // Floats from 2^31 on (and from -2^31 down) are past the range; the
  // largest float below 2^31 is 2^31 - 128, whole and in range.
  if (v >= 2147483648.0f) {
    *out = INT32_MAX;
  } else if (v <= -2147483648.0f) {
    *out = INT32_MIN;
  } else if (!(std::fabs(v) < 8388608.0f)) {
    *out = static_cast<int32_t>(v);  // from 2^23 on a float is whole
  } else {
    // Below 2^23, adding and taking away 2^23 with the value's sign leaves
    // it rounded to a whole number in the current rounding mode.
    const float m = std::copysign(8388608.0f, v);
    *out = static_cast<int32_t>((v + m) - m);
  }
  return true;
}

}  // namespace

int32_t CityBuildings::BuildingOfMaterial(int32_t material) {
  // Materials 1000..2000 map to material - 1000; above 2000 they map to material - 1744. So 1005
  // is building 5, 2100 is building 356, and 1512 to 2000 and anything from 2256 are out of range
  // (-1).
  if (material < 1000) return -1;
  int32_t b = material - 1000;
  if (b > 1000) b = material - 1744;
  return b >= 0 && b < kCount ? b : -1;
}

void CityBuildings::Init(std::span<CityPolygon> polygons, int32_t city,
                         CityBuildingServices* services) {
  // An arc left over from an earlier load is ended through the old services before they are
  // replaced.
  if (services_ && arcEffect_) services_->EndArcEffect();
  polygons_ = polygons;
  services_ = services;
  for (int32_t i = 0; i < kCount; ++i) buildings_[i] = Building{i, {}, 0, false};
  objectIds_.fill(-1);
  effect_ = 0;
  arcFrame_ = 0;
  anchors_[0] = anchors_[1] = -1;
  spires_[0] = spires_[1] = spires_[2] = -1;
  arcEffect_ = false;

  hidden_.fill(0);

  // Counting pass, then the polygons placed by building: one walk to bind,
  // measure and round the vertices (kept in mesh order), one to index.
  std::array<int32_t, kCount> counts{};
  std::array<int32_t, kCount> pointCounts{};
  std::array<bool, kCount> boxSet{};
  const int32_t n = static_cast<int32_t>(polygons.size());
  // int16 is wide enough because building numbers stay below 512.
  std::vector<int16_t> owner(static_cast<size_t>(n), -1);
  // The rounded vertices of polygon p are rounded[roundedFirst[p] ..
  // roundedFirst[p + 1]).
  std::vector<WorldPoint> rounded;
  rounded.reserve(static_cast<size_t>(n) * 4);
  std::vector<int32_t> roundedFirst(static_cast<size_t>(n) + 1, 0);
  for (int32_t p = 0; p < n; ++p) {
    roundedFirst[static_cast<size_t>(p)] = static_cast<int32_t>(rounded.size());
    CityPolygon& poly = polygons[static_cast<size_t>(p)];
    const int32_t b = BuildingOfMaterial(poly.material);
    // A polygon with no building keeps its flags as they are and gets no vertices stored.
    if (b < 0) continue;
    owner[static_cast<size_t>(p)] = static_cast<int16_t>(b);
    ++counts[b];
    // Keeps the mesh's low 16 bits, adds kPolyBound and puts the building number in the high 16
    // bits, which DrawnFlags reads back. Building 5 adds 0x50002.
    poly.flags = (poly.flags & 0xFFFFu) | kPolyBound | (static_cast<uint32_t>(b) << 16);
    Building& r = buildings_[b];
    const int32_t vertices = CityPolygonVertexCount(poly.flags);
    for (int32_t v = 0; v < vertices; ++v) {
      int32_t c[3];
      // A vertex with any non-finite coordinate is left out of the box and the point list. If all
      // of a building's vertices are left out, its box stays all zero.
      if (!worldCoordinate(poly.vertices[v][0], &c[0]) ||
          !worldCoordinate(poly.vertices[v][1], &c[1]) ||
          !worldCoordinate(poly.vertices[v][2], &c[2]))
        continue;
      rounded.push_back(WorldPoint{c[0], c[1], c[2]});
      ++pointCounts[b];
      if (!boxSet[b]) {
        boxSet[b] = true;
        for (int k = 0; k < 3; ++k) r.box[k] = r.box[k + 3] = c[k];
      } else {
        for (int k = 0; k < 3; ++k) {
          r.box[k] = std::min(r.box[k], c[k]);
          r.box[k + 3] = std::max(r.box[k + 3], c[k]);
        }
      }
    }
    // Hull is set by every bound polygon, whether or not its vertices counted, so any bound
    // polygon gives the building an object.
    r.hull = kHull;
    // A single shield-capable polygon makes the whole building shielded.
    if (poly.flags & kPolyShieldCapable) r.shielded = true;
  }
  roundedFirst[static_cast<size_t>(n)] = static_cast<int32_t>(rounded.size());
  first_[0] = 0;
  pointFirst_[0] = 0;
  // Prefix sums: counts {2, 0, 3} give first_ {0, 2, 2, 5}, so building 2's polygons sit at 2..5.
  for (int32_t b = 0; b < kCount; ++b) {
    first_[b + 1] = first_[b] + counts[b];
    pointFirst_[b + 1] = pointFirst_[b] + pointCounts[b];
  }
  polygonIndex_.assign(static_cast<size_t>(first_[kCount]), 0);
  points_.resize(static_cast<size_t>(pointFirst_[kCount]));
  std::array<int32_t, kCount> next{};
  std::array<int32_t, kCount> nextPoint{};
  for (int32_t b = 0; b < kCount; ++b) {
    next[b] = first_[b];
    nextPoint[b] = pointFirst_[b];
  }
  // Second walk in mesh order, so each building's polygons and points keep mesh order inside its
  // slot.
  for (int32_t p = 0; p < n; ++p) {
    const int32_t b = owner[static_cast<size_t>(p)];
    if (b < 0) continue;
    polygonIndex_[static_cast<size_t>(next[b]++)] = p;
    const int32_t from = roundedFirst[static_cast<size_t>(p)];
    const int32_t to = roundedFirst[static_cast<size_t>(p) + 1];
    std::copy(rounded.begin() + from, rounded.begin() + to,
              points_.begin() + nextPoint[b]);
    nextPoint[b] += to - from;
  }

  for (int32_t b = 0; b < kCount; ++b) {
    const Building& r = buildings_[b];
    // Buildings with no bound polygon get no object and stay at id -1.
    if (r.hull == 0) continue;
    if (city == 19 && b >= 4 && b <= 6) continue;
    int32_t centre[3];
    for (int k = 0; k < 3; ++k)
      centre[k] = static_cast<int32_t>((int64_t{r.box[k + 3]} - r.box[k]) / 2 + r.box[k]);
    // The building number travels as the object's value, which known() checks against objectIds_.
    PhysicalObject* object =
        services_->CreateStaticObject(E_XMESH, centre[0], centre[1], centre[2],
                                      city == 11 ? 0x7FFFFFFF : r.hull, static_cast<uint32_t>(b),
                                      kTeamCity);
    // A failed creation leaves the id at -1, so hits, BuildingAt and Destroyed treat the building
    // as absent.
    if (!object) continue;
    services_->SetShielded(object, r.shielded);
    objectIds_[b] = object->id;
  }
}

std::span<const int32_t> CityBuildings::PolygonsOf(int32_t building) const {
  // Empty before Init or for an index outside 0..511.
  if (building < 0 || building >= kCount || polygonIndex_.empty()) return {};
  return std::span<const int32_t>(polygonIndex_)
      .subspan(static_cast<size_t>(first_[building]),
               static_cast<size_t>(first_[building + 1] - first_[building]));
}

int32_t CityBuildings::BuildingAt(const WorldPoint& p, int32_t margin) const {
  if (!services_) return -1;
  const int64_t m = margin;
  const int64_t c[3] = {p.x, p.y, p.z};
  // Buildings are tested in index order, so where grown boxes overlap, the lowest index wins.
  for (int32_t b = 0; b < kCount; ++b) {
    if (objectIds_[b] == -1) continue;
    const int32_t* box = buildings_[b].box;
    bool inside = true;
    // Bounds are widened in 64 bits so a large margin can't overflow.
    for (int k = 0; k < 3 && inside; ++k) inside = c[k] >= box[k] - m && c[k] <= box[k + 3] + m;
    if (inside) return b;
  }
  return -1;
}

int32_t CityBuildings::ObjectId(int32_t building) const {
  return building >= 0 && building < kCount ? objectIds_[building] : -1;
}

bool CityBuildings::known(const PhysicalObject& object) const {
  // The id must match as well, so an object whose value merely falls in 0..511 isn't taken for a
  // building.
  return object.value < static_cast<uint32_t>(kCount) && objectIds_[object.value] != -1 &&
         objectIds_[object.value] == object.id;
}

void CityBuildings::MarkAllDestroyed() {
  for (int32_t b = 0; b < kCount; ++b)
    if (objectIds_[b] != -1) buildings_[b].hull = 0;
}

void CityBuildings::Destroyed(int32_t b) {
  // The id is cleared first, so a second call for the same building does nothing.
  if (!services_ || ObjectId(b) == -1) return;
  objectIds_[b] = -1;
  if (arcEffect_) {
    // Losing either anchor, the arc's or the shield's, ends the arc.
    if (b == anchors_[0] || b == anchors_[1]) {
      services_->EndArcEffect();
      arcEffect_ = false;
    } else {
      for (int32_t s = 0; s < 3; ++s)
        if (b == spires_[s]) services_->ArcSpireOff(s + 1);
    }
  }
  // The building's box holds every vertex: without a glow near it there
  // is nothing to sweep.
  const bool sweep = services_->GlowsNear(buildings_[b].box, kGlowRadius);
  // Its polygons are hidden through the building's byte; the first ones
  // shatter.
  hidden_[b] = 1;
  const std::span<const int32_t> polygons = PolygonsOf(b);
  // At most the first 20 polygons in mesh order shatter. A building with 50 throws 20.
  const size_t thrown = std::min(polygons.size(), static_cast<size_t>(kParticlePolygons));
  for (size_t i = 0; i < thrown; ++i)
    services_->ThrowParticles(polygons_[static_cast<size_t>(polygons[i])]);
  // The glows near any of its vertices go in one sweep of the glow list.
  const std::span<const WorldPoint> points = std::span<const WorldPoint>(points_).subspan(
      static_cast<size_t>(pointFirst_[b]), static_cast<size_t>(pointFirst_[b + 1] - pointFirst_[b]));
  if (sweep && !points.empty()) services_->RemoveGlowsNear(points, kGlowRadius);
  // The broadcast goes out even when nothing was swept or shattered.
  MessageSystem::BroadcastAll(MSG_XMESHGONE, b);
}

void CityBuildings::OnHit(const PhysicalObject& building, int32_t projectileType,
                          int32_t attacker) {
  if (!services_ || !known(building)) return;
  const int32_t damage = services_->TypeValue(projectileType);
  // A projectile type worth 0 is neither counted nor sent.
  if (damage == 0) return;
  // The hit bypasses the id registry's damage path, so it is counted here.
  PerfStats::CountDamage(building.id, attacker, projectileType, damage);
  MessageSystem::Send(building.handle, MSG_DAMAGE, attacker, projectileType, damage);
}

void CityBuildings::OnHitBuilding(int32_t building, int32_t projectileType, int32_t attacker) {
  const int32_t id = ObjectId(building);
  // The object pointer is the MSG_RPHYSICS reply, read only once the id is still registered.
  if (id == -1 || !IdRegistry::Find(id)) return;
  const auto* object =
      reinterpret_cast<const PhysicalObject*>(IdRegistry::SendToId(id, MSG_RPHYSICS));
  if (object) OnHit(*object, projectileType, attacker);
}

uint32_t CityBuildings::Value(const PhysicalObject& building) const {
  // 0 for any object that isn't a current building.
  return known(building) ? building.value : 0;
}

void CityBuildings::coverBuilding(int32_t building) {
  for (int32_t p : PolygonsOf(building)) {
    polygons_[static_cast<size_t>(p)].flags |= kPolyEffectCovered;
  }
}

void CityBuildings::coverShieldCapable() {
  for (CityPolygon& poly : polygons_) {
    if ((poly.flags & kPolyBound) && (poly.flags & kPolyShieldCapable)) {
      poly.flags |= kPolyEffectCovered;
    }
  }
}

void CityBuildings::SetSpecial(int32_t type, int32_t building) {
  // The index is checked for every type, spires included.
  if (!services_ || building < 0 || building >= kCount) return;
  switch (type) {
    case E_HANDOFGOD:
      // The arc covers every bound shield-capable polygon in the city, not only this building's.
      coverShieldCapable();
      services_->LaySprite(2, arcFrame_, kArcColour);
      effect_ = 2;
      // Made once per arc. If MakeArcEffect declines, later calls try again.
      if (!arcEffect_) arcEffect_ = services_->MakeArcEffect();
      // The first anchor of each effect sticks, while a spire's slot takes the latest building.
      if (anchors_[0] == -1) anchors_[0] = building;
      break;
    case E_SHIELDBARRIER:
      coverBuilding(building);
      services_->LaySprite(1, 0, kShieldColour);
      // effect_ follows the last special set, so a shield after an arc switches Update to the
      // shield.
      effect_ = 1;
      if (anchors_[1] == -1) anchors_[1] = building;
      break;
    case E_SPIRE1:
    case E_SPIRE2:
    case E_SPIRE3:
      spires_[type - E_SPIRE1] = building;
      break;
    default:
      break;
  }
}

void CityBuildings::Update() {
  // While paused the sprite freezes and the arc frame doesn't advance.
  if (!services_ || services_->Paused()) return;
  if (effect_ == 1) {
    // The shield's texture offset follows the low 16 bits of the game ticks.
    services_->LaySprite(1, static_cast<int32_t>(services_->Ticks() & 0xFFFFu), kShieldColour);
  } else if (effect_ == 2) {
    services_->LaySprite(2, arcFrame_, kArcColour);
    // Frames cycle 0..22: 22 goes back to 0.
    arcFrame_ = arcFrame_ + 1 >= kArcFrames ? 0 : arcFrame_ + 1;
    if (arcEffect_) services_->UpdateArcEffect();
  }
}

CityBuildings& TheCityBuildings() {
  // Function-local static: built on first use and shared by every caller.
  static CityBuildings buildings;
  return buildings;
}

CityBuildingServices& CityBuildingWorldServices() {
  static CityBuildingServices services;
  return services;
}
