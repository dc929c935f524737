// What the client core calls of the in-game display (the HUD), which sits
// above the core and the simulation. `direct` installs its table at
// start-up with InstallHud; the core calls through HudLink and the
// functions below. Without a HUD the calls do nothing and report
// themselves to the call probe.
#pragma once

#include <cstdint>

// The HUD panels: each initialised with its size parameter, laid out for
// the screen and released at the end.
enum class HudPanelId { Status, Modules, Reticule, Planner, Message, Target, Score, Debug, Power };
inline constexpr int32_t kHudPanelCount = 9;
namespace HudLink {
void Init(HudPanelId panel, int32_t size, int32_t extra);
void Layout(HudPanelId panel, int32_t width, int32_t height);
void Release(HudPanelId panel);
void Invalidate(HudPanelId panel);
void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ClearDisplayMode();
void ClearPageLine();
// A page line of the message panel (the network statistics overlay).
void SetPageLine(int32_t line, const char* text);
// Closes the message panel's pop-up; false when none was shown.
bool ClosePopup();
void PlannerZoom(int32_t step);
void PlannerReset();
bool PickedPoint(int32_t* x, int32_t* z);
void ModulesSetState(int32_t state);
int32_t AddMenuCommand(const char* text, int32_t value);
void RemoveMenuCommand(int32_t action);
void MenuOpen(int32_t id);
// The id of the open menu; 0 without a HUD.
int32_t OpenMenuId();
// The layout point mapped by the panel's placement; kept without a HUD.
void PanelPoint(HudPanelId panel, int32_t* x, int32_t* y);
// The modules panel may consume a key; returns what is left (0: taken).
int32_t ModulesKey(int32_t key);
}  // namespace HudLink

// The panels, the message window and the commands menu.
struct HudPanelExports {
  void (*init)(HudPanelId panel, int32_t refreshInterval, int32_t extra);
  void (*layout)(HudPanelId panel, int32_t width, int32_t height);
  void (*release)(HudPanelId panel);
  void (*invalidate)(HudPanelId panel);
  void (*clearPageLine)();
  int32_t (*modulesKey)(int32_t key);
  void (*drawHud)(bool cockpit);
  void (*messageAddLine)(const char* text, int32_t colour);
  int32_t (*messageSetHeader)(const char* text);
  void (*messageSetHotKey)(int32_t key, const char* text, int32_t slot, const char* title,
                           bool labelled);
  void (*openCommands)();
  void (*updateCommands)();
  int32_t (*commandsHandleKey)(int32_t key);
  // The message window's page line (null text hides the page) and its
  // pop-up: closing is true when one was shown.
  void (*setPageLine)(int32_t line, const char* text);
  bool (*closePopup)();
  // The planner map: zoom in (1) or out (-1), the view reset, and the point
  // picked on it (false while none is being picked).
  void (*plannerZoom)(int32_t step);
  void (*plannerReset)();
  bool (*pickedPoint)(int32_t* x, int32_t* z);
  void (*modulesSetState)(int32_t state);
  // The commands menu's custom commands (the action, 0 when full) and a
  // menu opened by its id.
  int32_t (*addMenuCommand)(const char* text, int32_t value);
  void (*removeMenuCommand)(int32_t action);
  void (*menuOpen)(int32_t id);
  // A point of the 640 x 480 layout moved with the panel's placement.
  void (*panelPoint)(HudPanelId panel, int32_t* x, int32_t* y);
  // The id of the menu the commands menu shows (1001 the commands menu).
  int32_t (*openMenuId)();
  // The power panel's grid of towers (multi-player).
  int32_t (*powerGridCount)();
};
// Null puts the do-nothing calls back.
void InstallHudPanels(const HudPanelExports* panels);
const HudPanelExports* InstalledHudPanels();

namespace HudLink {
// The HUD pass of the frame, after or before the scene as the back end wants.
void DrawHud(bool cockpit);
// The power panel's grid of towers; 0 without a HUD.
int32_t PowerGridCount();
}  // namespace HudLink

// The commands menu of the message panel.
namespace CommandsMenuLink {
void Open();
void Update();
// A menu command for the key, or 0.
int32_t HandleKey(int32_t key);
}  // namespace CommandsMenuLink

// Everything the in-game display exports, in one table (client/hud_link/
// hud_exports.cpp builds it: the HUD's own panels and its view of the
// world).
struct HudExports {
  const HudPanelExports* panels;
  // Fills in the HUD's own seams: what its panels ask of the world, the
  // surfaces of the info boxes, the panels' clock.
  void (*connectWorld)();
  // The first of the HUD's own seams still empty, or null.
  const char* (*missingSeam)();
};
void InstallHud(const HudExports& hud);
// The first seam of the HUD still empty (its name), or null.
const char* MissingHudSeam();
