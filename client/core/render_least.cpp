// Stand-in for the renderer and the in-game display until they are built.
#include "client/core/render_least.h"

#include <cstdio>

#include "client/core/least_layer.h"
#include "client/core/orbit_link.h"
#include "client/core/sim_least.h"

// Starts false, so the Direct3D path is the one assumed.
bool gGlideActive = false;

int32_t DirectDeviceClass() {
  return leastLayerCall("DirectDeviceClass", 1);
}

namespace ScreenImage {
void Load(const char*, const char*) {
  leastLayerCall("ScreenImage::Load");
}
void Draw(int32_t, int32_t, int32_t, int32_t) {
  leastLayerCall("ScreenImage::Draw");
}
}  // namespace ScreenImage

namespace CityEnvironment {
void LoadArt(const char*) {
  leastLayerCall("CityEnvironment::LoadArt");
}
}  // namespace CityEnvironment

namespace ScreenBurst {
void Start(int32_t ticks) {
  // Forwards to the three-argument ScreenBurst::Start with 0 in the first and last positions.
  Start(0u, ticks, 0);
}
}  // namespace ScreenBurst

bool LodRampStep() {
  return leastLayerCall("LodRampStep", 0) != 0;
}

namespace {
// Null until InstallOrbit; installing null returns the orbit calls to their do-nothing behaviour.
const OrbitEntryPoints* gOrbit = nullptr;
}  // namespace

void InstallOrbit(const OrbitEntryPoints* orbit) {
  gOrbit = orbit;
}

namespace OrbitCamera {
void Attach(int32_t podId) {
  // An installed camera takes the call, and leastLayerCall is skipped.
  if (gOrbit) return gOrbit->attach(podId);
  leastLayerCall("OrbitCamera::Attach");
}
bool Active() {
  if (gOrbit) return gOrbit->active();
  // Without a camera, the answer is leastLayerCall's result tested against 0.
  return leastLayerCall("OrbitCamera::Active", 0) != 0;
}
void Update(Transform* eye) {
  if (gOrbit) return gOrbit->update(eye);
  leastLayerCall("OrbitCamera::Update");
}
bool Toggle() {
  if (gOrbit) return gOrbit->toggle();
  // Toggle follows the same rule as Active: the installed entry point, else leastLayerCall's
  // result tested against 0.
  return leastLayerCall("OrbitCamera::Toggle", 0) != 0;
}
}  // namespace OrbitCamera

void AppSetEnvMapMode(int32_t) {
  leastLayerCall("AppSetEnvMapMode");
}

int32_t PowerGridCount() {
  return leastLayerCall("PowerGridCount", 0);
}

namespace HudPanels {
void Init(HudPanelId, int32_t, int32_t) {
  leastLayerCall("HudPanels::Init");
}
void Layout(HudPanelId, int32_t, int32_t) {
  leastLayerCall("HudPanels::Layout");
}
void Release(HudPanelId) {
  leastLayerCall("HudPanels::Release");
}
void Invalidate(HudPanelId) {
  leastLayerCall("HudPanels::Invalidate");
}
void SetViewport(int32_t, int32_t, int32_t, int32_t) {
  leastLayerCall("HudPanels::SetViewport");
}
void ClearDisplayMode() {
  leastLayerCall("HudPanels::ClearDisplayMode");
}
void ClearPageLine() {
  leastLayerCall("HudPanels::ClearPageLine");
}
int32_t ModulesKey(int32_t key) {
  // The key is passed to leastLayerCall, and its result is returned as what is left of the key.
  return leastLayerCall("HudPanels::ModulesKey", key);
}
}  // namespace HudPanels
