#include "client/hud/hud_panels.h"

#include "client/core/console.h"
#include "client/core/message_measure.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/settings.h"
#include "client/hud/cockpit_panels.h"
#include "client/hud/command_menu.h"
#include "client/hud/hud_world.h"
#include "client/hud/message_hud.h"

namespace {

// Slot 2 has no case in the round-robin switch, so visiting it does nothing.
constexpr int32_t kSlots = 10;

// When an entry is non-null, Panel returns it instead of the real global panel. InitPanel leaves
// the real panel uninitialised for that id.
HudSurface* gOverride[kHudPanelCount] = {};
// This keeps its value between calls, so each frame's round robin resumes after the last slot it
// visited.
int32_t gCursor = 0;
bool gPickMarker = false;
// The map mode the power panel was last rebuilt for. The value -1 forces a rebuild the next time a
// power mode (0 to 3) is used.
int32_t gPowerBuiltFor = -1;
// Set while the HUD draws (screen-space code may ask).
bool gDrawing2D = false;

HudSurface* realPanel(HudPanelId id) {
  switch (id) {
    case HudPanelId::Status:
      return &gStatusHud;
    case HudPanelId::Modules:
      return &gModsHud;
    case HudPanelId::Reticule:
      return &gReticuleHud;
    case HudPanelId::Planner:
      return &gPlannerHud;
    case HudPanelId::Message:
      return &gMessageHud;
    case HudPanelId::Target:
      return &gTargetHud;
    case HudPanelId::Score:
      return &gScoreHud;
    case HudPanelId::Debug:
      return &gDebugHud;
    case HudPanelId::Power:
      return &gPowerHud;
  }
  return nullptr;
}

bool validId(HudPanelId id) {
  const int32_t i = static_cast<int32_t>(id);
  return i >= 0 && i < kHudPanelCount;
}

// Returns true only when a panel exists and reported that it needs a redraw. That true result ends
// the round robin for the current call.
bool redraw(HudPanelId id) {
  HudSurface* panel = Hud::Panel(id);
  if (!panel || !panel->NeedsRedraw()) return false;
  panel->Update();
  return true;
}

void draw(HudPanelId id) {
  if (HudSurface* panel = Hud::Panel(id)) panel->Draw();
}

void clearPageLine() {
  gMessageHud.SetPageLine(nullptr, -1);
}
int32_t modulesKey(int32_t key) {
  return gModsHud.HandleKey(key);
}
void messageAddLine(const char* text, int32_t colour) {
  gMessageHud.AddLine(text, colour);
}
int32_t messageSetHeader(const char* text) {
  return gMessageHud.SetHeader(text) ? 1 : 0;
}
void messageSetHotKey(int32_t key, const char* text, int32_t slot, const char* title,
                      bool labelled) {
  gMessageHud.SetHotKey(key, text, slot, title, labelled);
}
void openCommands() {
  gCommandMenu.OpenCommands();
}
void updateCommands() {
  gCommandMenu.RevertAfterIdle();
}
int32_t commandsHandleKey(int32_t key) {
  return gCommandMenu.HandleKey(key);
}
void setPageLine(int32_t line, const char* text) {
  gMessageHud.SetPageLine(text, line);
}
bool closePopup() {
  if (!gMessageHud.IsPopupShown()) return false;
  gMessageHud.ClosePopup();
  return true;
}
// Only the sign of step matters. A step of +3 scales up once, and 0 does nothing.
void plannerZoom(int32_t step) {
  if (step > 0)
    gPlannerHud.ScaleUp();
  else if (step < 0)
    gPlannerHud.ScaleDown();
}
void plannerReset() {
  gPlannerHud.ResetView();
}
// Because of the short-circuit, the planner is asked for a point only while the command menu is in
// its choice menu.
bool pickedPoint(int32_t* x, int32_t* z) {
  return gCommandMenu.InChoiceMenu() && gPlannerHud.PickPoint(x, z);
}
void modulesSetState(int32_t state) {
  gModsHud.SetBayList(state);
}
int32_t addMenuCommand(const char* text, int32_t value) {
  return gCommandMenu.AddCustomCommand(text, value);
}
void removeMenuCommand(int32_t action) {
  gCommandMenu.RemoveCustomCommand(action);
}
void menuOpen(int32_t id) {
  gCommandMenu.OpenById(id);
}
int32_t openMenuId() {
  return gCommandMenu.menuId();
}
void panelPoint(HudPanelId id, int32_t* x, int32_t* y) {
  if (const HudSurface* panel = Hud::Panel(id)) panel->MapFrom640x480(x, y);
}

}  // namespace

namespace Hud {

HudSurface* Panel(HudPanelId id) {
  if (!validId(id)) return nullptr;
  HudSurface* o = gOverride[static_cast<int32_t>(id)];
  return o ? o : realPanel(id);
}

void SetPanelForTest(HudPanelId id, HudSurface* panel) {
  if (validId(id)) gOverride[static_cast<int32_t>(id)] = panel;
}

// The message window also installs its text-width function, so message measuring follows that
// panel's font. The power panel is the only one that receives extra.
void InitPanel(HudPanelId id, int32_t refreshInterval, int32_t extra) {
  if (!validId(id) || gOverride[static_cast<int32_t>(id)]) return;
  switch (id) {
    case HudPanelId::Status:
      gStatusHud.Init(refreshInterval);
      break;
    case HudPanelId::Modules:
      gModsHud.Init(refreshInterval);
      break;
    case HudPanelId::Reticule:
      gReticuleHud.Init(refreshInterval);
      break;
    case HudPanelId::Planner:
      gPlannerHud.Init(refreshInterval);
      break;
    case HudPanelId::Message:
      gMessageHud.Init(refreshInterval);
      SetMessageMeasure(&MessageHud::WindowTextWidth);
      break;
    case HudPanelId::Target:
      gTargetHud.Init(refreshInterval);
      break;
    case HudPanelId::Score:
      gScoreHud.Init(refreshInterval);
      break;
    case HudPanelId::Debug:
      gDebugHud.Init(refreshInterval);
      break;
    case HudPanelId::Power:
      gPowerHud.Init(refreshInterval, extra);
      break;
  }
}

void PlacePanel(HudPanelId id, int32_t screenWidth, int32_t screenHeight) {
  if (HudSurface* panel = Panel(id)) panel->PlaceForScreen(screenWidth, screenHeight);
  // The message window comes last in the placing order and is redrawn for
  // the new place.
  if (id == HudPanelId::Message) gMessageHud.Invalidate();
}

void ReleasePanel(HudPanelId id) {
  if (HudSurface* panel = Panel(id)) panel->Release();
}

void InvalidatePanel(HudPanelId id) {
  if (HudSurface* panel = Panel(id)) panel->Invalidate();
}

bool PickMarkerShown() {
  return gPickMarker;
}

// Clears only this file's state and the overrides. The panels themselves keep their own contents.
void Reset() {
  gCursor = 0;
  gPickMarker = false;
  gPowerBuiltFor = -1;
  gDrawing2D = false;
  for (HudSurface*& o : gOverride) o = nullptr;
}

void UpdateHudPanels(int32_t mode) {
  HudWorld& world = hudWorld();
  const bool powerMode = mode >= 0 && mode <= 3;
  // A change of power mode rebuilds the power panel immediately, outside the round robin. It uses
  // the same NeedsRedraw-then-Update order that redraw uses.
  if (powerMode && gPowerBuiltFor != mode) {
    if (HudSurface* power = Panel(HudPanelId::Power)) {
      power->Invalidate();
      power->NeedsRedraw();
      power->Update();
    }
    gPowerBuiltFor = mode;
  }
  if (gPickMarker) gPlannerHud.HandleInput(world.ViewPod());
  const bool observing = world.Observing();
  // Up to ten slots are tried starting at the cursor, and the cursor moves past each slot visited.
  // For example, with gCursor at 3, if Modules needs nothing but Target redraws, the call returns
  // with gCursor at 5.
  for (int32_t visited = 0; visited < kSlots; ++visited) {
    const int32_t slot = gCursor;
    gCursor = (gCursor + 1) % kSlots;
    // While observing, the status, modules, target, power/planner, reticule, debug and pod-box
    // slots are skipped. Only the message and score panels are refreshed.
    if (observing && (slot == 1 || (slot >= 3 && slot <= 8))) continue;
    bool rendered = false;
    switch (slot) {
      case 0:
        rendered = redraw(HudPanelId::Message);
        break;
      case 1:
        rendered = redraw(HudPanelId::Status);
        break;
      case 3:
        rendered = redraw(HudPanelId::Modules);
        break;
      case 4:
        if (world.CurrentTarget() != -1) rendered = redraw(HudPanelId::Target);
        break;
      case 5:
        // Mode 4, which DrawHud sets while the choice menu is open, uses the planner instead of
        // the power panel.
        rendered = redraw(powerMode ? HudPanelId::Power : HudPanelId::Planner);
        break;
      case 6:
        rendered = redraw(HudPanelId::Reticule);
        break;
      case 7:
        if (gConsole.debugHud) rendered = redraw(HudPanelId::Debug);
        break;
      case 8:
        rendered = world.UpdatePodInfoBoxes();
        break;
      case 9:
        if (world.Multiplayer()) rendered = redraw(HudPanelId::Score);
        break;
      default:
        break;
    }
    if (rendered) break;
  }
}

void DrawHud(bool cockpit) {
  HudWorld& world = hudWorld();
  // The call returns early only when both the display setting is 0 and the console hides the HUD.
  if (gHudDisplay == 0 && gConsole.hideHud) return;
  int32_t mode = gMapDisplay;
  // The pick marker is created once when the choice menu opens, with the planner view reset. It is
  // destroyed once the menu closes. This happens even when the display state below ends the call.
  if (gCommandMenu.InChoiceMenu()) {
    if (!gPickMarker) {
      world.CreatePickMarker();
      gPlannerHud.ResetView();
      gPickMarker = true;
    }
    mode = 4;
  } else if (gPickMarker) {
    world.DestroyPickMarker();
    gPickMarker = false;
  }
  const int32_t state = world.DisplayState();
  if (state != 0 && state != 1) return;

  // Both the 2D flag and the console texture are saved, forced on for the HUD pass, and restored
  // after HudEnd2D. A nested call therefore puts back the caller's values.
  const bool was2D = gDrawing2D;
  gDrawing2D = true;
  const int32_t texture = gConsole.texture;
  gConsole.texture = 1;
  HudBegin2D();
  UpdateHudPanels(mode);
  if (gConsole.debugHud) draw(HudPanelId::Debug);
  draw(HudPanelId::Message);
  if (world.Multiplayer()) draw(HudPanelId::Score);
  // The cockpit panels are drawn only with the HUD shown, in cockpit view, and not paused.
  // Observers still see the target panel.
  if (gHudDisplay != 0 && cockpit && !gConsole.hideHud && !world.Paused()) {
    draw(HudPanelId::Target);
    if (!world.Observing()) {
      draw(HudPanelId::Modules);
      draw(HudPanelId::Reticule);
      draw(HudPanelId::Status);
    }
    if (mode >= 0 && mode <= 3)
      draw(HudPanelId::Power);
    else if (mode == 4)
      draw(HudPanelId::Planner);
    world.DrawTargetMarker();
    world.DrawHudFlashes();
  }
  HudEnd2D();
  gConsole.texture = texture;
  gDrawing2D = was2D;
}

const HudPanelExports& Exports() {
  // Built once, on the first call. The entries are positional, so their order must match the field
  // order of HudPanelExports.
  static const HudPanelExports entries{&InitPanel,
                                       &PlacePanel,
                                       &ReleasePanel,
                                       &InvalidatePanel,
                                       &clearPageLine,
                                       &modulesKey,
                                       &DrawHud,
                                       &messageAddLine,
                                       &messageSetHeader,
                                       &messageSetHotKey,
                                       &openCommands,
                                       &updateCommands,
                                       &commandsHandleKey,
                                       &setPageLine,
                                       &closePopup,
                                       &plannerZoom,
                                       &plannerReset,
                                       &pickedPoint,
                                       &modulesSetState,
                                       &addMenuCommand,
                                       &removeMenuCommand,
                                       &menuOpen,
                                       &panelPoint,
                                       &openMenuId,
                                       [] { return gPowerHud.PageCount(); }};
  return entries;
}

}  // namespace Hud
