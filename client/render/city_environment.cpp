/*
 * Loads one city's meshes and environment into file-level state and draws them each frame. Load
 * applies the load scale, loads the city mesh, collects its attachment points and loads both
 * skies. It then runs the caller's hooks in a fixed order, then SetupCity, which picks an
 * environment row, a selector and objects placed between point pairs, then SetupEnvMaps, which
 * turns that row into fog, light, sky and environment-map choices. gGlobals holds the values other
 * parts read through State(); gLoaded owns the meshes, the point list and the visibility callbacks
 * that Draw uses. Free returns both to their defaults.
 */
#include "client/render/city_environment.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/object3d.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/render_pipe.h"

namespace CityEnvironment {

namespace {

// Indexed by Globals::environment through Environment(). Fields follow EnvironmentRow: sky
// allowed, fog allowed, light and fog colour, environment-map texture name, alternative sky, sky
// variant, flagB, whether to make the world call, and its five arguments.
constexpr EnvironmentRow kEnvironments[kEnvironmentCount] = {
    {true, false, 82, 78, 74, "1env", false, 0, false, false, {}},
    {false, true, 21, 45, 21, "2env", false, 1, false, false, {}},
    {true, true, 70, 62, 62, "3env", false, 2, true, false, {}},
    {false, true, 30, 28, 40, "4env", false, 3, true, false, {}},
    {true, false, 0, 0, 0, "1env", false, 4, false, false, {}},
    {false, false, 0, 0, 0, "5env", false, 5, false, false, {}},
    {true, false, 118, 62, 38, "1env", true, 0, false, false, {}},
    {true, true, 30, 46, 74, "1env", true, 1, false, true, {-1, -70000, -30000, 70000, 1}},
    {true, true, 69, 77, 91, "1env", true, 2, false, true, {-64, -70000, -30000, 70000, 1}},
    {true, false, 46, 86, 113, "1env", true, 3, false, true, {-64, -70000, -30000, 70000, 1}},
};

// Entity types placed by the per-city set-up.
constexpr int32_t kFire = 152;
constexpr int32_t kBlackSmokeRing = 175;
constexpr int32_t kTriPlat = 209;
constexpr int32_t kShieldA = 210;
constexpr int32_t kShieldB = 211;
constexpr int32_t kLibBaseA = 212;
constexpr int32_t kFrailCar = 216;
constexpr int32_t kGesloA = 217;
constexpr int32_t kGesloB = 218;
constexpr int32_t kGesloC = 219;
constexpr int32_t kGolosA = 220;
constexpr int32_t kGolosB = 221;
constexpr int32_t kChimA = 228;
constexpr int32_t kChimB = 229;

// City 23's three lines of runway lights.
constexpr Point kRunwayLines[3][2] = {
    {{-66228, -18899, 71131}, {61814, -18899, 71537}},
    {{-73988, -18899, 64400}, {-74232, -18899, -17266}},
    {{71447, -18899, 63081}, {71440, -18899, -11048}},
};

// Everything Load owns; Free resets it. lastViewed starts at INT32_MIN so that the first Draw sees
// a change and resets visibility. lastElevator holds the id from the latest PlaceBetween, or -1
// when there is none.
struct Loaded {
  std::unique_ptr<Object3D> city, sky, altSky;
  std::unique_ptr<Object3D> canopies[3];
  Transform skyTransform;
  int32_t lastViewed = INT32_MIN;  // none drawn yet
  int32_t lastElevator = -1;
  std::vector<Point> points;
  void (*updateVisibility)(int32_t x, int32_t y, int32_t z) = nullptr;
  void (*resetVisibility)() = nullptr;
};

// Free replaces this with a default Globals, which brings back environment 8 and load scale 1.5.
Globals gGlobals;
Loaded gLoaded;

// Called between load steps; does nothing without the hook.
void flush(const Hooks& h) {
  if (h.flushLog) h.flushLog();
}

// The result of LoadMesh is not checked, so an object comes back even without a mesh. That is why
// the users below test LevelMesh(0) before drawing.
std::unique_ptr<Object3D> loadMesh(const char* name, int32_t kind) {
  auto o = std::make_unique<Object3D>();
  o->LoadMesh(name, kind, false);
  o->LoadOctree(0);
  return o;
}

// These cities never show a sky, whatever their row and the settings say; SetupEnvMaps applies
// this after the row.
bool cityWithoutSky(int32_t city) {
  return city == 14 || city == 20 || city == 24;
}

// The alternative sky when asked for and loaded, else the dome; null when
// the chosen one has no mesh.
Object3D* skyToDraw() {
  // The alternative sky needs the flag, the object and a level-0 mesh; if any is missing, the dome
  // is used.
  Object3D* sky = gGlobals.useAltSky && gLoaded.altSky && gLoaded.altSky->LevelMesh(0)
                      ? gLoaded.altSky.get()
                      : gLoaded.sky.get();
  return sky != nullptr && sky->LevelMesh(0) != nullptr ? sky : nullptr;
}

// The databases keep each sky texture followed by its variants, so variant
// n draws every sky texture n places on. A variant that would reach past
// the loaded textures leaves the sky plain rather than draw whatever lies
// there.
int32_t skyTextureOffset(const Object3D& sky, int32_t variant) {
  if (variant <= 0) return 0;
  int32_t highest = -1;
  for (const MeshPoly& p : sky.LevelMesh(0)->polygons) highest = std::max(highest, p.texture);
  // Example: sky polygons use textures up to 10 and the variant is 3. With 20 textures loaded, 13
  // < 20, so the offset is 3. With 12 textures, 13 ≥ 12, so the offset is 0. A sky with no
  // polygons keeps highest at -1 and gets 0.
  return highest >= 0 && highest + variant < TextureDb::Count() ? variant : 0;
}

}  // namespace

const EnvironmentRow& Environment(int32_t n) {
  // Out-of-range numbers take the nearest row: -2 gives row 0 and 15 gives row 9.
  return kEnvironments[std::clamp(n, 0, kEnvironmentCount - 1)];
}

Globals& State() {
  return gGlobals;
}

Object3D* CityMesh() {
  return gLoaded.city.get();
}

namespace {
// What the second material's corners point at: it outlives every sky.
ColourRecord gSkyMaterial;
}  // namespace

void SetSkyMaterialColour(uint32_t packed) {
  // Channels become floats from 0 to 255: 0x80FF4000 gives a 128, r 255, g 64, b 0. The record is
  // updated even when no dome is loaded; then no polygon is repointed.
  gSkyMaterial.a = float(packed >> 24);
  gSkyMaterial.r = float((packed >> 16) & 0xFF);
  gSkyMaterial.g = float((packed >> 8) & 0xFF);
  gSkyMaterial.b = float(packed & 0xFF);
  gSkyMaterial.packed = packed;
  Object3D* sky = SkyDome();
  if (!sky) return;
  // Several levels can share one mesh. done records the meshes already handled, so each one is
  // walked only once.
  Mesh* done[Object3D::kLevels] = {};
  for (int32_t level = 0; level < Object3D::kLevels; ++level) {
    Mesh* mesh = sky->LevelMesh(level);
    if (!mesh || std::find(std::begin(done), std::end(done), mesh) != std::end(done)) continue;
    done[level] = mesh;
    // The second material is the first texture, in polygon order, that differs from the first
    // polygon's texture. A mesh with a single texture is left alone.
    int32_t first = -1, second = -1;
    for (const MeshPoly& p : mesh->polygons) {
      if (first == -1) {
        first = p.texture;
      } else if (p.texture != first) {
        second = p.texture;
        break;
      }
    }
    if (second == -1) continue;
    for (MeshPoly& p : mesh->polygons) {
      // Only polygons with a colour array change. Their corners all point at the one shared
      // record, so later calls change these polygons by updating gSkyMaterial alone.
      if (p.texture != second || !p.colours) continue;
      for (int32_t k = 0; k < p.Corners(); ++k) p.colours[k] = &gSkyMaterial;
    }
  }
}

const ColourRecord& SkyMaterialColour() {
  return gSkyMaterial;
}
Object3D* SkyDome() {
  return gLoaded.sky.get();
}
Object3D* AltSky() {
  return gLoaded.altSky.get();
}
Object3D* Canopy(int32_t i) {
  return i >= 0 && i < 3 ? gLoaded.canopies[i].get() : nullptr;
}

int32_t PointCount() {
  return static_cast<int32_t>(gLoaded.points.size());
}

Point PointAt(int32_t i) {
  // An index out of range gives the origin instead of failing.
  if (i < 0 || i >= PointCount()) return {0, 0, 0};
  return gLoaded.points[static_cast<size_t>(i)];
}

void CollectPoints() {
  // AttachPointCentroid is asked for indices from 0 until it returns false, so no point after the
  // first missing index is collected. Without a city mesh the list stays empty, and PlaceBetween
  // then places nothing.
  gLoaded.points.clear();
  Mesh* mesh = gLoaded.city ? gLoaded.city->LevelMesh(0) : nullptr;
  if (mesh == nullptr) return;
  float at[3];
  for (int32_t i = 0; mesh->AttachPointCentroid(i, at); ++i) gLoaded.points.push_back({at[0], at[1], at[2]});
}

bool Load(int32_t city, const Hooks& hooks) {
  // The visibility callbacks are kept for Draw until the next Load or Free. Resetting lastViewed
  // makes the next Draw reset visibility.
  gGlobals.city = city;
  gLoaded.updateVisibility = hooks.updateVisibility;
  gLoaded.resetVisibility = hooks.resetVisibility;
  gLoaded.lastViewed = INT32_MIN;
  // "city%d" fits in 32 bytes for any int32_t; "city-2147483648" has 15 characters.
  char name[32];
  std::snprintf(name, sizeof name, "city%d", city);
  // The special scale applies only to the city and the two skies. It goes back to 1.0 before the
  // hooks run, so anything they load is unscaled.
  Object3D::SetLoadScale(gGlobals.specialLoadScale);
  gLoaded.city = loadMesh(name, 2);
  CollectPoints();
  flush(hooks);
  gLoaded.sky = loadMesh("skydome", 0);
  gLoaded.altSky = loadMesh("newsky", 0);
  Object3D::SetLoadScale(1.0f);
  flush(hooks);
  if (hooks.loadGlows) hooks.loadGlows(name);
  flush(hooks);
  // The hooks take the city object by reference; loadMesh always returns one, even when it has no
  // mesh.
  if (hooks.loadGround) hooks.loadGround(city, *gLoaded.city);
  flush(hooks);
  if (hooks.loadVisibility) hooks.loadVisibility(name, *gLoaded.city);
  flush(hooks);
  if (hooks.loadNavigation) hooks.loadNavigation(name);
  flush(hooks);
  if (hooks.loadBuildings) hooks.loadBuildings(name);
  flush(hooks);
  SetupCity(city, hooks);
  flush(hooks);
  // Load returns false only when there is no setFog hook.
  return SetupEnvMaps(hooks);
}

void SetupCity(int32_t city, const Hooks& hooks) {
  gGlobals.city = city;
  // The previous city's canopies are dropped first. The selector is not reset, so cities without a
  // case here keep the previous value.
  for (auto& c : gLoaded.canopies) c.reset();
  auto canopies = [&](const char* base) {
    for (int32_t i = 0; i < 3; ++i) {
      char name[16];
      // Names are the base plus a, b and c, for example "zz14a", "zz14b" and "zz14c".
      std::snprintf(name, sizeof name, "%s%c", base, 'a' + i);
      gLoaded.canopies[i] = loadMesh(name, 0);
    }
  };
  auto clip = [&](int32_t height, int32_t mode) {
    if (hooks.clipNavigation) hooks.clipNavigation(height, mode);
  };
  int32_t env = 8;
  switch (city) {
    case 1:
      env = 4;
      SpawnFires(hooks);
      break;
    case 2:
      env = 9;
      PlaceBetween(0, 1, kGolosA, 0, hooks);
      PlaceBetween(2, 3, kGolosA, 0, hooks);
      PlaceBetween(4, 5, kGolosA, 0, hooks);
      PlaceBetween(6, 7, kGolosB, 0, hooks);
      PlaceBetween(8, 10, kGolosB, 0, hooks);
      // The message goes to the object from the last pair (8, 10), with point 9's height, only
      // when that object was created and the list holds at least ten points.
      if (gLoaded.lastElevator >= 0 && PointCount() > 9 && hooks.message)
        hooks.message(gLoaded.lastElevator, 73, static_cast<int32_t>(PointAt(9).y));
      break;
    case 3:
      gGlobals.selector = 2;
      clip(-13000, 0);
      break;
    case 5:
    case 7:
      gGlobals.selector = 2;
      break;
    case 15:
    case 17:
      gGlobals.selector = 2;
      if (PointCount() > 0) {
        PlaceBetween(0, 1, kShieldA, 2048, hooks);
        PlaceBetween(2, 3, kShieldB, 0, hooks);
      }
      break;
    case 6:
      gGlobals.selector = 7;
      break;
    case 8:
      gGlobals.selector = 6;
      break;
    case 9:
      gGlobals.selector = 4;
      // The pairs are (0,1), (2,3) and so on while both points exist. With 7 points, three pairs
      // are placed and point 6 is unused. Pairs from the third on get heading 1024.
      for (int32_t pair = 0; pair * 2 + 1 < PointCount(); ++pair)
        PlaceBetween(pair * 2, pair * 2 + 1, kTriPlat, pair >= 2 ? 1024 : 0, hooks);
      break;
    case 13:
      PlaceBetween(2, 3, kLibBaseA, 0, hooks);
      PlaceBetween(4, 5, kLibBaseA, 0, hooks);
      break;
    case 14:
      env = 1;
      gGlobals.selector = 1;
      canopies("zz14");
      clip(-20000, 0);
      break;
    case 19:
    case 21:
      env = 3;
      // Only city 19 creates the static object; city 21 only shares environment 3.
      if (city == 19 && hooks.createStatic) hooks.createStatic(kFrailCar, 20000, 0, 3);
      break;
    case 20:
      env = 1;
      gGlobals.selector = 1;
      canopies("zz20");
      clip(-9600, 1);
      clip(-58000, 0);
      break;
    case 23:
      env = 4;
      PlaceBetween(0, 1, kGesloA, 0, hooks);
      PlaceBetween(2, 3, kGesloB, 0, hooks);
      PlaceBetween(4, 5, kGesloB, 0, hooks);
      PlaceBetween(6, 7, kGesloC, 0, hooks);
      PlaceBetween(8, 9, kGesloC, 0, hooks);
      if (hooks.makeRunwayLights) {
        // One hook call for each of the three fixed lines.
        for (const auto& line : kRunwayLines) hooks.makeRunwayLights(line[0], line[1]);
      }
      break;
    case 24:
      env = 1;
      canopies("zz24");
      PlaceBetween(0, 1, kChimA, 0, hooks);
      PlaceBetween(2, 3, kChimB, 2048, hooks);
      PlaceBetween(4, 5, kChimB, 0, hooks);
      break;
    case 25:
      gGlobals.selector = 3;
      break;
    case 26:
      gGlobals.selector = 4;
      break;
    default:
      break;
  }
  // Stored last, so that SetupEnvMaps, which Load runs next, reads the row this city chose.
  gGlobals.environment = env;
}

void SpawnFires(const Hooks& hooks) {
  // For each collected point: a smoke ring 800 units above it and a fire at it.
  if (!hooks.createEffect) return;
  for (int32_t i = 0; i < PointCount(); ++i) {
    const Point p = PointAt(i);
    hooks.createEffect(kBlackSmokeRing, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y) + 800,
                       static_cast<int32_t>(p.z));
    hooks.createEffect(kFire, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y),
                       static_cast<int32_t>(p.z));
  }
}

void PlaceBetween(int32_t a, int32_t b, int32_t type, int32_t heading, const Hooks& hooks) {
  // A city whose mesh lacks the points gets no object.
  if (a < 0 || b < 0 || a >= PointCount() || b >= PointCount() || !hooks.createElevator) return;
  const Point pa = PointAt(a), pb = PointAt(b);
  // The object goes at the x/z midpoint and at a's height, with b's height as its second height.
  // Points (0,100,0) and (10,300,20) give (5,100,10) with second height 300. The hook's result,
  // including -1, replaces lastElevator.
  gLoaded.lastElevator = hooks.createElevator(
      type, heading, static_cast<int32_t>((pa.x + pb.x) * 0.5f), static_cast<int32_t>(pa.y),
      static_cast<int32_t>((pa.z + pb.z) * 0.5f), static_cast<int32_t>(pb.y));
}

bool SetupEnvMaps(const Hooks& hooks) {
  Globals& g = gGlobals;
  g.flagB = false;
  g.useAltSky = false;
  g.skyVariant = g.environment;
  // The world environment is first reset to zeros. Only rows with worldCall set it again below.
  if (hooks.worldEnvironment) hooks.worldEnvironment(0, 0, 0, 0, 0);
  const EnvironmentRow& row = Environment(g.environment);
  // Without a setting hook, every setting reads 0, so the sky stays hidden and the fog is off.
  auto setting = [&](const char* name) { return hooks.setting ? hooks.setting(name) : 0; };
  g.skyShown = row.sky && setting("skydome") != 0;
  if (hooks.enableFog) hooks.enableFog(row.fog ? setting("Fog") : 0);
  ColourArgb colour;
  colour.Set(row.red, row.green, row.blue, 0);
  // Without findTexture, the texture is -1.
  g.envMapTexture = hooks.findTexture ? hooks.findTexture(row.envMap) : -1;
  g.useAltSky = row.altSky;
  g.skyVariant = row.variant;
  g.flagB = row.flagB;
  if (row.worldCall && hooks.worldEnvironment) {
    hooks.worldEnvironment(row.worldArgs[0], row.worldArgs[1], row.worldArgs[2], row.worldArgs[3],
                           row.worldArgs[4]);
  }
  // This comes after the row, so cities 14, 20 and 24 hide the sky even when the row and the
  // setting allow it.
  if (cityWithoutSky(g.city)) g.skyShown = false;
  if (hooks.setLightColour) hooks.setLightColour(colour.packed);
  // Light and fog get the same packed colour. The return value tells only whether the fog call was
  // made.
  if (!hooks.setFog) return false;
  hooks.setFog(colour.packed);
  return true;
}

void SetSkyVariant(int32_t variant) {
  // A variant beyond the loaded textures is not rejected here; skyTextureOffset leaves such a sky
  // plain when it is drawn.
  gGlobals.skyVariant = std::max(variant, 0);
}

void Draw(const Transform& parent, int32_t camX, int32_t camY, int32_t camZ,
          const DrawOptions& options) {
  // The visibility reset runs only when the viewed object differs from the previous Draw, or on
  // the first Draw after Load or Free.
  if (options.viewedObject != gLoaded.lastViewed) {
    gLoaded.lastViewed = options.viewedObject;
    if (gLoaded.resetVisibility) gLoaded.resetVisibility();
  }
  if (gLoaded.city && gLoaded.updateVisibility) gLoaded.updateVisibility(camX, camY, camZ);
  if (options.displayState0 && gGlobals.skyShown) {
    if (Object3D* sky = skyToDraw()) {
      Transform& t = gLoaded.skyTransform;
      // The sky sits at the camera with no rotation of its own, composed with the parent, so it
      // stays centred on the viewer.
      t.SetPosition(camX, camY, camZ);
      t.SetRotation(0, 0, 0);
      t.Compose(parent);
      RenderPipe::SetTextureOffset(skyTextureOffset(*sky, gGlobals.skyVariant));
      sky->DrawSky(t);
      // The texture offset applies only while the sky is drawn. Putting it back to 0 keeps the
      // city's textures unshifted.
      RenderPipe::SetTextureOffset(0);
    }
  }
  // The visibility update above still runs when the city draw is skipped here.
  if (options.multiplayerBeforeDropIn || !gLoaded.city) return;
  Transform city;
  city.Compose(parent);
  // The alternative draw uses mode 1 and draws no canopies.
  if (options.altCityDraw) {
    gLoaded.city->DrawCity(city, 1);
  } else if (options.drawCity) {
    gLoaded.city->DrawCity(city, 0);
    // Example: canopies 5 draws three and -1 draws none. Canopies that are missing or have no mesh
    // are skipped.
    for (int32_t i = 0; i < std::clamp(options.canopies, 0, 3); ++i) {
      if (gLoaded.canopies[i] && gLoaded.canopies[i]->LevelMesh(0))
        gLoaded.canopies[i]->DrawCity(city, 0);
    }
  }
}

bool SkyCoversView() {
  // The same test Draw makes, apart from displayState0.
  return gGlobals.skyShown && skyToDraw() != nullptr;
}

bool CityHeightInBounds(int32_t city, int32_t y) {
  // These are the same heights SetupCity passes to clipNavigation. For city 20, -9600 is inside
  // and -9599 is not.
  switch (city) {
    case 3:
      return y >= -13000;
    case 14:
      return y >= -20000;
    case 20:
      return y >= -58000 && y < -9599;
    default:
      return true;
  }
}

// The stored visibility callbacks are dropped too, so Draw calls none until the next Load. The sky
// material colour is kept.
void Free() {
  gLoaded.city.reset();
  gLoaded.sky.reset();
  gLoaded.altSky.reset();
  for (auto& c : gLoaded.canopies) c.reset();
  gLoaded.points.clear();
  gLoaded.lastViewed = INT32_MIN;
  gLoaded.lastElevator = -1;
  gLoaded.updateVisibility = nullptr;
  gLoaded.resetVisibility = nullptr;
  gGlobals = Globals{};
}

}  // namespace CityEnvironment
