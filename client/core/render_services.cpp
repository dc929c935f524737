// Stand-in for the renderer and the in-game display until they are built.
#include "client/core/render_services.h"

#include <cstdio>

#include "client/util/call_probe.h"
#include "client/core/power_grid_link.h"
#include "client/core/orbit_link.h"
#include "client/core/settings.h"
#include "client/core/seams/sim_seam.h"

bool gGlideActive = false;

int32_t DirectDeviceClass() {
  // The Direct3D device's texture format: 3 is the 4444 format of devices
  // that blend everything they draw.
  return static_cast<int32_t>(DirectTextureFormatInfo().formatCode);
}

namespace CityEnvironment {
void LoadArt(const char*) {
  // Nothing: the city's art is read with the city itself when the first
  // frame loads it (Load below), and its libraries are open by now.
}
}  // namespace CityEnvironment

namespace ScreenBurst {
void Start(int32_t ticks) {
  Start(0u, ticks, 0);
}
}  // namespace ScreenBurst

bool LodRampStep() {
  // The zoom ramp, at the frame's base distance scale.
  bool installed = false;
  const bool zoomed = AiToolsLink::ZoomStep(1.8f, &installed);
  if (installed) return zoomed;
  return probeCall("LodRampStep", 0) != 0;
}

namespace {
const OrbitEntryPoints* gOrbit = nullptr;
}  // namespace

void InstallOrbit(const OrbitEntryPoints* orbit) {
  gOrbit = orbit;
}

namespace OrbitCameraLink {
void Attach(int32_t podId) {
  if (gOrbit) return gOrbit->attach(podId);
  probeCall("OrbitCamera::Attach");
}
bool Active() {
  if (gOrbit) return gOrbit->active();
  return probeCall("OrbitCamera::Active", 0) != 0;
}
void Update(Transform* eye) {
  if (gOrbit) return gOrbit->update(eye);
  probeCall("OrbitCamera::Update");
}
bool Toggle() {
  if (gOrbit) return gOrbit->toggle();
  return probeCall("OrbitCamera::Toggle", 0) != 0;
}
}  // namespace OrbitCameraLink

void AppSetEnvMapMode(int32_t) {
  probeCall("AppSetEnvMapMode");
}

namespace {
int32_t (*gPowerGridCount)() = nullptr;
}  // namespace

void InstallPowerGridCount(int32_t (*count)()) {
  gPowerGridCount = count;
}

int32_t PowerGridCount() {
  if (gPowerGridCount) return gPowerGridCount();
  return probeCall("PowerGridCount", 0);
}

namespace {
const HudEntryPoints* gHud = nullptr;
}  // namespace

void InstallHud(const HudEntryPoints* hud) {
  gHud = hud;
}
const HudEntryPoints* InstalledHud() {
  return gHud;
}

namespace HudPanels {
void Init(HudPanelId panel, int32_t size, int32_t extra) {
  if (gHud) return gHud->init(panel, size, extra);
  probeCall("HudPanels::Init");
}
void Layout(HudPanelId panel, int32_t width, int32_t height) {
  if (gHud) return gHud->layout(panel, width, height);
  probeCall("HudPanels::Layout");
}
void Release(HudPanelId panel) {
  if (gHud) return gHud->release(panel);
  probeCall("HudPanels::Release");
}
void Invalidate(HudPanelId panel) {
  if (gHud) return gHud->invalidate(panel);
  probeCall("HudPanels::Invalidate");
}
void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  RenderPipe::SetViewport(left, top, right, bottom);
}
void ClearDisplayMode() {
  // The game's view is going: no HUD until a first frame shows it again.
  gHudDisplay = 0;
}
void ClearPageLine() {
  if (gHud) return gHud->clearPageLine();
  probeCall("HudPanels::ClearPageLine");
}
void SetPageLine(int32_t line, const char* text) {
  if (gHud) return gHud->setPageLine(line, text);
  probeCall("HudPanels::SetPageLine");
}
bool ClosePopup() {
  if (gHud) return gHud->closePopup();
  return probeCall("MessageHud::ClosePopup", 0) != 0;
}
void PlannerZoom(int32_t step) {
  if (gHud) return gHud->plannerZoom(step);
  probeCall("PlannerHud::Zoom");
}
void PlannerReset() {
  if (gHud) return gHud->plannerReset();
  probeCall("PlannerHud::ResetView");
}
bool PickedPoint(int32_t* x, int32_t* z) {
  if (gHud) return gHud->pickedPoint(x, z);
  return probeCall("PlannerHud::PickedPoint", 0) != 0;
}
void ModulesSetState(int32_t state) {
  if (gHud) return gHud->modulesSetState(state);
  probeCall("ModsHud::SetState");
}
int32_t AddMenuCommand(const char* text, int32_t value) {
  if (gHud) return gHud->addMenuCommand(text, value);
  return probeCall("CommandMenu::AddCustomCommand", 0);
}
void RemoveMenuCommand(int32_t action) {
  if (gHud) return gHud->removeMenuCommand(action);
  probeCall("CommandMenu::RemoveCustomCommand");
}
void MenuOpen(int32_t id) {
  if (gHud) return gHud->menuOpen(id);
  probeCall("CommandMenu::Open");
}
int32_t OpenMenuId() {
  return gHud ? gHud->openMenuId() : 0;
}
void PanelPoint(HudPanelId panel, int32_t* x, int32_t* y) {
  if (gHud) gHud->panelPoint(panel, x, y);
}
int32_t ModulesKey(int32_t key) {
  if (gHud) return gHud->modulesKey(key);
  return probeCall("HudPanels::ModulesKey", key);
}
}  // namespace HudPanels

void DrawHud(bool cockpit) {
  if (gHud) return gHud->drawHud(cockpit);
  probeCall("DrawHud");
}
