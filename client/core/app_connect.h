// The game flow around the frame: the multi-player connection states (which
// also run the simulation steps), the player's action and view keys, the
// current target, the end of a game with its results file and end timer,
// and the events the mission script and the pods raise into the
// application.
#pragma once

#include <cstdint>

// The pods' side of the game flow (AppSimExports): client/core/seams/sim_seam.h.
// The player only watches (a multi-player observer).
bool AppPlayerObserves();

// Connection states. 0 connecting, 1 connected (logon to send), 2 logon
// sent, 3 waiting for the player id, 4 waiting for the drop-in, 5 playing.
// Called once per frame after the scene: the connection step (multi-player
// games), the player's controls, then the simulation steps owed.
void AppConnectState();
// The player's pod was dropped into the world: the playing state.
void AppOnDropIn();
int32_t AppConnectionState();

// The application's side of the end-game and HUD events of the mission
// script and the pods: 0 redraw the power panel, 3 the modules panel's
// state, 7 game over (text shown, "Game over." without one), 8 end with the
// text as the shutdown detail, 9 quit. Returns 1.
int32_t AppEndGame(int32_t code, int32_t argument, const char* text);
// Single-player end of a mission (2 ended by the game, 1 victory, 0 loss):
// the script's last tick and end code, the results file, the end timer.
void AppMissionOver(int32_t endCode);

// Modifier flags of AppHandleAction.
inline constexpr uint32_t kActionShift = 1;
// The player's action keys (those the commands menu hands on).
void AppHandleAction(int32_t key, uint32_t modifiers);
// The menu and view keys.
void AppKeyDown(int32_t key);

// The current target's id, -1 when none.
int32_t CurrentTarget();
// The player's choice: the pod's awareness confirms the target, the panel
// and the marker follow, and losing one says so.
void SetCurrentTarget(int32_t id);
// The target as the pods set it (a mission script's choice, a target that
// is gone): stored as given, nothing said or redrawn here.
void StoreCurrentTarget(int32_t id);
// 0 none, 1 next, 2 previous, 3 nearest of any side, 4 nearest enemy,
// 5 nearest friend.
void SelectNearestTarget(int32_t mode);
// The pod whose view is shown (the player's unless another is viewed), and
// the switch to another.
int32_t GetViewPod();
void SetViewPod(int32_t podId);

// The network statistics overlay, at most once per 120 ticks.
void DrawNetStats();
// The overlay's lines 0, 1 and, in multi-player games, 4 to 6 ("" for the
// lines not written).
struct NetStatsFigures {
  int32_t framesPerSecond = 0;
  int32_t textureSelections = 0, textureUploads = 0;
  int32_t triangles = 0, pieces = 0;
  int32_t srtt = 0;
  uint32_t sinceDelivery = 0;
  int32_t incomingLoss = 0, peerLoss = 0;
  int32_t bytesIn = 0, bytesOut = 0;
};
void FormatNetStats(const NetStatsFigures& figures, bool multiplayer, char lines[7][64]);

// Small services of the application.
void AppResetPlanner();
// The point picked on the planner map while a point-picking command is
// active, else the point 3000 ahead of the player's pod.
void AppGetDropPosition(int32_t* x, int32_t* z);
// MSG_MYID with the player's id to the script; a skirmish starts here.
void AppSendPlayerToScript();
void AppPostMenuChoice(int32_t value);
// The commands menu's custom entries: the action of a new one (0 when all
// are taken), and its removal; a menu opened in the message panel by id.
int32_t AppAddMenuCommand(const char* text, int32_t value);
void AppRemoveMenuCommand(int32_t id);
void AppMenuOpen(int32_t id);
// A point of the 640 x 480 layout anchored to a HUD panel (0 message, 1
// status, 2 and 5 planner, 3 modules, 4 target, 6 reticule), moved with the
// panel's placement; other anchors keep it.
void HudPanelPoint(int32_t anchor, int32_t x, int32_t y, int32_t* outX, int32_t* outY);
bool AppIsZoomMode();

// Back to state 0 with no target, view or end pending (a new game, tests).
void ResetAppConnectState();
