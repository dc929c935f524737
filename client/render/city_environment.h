// The city on screen: the city mesh with its octree, the sky dome (or the
// alternative sky), up to three canopy meshes, and the per-city
// environment: fog and light colour, environment-map texture and sky
// choice, the city's fixed animated objects and its height limits.
//
// What the load needs of other subsystems (glows, ground, visibility,
// navigation, buildings, world objects, settings) and the back end's fog
// arrive as hooks, so that the renderer stays below them.
#pragma once

#include <cstdint>
#include <memory>

#include "client/render/obj3d/object3d.h"
#include "client/render/transform.h"
#include "client/util/colour_argb.h"

namespace CityEnvironment {

using ::ColourArgb;

struct EnvironmentRow {
  bool sky;  // the "skydome" setting decides; else never
  bool fog;  // the "Fog" setting decides; else off
  uint8_t red, green, blue;
  const char* envMap;
  bool altSky;
  int32_t variant;
  bool flagB;
  bool worldCall;
  int32_t worldArgs[5];
};
inline constexpr int32_t kEnvironmentCount = 10;
const EnvironmentRow& Environment(int32_t n);

struct Point {
  float x, y, z;
};

struct Hooks {
  // Settings by name ("skydome", "Fog", "JungleCanopy").
  int32_t (*setting)(const char* name) = nullptr;
  void (*enableFog)(int32_t on) = nullptr;
  void (*setFog)(uint32_t colour) = nullptr;
  void (*setLightColour)(uint32_t colour) = nullptr;
  int32_t (*findTexture)(const char* name) = nullptr;
  // The world's environment call (zeros to reset).
  void (*worldEnvironment)(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = nullptr;
  // The loads that follow the meshes, in their order.
  void (*loadGlows)(const char* cityName) = nullptr;
  void (*loadGround)(int32_t city, Object3D& cityMesh) = nullptr;
  void (*loadVisibility)(const char* cityName, Object3D& cityMesh) = nullptr;
  void (*loadNavigation)(const char* cityName) = nullptr;
  void (*loadBuildings)(const char* cityName) = nullptr;
  void (*clipNavigation)(int32_t height, int32_t mode) = nullptr;
  // An elevator-class object of a type at (x, y, z) with a second height;
  // its id, or -1.
  int32_t (*createElevator)(int32_t type, int32_t heading, int32_t x, int32_t y, int32_t z,
                            int32_t secondHeight) = nullptr;
  void (*message)(int32_t id, int32_t kind, int32_t argument) = nullptr;
  void (*createEffect)(int32_t type, int32_t x, int32_t y, int32_t z) = nullptr;
  void (*createStatic)(int32_t type, int32_t link, int32_t a, int32_t b) = nullptr;
  // A chain of runway lights over the glows between two points.
  void (*makeRunwayLights)(const Point& from, const Point& to) = nullptr;
  void (*flushLog)() = nullptr;
  // The camera's visibility row, every frame of Draw; and forgetting the
  // camera's zone when the viewed object changed. Kept from the last Load.
  void (*updateVisibility)(int32_t x, int32_t y, int32_t z) = nullptr;
  void (*resetVisibility)() = nullptr;
};

// The values other parts read.
struct Globals {
  int32_t city = 0;
  int32_t environment = 8;
  bool skyShown = false;
  bool useAltSky = false;
  int32_t skyVariant = 0;
  bool flagB = false;
  int32_t envMapTexture = -1;
  int32_t selector = 0;
  float specialLoadScale = 1.5f;
};
Globals& State();

// The colour of the sky dome's second material (the polygons of the second
// texture it uses), packed ARGB; a dome of one material keeps its look.
void SetSkyMaterialColour(uint32_t packed);
const ColourRecord& SkyMaterialColour();

// The loaded meshes (null where absent).
Object3D* CityMesh();
Object3D* SkyDome();
Object3D* AltSky();
Object3D* Canopy(int32_t i);
// The city mesh's point list: its attachment points in order, up to the
// first missing one.
int32_t PointCount();
Point PointAt(int32_t i);
// Takes the point list from the loaded city mesh.
void CollectPoints();

// The sky's variant, drawn from the next frame: the city's own (0..5) from
// SetupEnvMaps, or the environment-map mode set later. A negative one is 0;
// one whose textures the databases do not hold draws the sky plain.
void SetSkyVariant(int32_t variant);

// Loads "city<n>" and what belongs to it; the result of SetupEnvMaps.
bool Load(int32_t city, const Hooks& hooks);
// Applies the environment's row; true when the fog call was made.
bool SetupEnvMaps(const Hooks& hooks);
// The per-city environment number, selector and objects (without loading).
void SetupCity(int32_t city, const Hooks& hooks);
void SpawnFires(const Hooks& hooks);
void PlaceBetween(int32_t a, int32_t b, int32_t type, int32_t heading, const Hooks& hooks);

struct DrawOptions {
  int32_t viewedObject = 0;
  bool displayState0 = true;
  bool multiplayerBeforeDropIn = false;
  bool altCityDraw = false;
  bool drawCity = true;
  int32_t canopies = 1;
};
// Once a frame before the entities: the camera's visibility row (reset
// when the viewed object changed), sky into the sky bucket at the camera,
// then the city (and its canopies).
void Draw(const Transform& parent, int32_t camX, int32_t camY, int32_t camZ,
          const DrawOptions& options);

// City 3, 14 and 20 keep units within their heights.
bool CityHeightInBounds(int32_t city, int32_t y);

// True when Draw puts a sky over the whole view (the sky is shown and its
// mesh is loaded): only then may a frame skip clearing the screen, since
// whatever the sky does not cover keeps the last frame's pixels.
bool SkyCoversView();

// Drops everything loaded (tests, the end of a game).
void Free();

}  // namespace CityEnvironment
