// What the client core calls of the renderer and the in-game display, by the
// names the renderer gives them. render_least.cpp stands in until the
// renderer is built: every call does nothing (and reports itself, see
// least_layer.h); queries answer "nothing there".
#pragma once

#include <cstdint>

// The Direct3D back end's scene, state and texture operations.
#include "client/render/direct.h"
#include "client/render/direct_textures.h"
// The HUD fonts.
#include "client/render/kit/gfont.h"
// The texture database.
#include "client/render/obj3d/texture_db.h"
// 3D object instances.
#include "client/render/obj3d/object3d.h"
// The render pipe, dynamic lights, the colour table and visibility entries.
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/pipe/vis_test.h"
// Stars and debug segments.
#include "client/render/pipe/debug_shapes.h"
#include "client/render/pipe/stars.h"

class Transform;

// The back end in use: the Glide loop, or the Direct3D framework.
extern bool gGlideActive;

// The Direct3D device's texture format code (0 palettized, 1 565, 2 1555,
// 3 4444); class 3 cannot afford the detail map and glows.
int32_t DirectDeviceClass();
// ProfilerShutdown and the statistics table.
#include "client/render/stat_table.h"

// The loading picture.
#include "client/render/screen_image.h"

#include "client/render/city_environment.h"
namespace CityEnvironment {
// The city's world art.
void LoadArt(const char* cityName);
// city_link.cpp: the renderer's city with the core's hooks.
void Load(int32_t cityNumber);
void Draw(const Transform& camera, bool drawSky);
}  // namespace CityEnvironment

#include "client/render/screen_burst.h"
namespace ScreenBurst {
// A burst of the red effects for `ticks`, at once.
void Start(int32_t ticks);
}  // namespace ScreenBurst

// The level-of-detail ramp after start-up; true while it runs.
bool LodRampStep();

namespace OrbitCameraLink {
void Attach(int32_t podId);
bool Active();
void Update(Transform* eye);
// The external view on or off; the new state.
bool Toggle();
}  // namespace OrbitCameraLink

void AppSetEnvMapMode(int32_t mode);

// The power panel's grid of towers (multi-player).
int32_t PowerGridCount();

// The HUD panels: each initialised with its size parameter, laid out for
// the screen and released at the end.
enum class HudPanelId { Status, Modules, Reticule, Planner, Message, Target, Score, Debug, Power };
inline constexpr int32_t kHudPanelCount = 9;
namespace HudPanels {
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
}  // namespace HudPanels

// The in-game display lives above the core and installs its entry points
// at start-up; until then the HudPanels calls, DrawHud, the message window
// and the commands menu do nothing.
struct HudEntryPoints {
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
};
// Null puts the do-nothing calls back.
void InstallHud(const HudEntryPoints* hud);
const HudEntryPoints* InstalledHud();

// The HUD pass of the frame, after or before the scene as the back end wants.
void DrawHud(bool cockpit);
