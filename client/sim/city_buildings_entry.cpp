#include "client/sim/city_buildings_entry.h"

#include <algorithm>
#include <vector>

#include "client/core/seams/sim_seam.h"
#include "client/render/city_environment.h"
#include "client/render/obj3d/mesh.h"
#include "client/sim/city_buildings.h"
#include "client/sim/ground/city_ground.h"

namespace CityBuildingsEntry {
namespace {

// The buildings work on their own copy of the city mesh's polygons; the
// flags they change (hidden, effect cover) go back to the drawn polygons.
constexpr uint32_t kSyncedFlags = kPolyHidden | kPolyEffectCovered;
std::vector<CityPolygon> gCityPolygons;
std::vector<MeshPoly*> gDrawnPolygons;
const Mesh* gDrawnMesh = nullptr;

Mesh* loadedCityMesh() {
  Object3D* object = CityEnvironment::CityMesh();
  return object ? object->LevelMesh(0) : nullptr;
}

// The ground is made from the same polygons in the same order: it learns
// which building each belongs to (a breakable face names its building) and
// which are gone (a destroyed building no longer stops anyone).
constexpr uint32_t kGroundFlags = kSyncedFlags | kPolyBound | 0xFFFF0000u;

void syncCityFlags() {
  // A city freed or replaced since the load keeps its own flags.
  if (gDrawnMesh == nullptr || loadedCityMesh() != gDrawnMesh) return;
  const CityBuildings& city = TheCityBuildings();
  for (size_t i = 0; i < gDrawnPolygons.size(); ++i) {
    MeshPoly& drawn = *gDrawnPolygons[i];
    const uint32_t flags = city.DrawnFlags(static_cast<int32_t>(i));
    drawn.flags = (drawn.flags & ~kSyncedFlags) | (flags & kSyncedFlags);
    CityGround::MarkPolygon(static_cast<int32_t>(i), kGroundFlags, flags);
  }
}

bool cityPresent() {
  return TheCityBuildings().Present();
}
void cityUpdate() {
  TheCityBuildings().Update();
  syncCityFlags();
}
void cityLoad(int32_t city) {
  gCityPolygons.clear();
  gDrawnPolygons.clear();
  Mesh* mesh = loadedCityMesh();
  gDrawnMesh = mesh;
  if (mesh) {
    gCityPolygons.reserve(mesh->polygons.size());
    gDrawnPolygons.reserve(mesh->polygons.size());
    for (MeshPoly& p : mesh->polygons) {
      CityPolygon c;
      c.material = p.number;
      c.flags = p.flags & 0xFFFFu;
      const int32_t corners = std::min(CityPolygonVertexCount(c.flags), p.Corners());
      for (int32_t k = 0; k < corners; ++k) {
        c.vertices[k][0] = p.vertices[k]->x;
        c.vertices[k][1] = p.vertices[k]->y;
        c.vertices[k][2] = p.vertices[k]->z;
        if (p.uv) {
          c.u[k] = p.uv[k].u;
          c.v[k] = p.uv[k].v;
        }
      }
      c.texture = p.texture;
      gCityPolygons.push_back(c);
      gDrawnPolygons.push_back(&p);
    }
  }
  TheCityBuildings().Init(gCityPolygons, city, &CityBuildingWorldServices());
  syncCityFlags();
}

void markAllDestroyed() {
  TheCityBuildings().MarkAllDestroyed();
}

constexpr CityBuildingsExports kExports{&cityPresent, &cityUpdate, &cityLoad, &markAllDestroyed};

}  // namespace

const CityBuildingsExports& Exports() {
  return kExports;
}

}  // namespace CityBuildingsEntry
