/*
 * Keeps the HUD library table and its panel table in two pointers; InstallHud sets both, then lets
 * the library connect its own seams. HudLink and CommandsMenuLink forward through the panel table,
 * and without it most calls report to the call probe, while OpenMenuId returns 0 and PanelPoint
 * leaves the point untouched. SetViewport and ClearDisplayMode never touch the HUD table: one goes
 * to the render pipe and the other clears the display setting. MissingHudSeam consults the
 * library's own seams only once the core's tables are present.
 */
#include "client/core/seams/hud_seam.h"

#include "client/core/render_services.h"
#include "client/core/seams/seam_check.h"
#include "client/core/settings.h"
#include "client/util/call_probe.h"

namespace {
const HudPanelExports* gHud = nullptr;
const HudExports* gHudLibrary = nullptr;
}  // namespace

void InstallHudPanels(const HudPanelExports* panels) {
  gHud = panels;
}
// The raw pointer, null while no panels are installed.
const HudPanelExports* InstalledHudPanels() {
  return gHud;
}

namespace HudLink {
int32_t PowerGridCount() {
  if (gHud) return gHud->powerGridCount();
  // The probe's value is returned as the count itself, not compared against 0.
  return probeCall("PowerGridCount", 0);
}
}  // namespace HudLink

namespace HudLink {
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
  // Goes straight to the render pipe, whether or not a HUD is installed.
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
  // Without a HUD the fallback never writes x or z, so callers must read them only after a true
  // result.
  if (gHud) return gHud->pickedPoint(x, z);
  return probeCall("PlannerHud::PickedPoint", 0) != 0;
}
void ModulesSetState(int32_t state) {
  if (gHud) return gHud->modulesSetState(state);
  probeCall("ModsHud::SetState");
}
int32_t AddMenuCommand(const char* text, int32_t value) {
  if (gHud) return gHud->addMenuCommand(text, value);
  // Without a HUD the probe's value stands in for the action; 0 means no command was added.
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
  // No probe report; 0 names no menu, since the commands menu is 1001.
  return gHud ? gHud->openMenuId() : 0;
}
void PanelPoint(HudPanelId panel, int32_t* x, int32_t* y) {
  // Without a HUD, x and y keep the values they had.
  if (gHud) gHud->panelPoint(panel, x, y);
}
int32_t ModulesKey(int32_t key) {
  if (gHud) return gHud->modulesKey(key);
  return probeCall("HudPanels::ModulesKey", key);
}
}  // namespace HudLink

namespace HudLink {
void DrawHud(bool cockpit) {
  if (gHud) return gHud->drawHud(cockpit);
  probeCall("DrawHud");
}
}  // namespace HudLink

namespace CommandsMenuLink {
void Open() {
  // The pointer is read once into a local, which then serves both the test and the call.
  if (const HudPanelExports* hud = gHud) return hud->openCommands();
  probeCall("CommandsMenu::Open");
}
void Update() {
  if (const HudPanelExports* hud = gHud) return hud->updateCommands();
  probeCall("CommandsMenu::Update");
}
int32_t HandleKey(int32_t key) {
  if (const HudPanelExports* hud = gHud) return hud->commandsHandleKey(key);
  return probeCall("CommandsMenu::HandleKey", 0);
}
}  // namespace CommandsMenuLink

void InstallHud(const HudExports& hud) {
  // Only the address is kept; the HudExports must outlive its use, and connectWorld runs after the
  // panels are installed.
  gHudLibrary = &hud;
  InstallHudPanels(hud.panels);
  if (hud.connectWorld) hud.connectWorld();
}

const char* MissingHudSeam() {
  SeamCheck check;
  check.Present("HUD", gHudLibrary != nullptr).Table("HUD panels", gHud).Table("HUD", gHudLibrary);
  if (check.missing()) return check.missing();
  // gHudLibrary is dereferenced only after the check found nothing missing, and that check
  // includes the HUD table itself.
  return gHudLibrary->missingSeam();
}
