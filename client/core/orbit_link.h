// The external view's orbit camera lives in the simulation, which installs
// its entry points here at start-up; until then the calls do nothing and
// the camera is never active.
#pragma once

#include <cstdint>

class Transform;

struct OrbitEntryPoints {
  // Follows the pod of the id (none: detached).
  void (*attach)(int32_t podId);
  // Whether the external view is on.
  bool (*active)();
  // Moves the orbit point and sets the eye there, looking at the pod.
  void (*update)(Transform* eye);
  // Switches the external view; the new state.
  bool (*toggle)();
};
// Null puts the do-nothing camera back.
void InstallOrbit(const OrbitEntryPoints* orbit);
