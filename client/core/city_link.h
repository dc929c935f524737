// What the city load and the city drawing call of the subsystems above the
// core: the AI's visibility cells and zones, and the world's objects of the
// per-city set-up. They install their entry points here at start-up; until
// then the calls do nothing.
#pragma once

#include <cstdint>

class Object3D;

struct CityVisibilityEntryPoints {
  // The city's ".ALT" levels (built from the ground when absent).
  void (*loadAlt)(const char* cityName);
  // The city's ".PVZ" (or ".PVW") zones, bound to the city mesh.
  void (*loadZones)(const char* cityName, Object3D* cityMesh);
  // Every frame: the camera's row to the city mesh.
  void (*updateForCamera)(int32_t x, int32_t y, int32_t z);
  // The next frame looks the camera's zone up again.
  void (*resetCamera)();
  // Forgets the zones and the mesh they were bound to.
  void (*free)();
};
// Null puts the do-nothing calls back.
void InstallCityVisibility(const CityVisibilityEntryPoints* visibility);

struct CityWorldEntryPoints {
  // An E_ELEVATOR of the model type for the team at (x, y, z), whose other
  // stop is secondHeight; its id, or -1.
  int32_t (*createElevator)(int32_t type, int32_t heading, int32_t x, int32_t y, int32_t z,
                            int32_t secondHeight, int32_t team);
  // An effect (smoke rings as smoke emitters) at the point.
  void (*createEffect)(int32_t type, int32_t x, int32_t y, int32_t z);
  // A static object at the origin with its maximum hull, value and team.
  void (*createStatic)(int32_t type, int32_t maxHull, int32_t value, int32_t team);
  // The world's environment (zeros reset it).
  void (*environment)(int32_t colour, int32_t a, int32_t b, int32_t c, int32_t flag);
};
void InstallCityWorld(const CityWorldEntryPoints* world);
