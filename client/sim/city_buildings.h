// The destructible buildings of a city. The city mesh names its buildings
// through the material numbers of its polygons; CityBuildings groups the
// polygons by building, gives each a box and a static world object (E_XMESH)
// through which it is hit and destroyed, hides a destroyed building's
// polygons, and drives the shield and arc effects that special units switch
// on over the city.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "client/sim/angle_math.h"

class Handg;
class Sprite;
class PhysicalObject;

// A polygon of the city mesh as the buildings see it.
struct CityPolygon {
  int32_t material = 0;
  uint32_t flags = 0;
  float vertices[8][3] = {};
  // The corners' texture coordinates and the polygon's texture (-1 none).
  float u[8] = {};
  float v[8] = {};
  int32_t texture = -1;
};

// Hidden: from the mesh, or (through CityBuildings::DrawnFlags) because the
// polygon's building is destroyed; a destruction leaves the polygons alone.
inline constexpr uint32_t kPolyHidden = 0x1;
inline constexpr uint32_t kPolyBound = 0x2;
inline constexpr uint32_t kPolyShieldCapable = 0x4;
inline constexpr uint32_t kPolyEffectCovered = 0x14;
// Vertices of a polygon by its flags (3, 4 or 8).
int32_t CityPolygonVertexCount(uint32_t flags);

// What the buildings ask of the world, the effects and the renderer; the
// real ones go to the simulation, tests record them.
class CityBuildingServices {
 public:
  // The building's static object, or null.
  virtual PhysicalObject* CreateStaticObject(int32_t type, int32_t x, int32_t y, int32_t z,
                                             int32_t maxHull, uint32_t value, int32_t team);
  virtual void SetShielded(PhysicalObject* object, bool shielded);
  virtual int32_t TypeValue(int32_t type);
  virtual void ThrowParticles(const CityPolygon& polygon);
  // Whether a static glow lies within the radius of the box (min x, y, z,
  // max x, y, z); a destroyed building's vertices are gathered only then.
  virtual bool GlowsNear(const int32_t box[6], int32_t radius);
  // Removes the static glows within the radius of any of the points (a
  // destroyed building's vertices, all at once).
  virtual void RemoveGlowsNear(std::span<const WorldPoint> points, int32_t radius);
  // The effect sprite over the city: kind 1 shield (texture offset), 2 arc
  // (frame).
  virtual void LaySprite(int32_t kind, int32_t frameOrOffset, uint32_t colour);
  // The arc effect object over the city: made, ended, a spire's part off,
  // updated once a frame.
  virtual bool MakeArcEffect();
  virtual void EndArcEffect();
  virtual void ArcSpireOff(int32_t spire);
  virtual void UpdateArcEffect();
  virtual bool Paused();
  virtual uint32_t Ticks();
  virtual ~CityBuildingServices() = default;
  CityBuildingServices() = default;
  CityBuildingServices(const CityBuildingServices&) = delete;
  CityBuildingServices& operator=(const CityBuildingServices&) = delete;

 private:
  // The hand of god the arc effect is, in the one city that has it. Ended
  // with the arc; one still standing when the program ends is left to it
  // (the message system may be gone by then).
  Handg* hand_ = nullptr;
  // The shield's and the arc's sprites, made when first laid.
  Sprite* shieldSprite_ = nullptr;
  Sprite* arcSprite_ = nullptr;
};

class CityBuildings {
 public:
  static constexpr int32_t kCount = 512;
  static constexpr int32_t kHull = 4000;
  static constexpr int32_t kParticlePolygons = 20;
  static constexpr int32_t kGlowRadius = 800;

  struct Building {
    int32_t index = 0;
    int32_t box[6] = {};  // min x, y, z, max x, y, z
    int32_t hull = 0;     // 0 until the first polygon, then kHull
    bool shielded = false;
  };

  // The building of a material number, or -1.
  static int32_t BuildingOfMaterial(int32_t material);

  // Binds the city's polygons (kept by the caller) and makes the buildings'
  // objects.
  void Init(std::span<CityPolygon> polygons, int32_t city, CityBuildingServices* services);
  void Update();
  void Destroyed(int32_t building);
  // Marks every building at the start of a mission whose script owns the
  // buildings: each known record's hull value becomes 0. Nothing is hidden,
  // no object is forgotten or told; the buildings stand until the script
  // brings them down.
  void MarkAllDestroyed();
  void OnHit(const PhysicalObject& building, int32_t projectileType, int32_t attacker);
  // The same for a building named by its index (a standing one only).
  void OnHitBuilding(int32_t building, int32_t projectileType, int32_t attacker);
  void SetSpecial(int32_t type, int32_t building);
  uint32_t Value(const PhysicalObject& building) const;

  bool Present() const { return services_ != nullptr; }
  const Building& At(int32_t index) const { return buildings_[index]; }
  // The building's object id, or -1 (none, or destroyed).
  int32_t ObjectId(int32_t building) const;
  int32_t EffectState() const { return effect_; }
  // The arc's anchor building and spire 1..3's building, -1 for none.
  int32_t ArcAnchor() const { return anchors_[0]; }
  int32_t Spire(int32_t spire) const {
    return spire >= 1 && spire <= 3 ? spires_[spire - 1] : -1;
  }
  int32_t ArcFrame() const { return arcFrame_; }
  // The standing building whose box, grown by the margin, holds the point;
  // -1 for none.
  int32_t BuildingAt(const WorldPoint& point, int32_t margin) const;
  // Polygons of a building, in mesh order.
  std::span<const int32_t> PolygonsOf(int32_t building) const;
  // The polygon's flags as drawn: its own, with kPolyHidden when its
  // building is destroyed; 0 for an index outside the mesh. Inline: the
  // drawing asks for every polygon of the city each frame.
  uint32_t DrawnFlags(int32_t polygon) const {
    if (polygon < 0 || static_cast<size_t>(polygon) >= polygons_.size()) return 0;
    const uint32_t flags = polygons_[static_cast<size_t>(polygon)].flags;
    const bool hidden = (flags & kPolyBound) && hidden_[(flags >> 16) % kCount] != 0;
    return hidden ? flags | kPolyHidden : flags;
  }
  // Whether the polygon is hidden (its building destroyed, or hidden in the
  // mesh from the start); false for an index outside the mesh.
  bool PolygonHidden(int32_t polygon) const { return (DrawnFlags(polygon) & kPolyHidden) != 0; }

 private:
  bool known(const PhysicalObject& object) const;
  // The effect cover over every polygon of the building; over every bound
  // shield-capable polygon of the city.
  void coverBuilding(int32_t building);
  void coverShieldCapable();

  std::span<CityPolygon> polygons_;
  CityBuildingServices* services_ = nullptr;
  std::array<Building, kCount> buildings_{};
  std::array<int32_t, kCount> objectIds_{};
  // Polygon indices grouped by building: building b's are
  // polygonIndex_[first_[b] .. first_[b + 1]).
  std::array<int32_t, kCount + 1> first_{};
  std::vector<int32_t> polygonIndex_;
  // A destroyed building hides its polygons: one byte per building, which
  // the drawing reads through a polygon's building number.
  std::array<uint8_t, kCount> hidden_{};
  // The polygons' vertices as world points (those with three finite
  // coordinates), grouped by building like the polygon index: a
  // destruction sweeps its glows from them without reading the mesh.
  std::array<int32_t, kCount + 1> pointFirst_{};
  std::vector<WorldPoint> points_;
  int32_t effect_ = 0;
  int32_t arcFrame_ = 0;
  int32_t anchors_[2] = {-1, -1};
  int32_t spires_[3] = {-1, -1, -1};
  bool arcEffect_ = false;
};

// The city's one set of buildings.
CityBuildings& TheCityBuildings();
// The real services.
CityBuildingServices& CityBuildingWorldServices();
