/*
 * Runs the client's per-frame connection state machine and its key commands. AppConnectState reads
 * the controls and, in multiplayer, advances connectionStep through connect, logon, the wait for a
 * player id and the wait for drop-in; it pauses eight frames after each state change, then runs
 * the frame's steps. AppOnDropIn moves the flow into the playing state. Pod queries reach the
 * simulation through an AppSimExports table, which holds recording stubs until InstallAppSim
 * replaces them. Target, view, zoom and connection state all live in the single gFlow record,
 * which ResetAppConnectState returns to its defaults.
 */
#include "client/core/app_connect.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "client/core/app_frame.h"
#include "client/core/chat_line.h"
#include "client/core/console.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/hud_flash.h"
#include "client/core/id_registry.h"
#include "client/core/input.h"
#include "client/core/message_system.h"
#include "client/core/render_services.h"
#include "client/core/rotate_by_angle.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/seams/net_seam.h"
#include "client/core/seams/script_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/core/sfx.h"
#include "client/core/shutdown.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"

namespace {

constexpr const char* kSource = "GameClient\\game\\app";
constexpr int32_t kSettleFrames = 8;
constexpr uint32_t kWaitTicks = 600;
constexpr int32_t kMaxRetries = 4;
constexpr uint32_t kStateSendTicks = 15;
constexpr uint32_t kNetStatsTicks = 120;

struct Flow {
  // 0 shows the connect message, 1 connects, 2 sends the logon, 3 waits for the player id, 4 waits
  // for drop-in, and 5 (set by AppOnDropIn) plays.
  int32_t state = 0;
  int32_t previous = 0;
  // Frames still to wait before connectionStep runs again.
  int32_t settle = 0;
  int32_t retries = 0;
  uint32_t waitStamp = 0;
  uint32_t lastSend = 0;
  // Starts true, so the first playing frame sends the player state at once.
  bool forceSend = true;
  int32_t playerId = -1;
  // The last controls read, to learn whether they changed.
  InputState controls;
  int32_t currentTarget = -1;
  // The two remembered recent targets, older first.
  int32_t recent[2] = {-1, -1};
  int32_t selectMode = 0;
  uint32_t selectTick = 0;
  // -1 means the view is on the player's own pod.
  int32_t viewPod = -1;
  uint32_t netStatsTick = 0;
  bool netStatsWritten = false;
  // The zoom view (the zoom key toggles it).
  bool zoomView = false;
  // The first mouse button was down at the last read.
};
Flow gFlow;

// --- the pods, through the simulation's calls ------------------------------------------

bool unlinkedJammed() {
  return probeCall("PlayerPodJammed", 0) != 0;
}
bool unlinkedAboard() {
  return probeCall("PlayerPodAboardDropship", 0) != 0;
}
void unlinkedMark() {
  probeCall("MarkPlayerPosition");
}
int32_t unlinkedDelivery(int32_t, int32_t) {
  return probeCall("Pod::RequestDelivery", 0);
}
void unlinkedAction(int32_t, int32_t) {
  probeCall("SendActionEvent");
}
void unlinkedPickUp(int32_t) {
  probeCall("PickUpModule");
}
void unlinkedWaypoint(int32_t) {
  probeCall("SelectWaypoint");
}
void unlinkedPlayerState() {
  probeCall("SendPlayerState");
}
const char* unlinkedPodName(int32_t) {
  probeCall("PodName");
  return "";
}
int32_t unlinkedStepPod(int32_t, int32_t) {
  return probeCall("StepPod", -1);
}
bool unlinkedObserves() {
  return probeCall("PlayerObserves", 0) != 0;
}
// The table in use until the simulation installs its own calls; each stub only records its name
// through probeCall and returns its default.
constexpr AppSimExports kUnlinkedSim = {&unlinkedJammed,   &unlinkedAboard,      &unlinkedMark,
                                        &unlinkedDelivery, &unlinkedAction,      &unlinkedPickUp,
                                        &unlinkedWaypoint, &unlinkedPlayerState, &unlinkedPodName,
                                        &unlinkedStepPod,  &unlinkedObserves};
const AppSimExports* gSim = &kUnlinkedSim;

uint32_t now() {
  return GetGameTicks(nullptr);
}

// An end tick of 0 means none, so a deadline that wraps onto 0 moves by one.
void setEndTickOnce(uint32_t delay) {
  // Only the first deadline counts; later requests leave it as it is.
  if (gAppState.endTick != 0) return;
  const uint32_t tick = now() + delay;
  gAppState.endTick = tick != 0 ? tick : 1;
}

bool shiftHeld() {
  return AppKeyShift();
}

// --- connection states ----------------------------------------------------------------

// Each time another wait has passed: the message, counted, and the game
// given up above 4.
void waitStep(const char* message, const char* failure) {
  // Unsigned subtraction keeps the 600-tick test right when the tick count wraps.
  if (now() - gFlow.waitStamp < kWaitTicks) return;
  GameMessage(message);
  gFlow.waitStamp = now();
  // Retries 1 to 4 only repeat the message; the next one shuts the game down.
  if (++gFlow.retries <= kMaxRetries) return;
  ShutdownGame("Lost connection to client server.", failure, kSource, __LINE__);
}

void connectionStep() {
  Flow& f = gFlow;
  switch (f.state) {
    case 0:
      GameMessage("Connecting to server.");
      gAppState.paused = true;
      f.state = 1;
      break;
    case 1:
      // Any answer but 1 ends the game at once; the first connect gets no retry.
      if (NetLink::NetConnect(gGame.host, gGame.port, gGame.loginKey) != 1) {
        ShutdownGame(nullptr, "no connection", kSource, __LINE__);
        return;
      }
      GameMessage("Server contacted.");
      GameMessage("Attempting logon.");
      f.state = 2;
      break;
    case 2:
      NetLink::SendLogon(gGame.loginKey);
      f.waitStamp = now();
      f.state = 3;
      break;
    case 3:
      NetLink::NetPollWithQuality();
      // Polling can move the flow on, to the playing state for example, and in that case this step
      // stops.
      if (f.state != 3 || f.playerId != -1) break;
      f.playerId = NetLink::NetGetPlayerId();
      if (f.playerId != -1) {
        GameMessage("Server connect.");
        PodLink::SetPlayerId(f.playerId);
        // The retry count carries over into the drop-in wait, which therefore gets one message
        // fewer before shutdown.
        ++f.retries;
        f.state = 4;
        f.waitStamp = now();
      } else {
        waitStep("Still waiting for response from game server.",
                 "Unable to contact client server.");
      }
      break;
    case 4:
      NetLink::NetPollWithQuality();
      if (f.state != 4) break;
      waitStep("Waiting for dropin packet from game server.",
               "Failed to get a drop-in packet from the server.");
      break;
    default:
      if (!gAppState.droppedIn) break;
      // Sends every 15 ticks, or at once when changed controls force a send. A forced send inside
      // the interval leaves lastSend alone, so the regular cadence holds.
      if (now() - f.lastSend >= kStateSendTicks || f.forceSend) {
        if (now() - f.lastSend >= kStateSendTicks) f.lastSend = now();
        gSim->sendPlayerState();
      }
      f.forceSend = false;
      // Everything that has arrived, not one packet a frame; bounded, so a
      // flood of packets cannot hold the frame for ever.
      for (int32_t n = 0; n < 10000 && NetLink::NetPollWithQuality(); ++n) {
      }
      break;
  }
}

// The console path editor takes points in single-player games only.
bool pathEditing() {
  return !gGame.multiplayer && AiToolsLink::EditorActive();
}

void addPathPoint() {
  const PodEye eye = PodLink::PodEyeOf(PodLink::PlayerPodId());
  AiToolsLink::AddPoint(eye.x, eye.y, eye.z);
}

// The player's controls of this frame; true when they changed.
bool readControls() {
  // Until drop-in, a multiplayer client ignores input and reports no change.
  if (gGame.multiplayer && !gAppState.droppedIn) return false;
  InputState state = gInputState;
  Input::Poll(&state, 30, AppInputBusy() != 0);
  gInputState = state;
  // The first button lays a path point in the editor, once a press.
  if ((state.mouseButtons & 1) && !(gFlow.controls.mouseButtons & 1) && pathEditing())
    addPathPoint();
  PodLink::ApplyControls(-1, state);
  const InputState& last = gFlow.controls;
  // Only these fields count, so changes elsewhere in the input state do not force a send.
  const bool changed = state.controlFlags != last.controlFlags || state.turn != last.turn ||
                       state.speed != last.speed || state.keyBits != last.keyBits ||
                       state.mouseButtons != last.mouseButtons;
  gFlow.controls = state;
  return changed;
}

// --- actions ------------------------------------------------------------------------------

void togglePause() {
  if (gGame.multiplayer) {
    GameMessage("Can't pause a multiplayer game.");
    return;
  }
  // Pausing also marks the player's position through the simulation.
  gAppState.paused = !gAppState.paused;
  if (gAppState.paused) {
    GameMessage("Game paused, press | to unpause.");
    gSim->markPlayerPosition();
  } else {
    GameMessage("Game resumed.");
  }
}

void quit(bool shift) {
  // A plain Q only prompts; Shift-Q quits.
  if (!shift) {
    GameMessage("Press Shift-Q to quit game.");
    return;
  }
  gAppState.waitForVoice = false;
  gAppState.paused = false;
  if (!gGame.multiplayer) {
    // In single player the player's pod is destroyed once and the game ends 1200 ticks later; a
    // second request does nothing.
    if (gAppState.endTick != 0) return;
    PodLink::DestroyById(PodLink::PlayerPodId());
    setEndTickOnce(1200);
    return;
  }
  // In multiplayer the first request sets a 3600-tick deadline and sends two action events; later
  // requests only say the logout was sent.
  if (gAppState.endTick != 0) {
    GameMessage("Sent logout request to server.");
    return;
  }
  setEndTickOnce(3600);
  GameMessage("Awaiting confirmation.");
  gSim->sendActionEvent(PodLink::PlayerPodId(), 13);
  gSim->sendActionEvent(PodLink::PlayerPodId(), 7);
  DebugPrint("Quit multiplayer game\n");
}

// In the path editor ] adds the player's position and [ takes the last
// point back; otherwise they zoom the planner map in and out.
void bracketKey(int32_t key) {
  if (pathEditing()) {
    if (key == ']')
      addPathPoint();
    else
      AiToolsLink::RemoveLastPoint();
    return;
  }
  // ] zooms in by 1 and [ zooms out by 1.
  HudLink::PlannerZoom(key == ']' ? 1 : -1);
}

// The zoom key: the view eases to the zoomed distance scale and back.
void toggleZoomView() {
  gFlow.zoomView = !gFlow.zoomView;
  // 5.0 is the zoomed target and 0.0 the normal view.
  AiToolsLink::ZoomSetTarget(gFlow.zoomView ? 5.0f : 0.0f);
}

void showView(int32_t podId) {
  char text[160];
  std::snprintf(text, sizeof text, "View: %s", gSim->podName(podId));
  GameMessage(text);
}

void enterKey() {
  // A player who is not observing asks for a delivery instead.
  if (!gSim->playerObserves()) {
    gSim->requestDelivery(20, PodLink::PlayerPodId());
    return;
  }
  // Observers switch between the two followed pods.
  const int32_t other = gFlow.viewPod == gFlow.recent[1] ? gFlow.recent[0] : gFlow.recent[1];
  if (other == -1) {
    gFlow.viewPod = -1;
    GameMessage("View returned.");
    return;
  }
  gFlow.viewPod = other;
  char text[160];
  std::snprintf(text, sizeof text, "View: $%d%s", 6, gSim->podName(other));
  GameMessage(text);
}

void stepMapDisplay(int32_t direction) {
  if (!gGame.multiplayer) return;
  // 1 is never stepped to; 2 only while the power grid is shown.
  const bool gridShown = HudLink::PowerGridCount() > 0;
  int32_t mode = gMapDisplay;
  // Skips mode 1, and mode 2 when no power grid is shown: from 0, a step of +1 with no grid passes
  // 1 and 2 and lands on 3. The five tries bound the loop.
  for (int32_t n = 0; n < 5; ++n) {
    mode = (mode + direction + 5) % 5;
    if (mode == 1 || (mode == 2 && !gridShown)) continue;
    break;
  }
  gMapDisplay = mode;
  gAppState.rememberedMapDisplay = mode;
  HudLink::Invalidate(HudPanelId::Power);
}

}  // namespace

void InstallAppSim(const AppSimExports* calls) {
  // Null puts the stubs back, so gSim is never null.
  gSim = calls ? calls : &kUnlinkedSim;
}

bool AppPlayerObserves() {
  return gSim->playerObserves();
}

void AppConnectState() {
  if (!gAppState.gameRunning) return;
  // Controls are read before the connection step, so a change forces this frame's state send.
  if (readControls()) gFlow.forceSend = true;
  if (gGame.multiplayer && !gGame.shutDown) {
    Flow& f = gFlow;
    // Settle frames skip the connection step entirely. The count restarts after every state
    // change, including the change to 5 that drop-in makes.
    if (f.settle > 0) {
      --f.settle;
    } else {
      connectionStep();
      if (f.state != f.previous) {
        f.previous = f.state;
        f.settle = kSettleFrames;
      }
    }
  }
  // A shutdown raised during the connection step stops the frame before its steps run.
  if (gGame.shutDown) return;
  AppRunSteps();
}

void AppOnDropIn() {
  gAppState.paused = false;
  gAppState.droppedIn = true;
  // 5 is the playing state, handled by the connection step's default case.
  gFlow.state = 5;
  OrbitCameraLink::Attach(PodLink::PlayerPodId());
  CommandsMenuLink::Open();
}

int32_t AppConnectionState() {
  return gFlow.state;
}

int32_t AppEndGame(int32_t code, int32_t argument, const char* text) {
  switch (code) {
    case 0:
      HudLink::Invalidate(HudPanelId::Power);
      break;
    case 3:
      HudLink::ModulesSetState(argument);
      break;
    case 7:
      // Game over ends the mission and closes the game 480 ticks later, unless an earlier deadline
      // is already set.
      GameMessage(text ? text : "Game over.");
      AppMissionOver(2);
      setEndTickOnce(480);
      DebugPrint("GameOver Message\n");
      break;
    case 8: {
      // The script's text, bounded before it reaches the results file.
      char detail[256];
      std::snprintf(detail, sizeof detail, "%s", text ? text : "");
      ShutdownGame(nullptr, detail, kSource, __LINE__);
      break;
    }
    case 9:
      gAppState.endGameResult = 1;
      GameMessage("Quitting game.");
      AppMissionOver(2);
      setEndTickOnce(120);
      DebugPrint("SERVER LOGOUT\n");
      break;
    default:
      break;
  }
  // Every code answers 1, whether handled or not.
  return 1;
}

void AppMissionOver(int32_t endCode) {
  // Only single-player games record an end; the script gets its end code before the results file
  // is written.
  if (gGame.multiplayer) return;
  if (gGame.script) {
    gGame.script->PostTick();
    gGame.script->SetPrimaryEndGameOnce(endCode);
  }
  // Only the results: the team inventory file is written on request (the
  // console's "inv"). Written here it would take the name of the campaign's
  // own mission file, and the front end, which reads loose files before its
  // libraries, would start that mission from it next time.
  InventoryLink::WriteGamesOut(gGame.scriptName);
  setEndTickOnce(480);
}

void AppHandleAction(int32_t key, uint32_t modifiers) {
  const bool shift = (modifiers & kActionShift) != 0;
  switch (key) {
    case 'c':
    case 'C':
      if (!gChatLine.open) ChatLineKey(&gChatLine, kKeyChatAll);
      break;
    case 'e':
    case 'E':
      SelectNearestTarget(4);
      break;
    case 'f':
    case 'F':
      SelectNearestTarget(5);
      break;
    case 't':
    case 'T':
      SelectNearestTarget(shift ? 0 : 3);
      break;
    case 'h':
    case 'H':
      // A mask with every one of the kElementRows bits set flashes all rows.
      HudFlash::Set((1u << HudFlash::kElementRows) - 1, 120);
      break;
    case 'o':
    case 'O':
    case 'v':
    case 'V':
    case '{':
    case '}':
      // These keys are handled by AppKeyDown.
      AppKeyDown(key);
      break;
    case 'p':
    case 'P':
      if (gSim->playerObserves())
        GameMessage("You can only observe.");
      else
        gSim->pickUpModule(PodLink::PlayerPodId());
      break;
    case 'w':
      gSim->selectWaypoint(1);
      break;
    case 'W':
      gSim->selectWaypoint(-1);
      break;
    case '[':
    case ']':
      bracketKey(key);
      break;
    case '\r':
    case '\n':
      enterKey();
      break;
    case '|':
      togglePause();
      break;
    case 'q':
    case 'Q':
      quit(shift);
      break;
    default:
      break;
  }
}

void AppKeyDown(int32_t key) {
  switch (key) {
    case '\t':
      SelectNearestTarget(shiftHeld() ? 2 : 1);
      break;
    case kKeyEscape:
      // While a menu is up (other than id 1001), Escape opens the commands menu. Otherwise it
      // closes a popup, and with no popup to close it reminds the player how to quit.
      if (gAppState.menuOpen || (HudLink::OpenMenuId() != 0 && HudLink::OpenMenuId() != 1001))
        CommandsMenuLink::Open();
      else if (!HudLink::ClosePopup())
        GameMessage("Press Shift-Q to quit game.");
      break;
    case ':':
      gHudDisplay = gHudDisplay ? 0 : 1;
      break;
    case ',':
    case '<':
      stepMapDisplay(-1);
      break;
    case '.':
    case '>':
      stepMapDisplay(1);
      break;
    case 'o':
    case 'O':
      // o switches to map display 1 and back to the mode that was shown before it.
      if (gMapDisplay == 1) {
        gMapDisplay = gAppState.rememberedMapDisplay;
      } else {
        gAppState.rememberedMapDisplay = gMapDisplay;
        gMapDisplay = 1;
      }
      HudLink::Invalidate(HudPanelId::Power);
      break;
    case 'b':
    case 'B':
      gSim->sendActionEvent(PodLink::PlayerPodId(), 3);
      break;
    case 'y':
    case 'Y':
      gSim->sendActionEvent(PodLink::PlayerPodId(), 1);
      break;
    case 'n':
    case 'N':
      if (pathEditing()) {
        const PodEye eye = PodLink::PodEyeOf(PodLink::PlayerPodId());
        AiToolsLink::AdjustNearestPoint(eye.x, eye.y, eye.z);
      } else {
        gSim->sendActionEvent(PodLink::PlayerPodId(), 2);
      }
      break;
    case 'g':
    case 'G':
      toggleZoomView();
      break;
    case 'd':
    case 'D':
      // Destroying the target needs the console's hideHud set, Shift held and a current target.
      if (gConsole.hideHud && shiftHeld() && gFlow.currentTarget != -1)
        PodLink::DestroyById(gFlow.currentTarget);
      break;
    case 'i':
    case 'I':
      gInfoBox = gInfoBox ? 0 : 1;
      GameMessage(gInfoBox ? "Info boxes enabled." : "Info boxes disabled.");
      break;
    case '_':
      if (gConsole.spawnGate)
        gAppState.ticksPerStep = gAppState.ticksPerStep == 4 ? 2 : gAppState.ticksPerStep == 2 ? 16 : 4;
      break;
    case '\\':
      if (gConsole.cheat) gConsole.circles = gConsole.circles ? 0 : 1;
      break;
    case '[':
    case ']':
      bracketKey(key);
      break;
    case 'R':
      if (!gGlideActive) DirectInvalidateTextures();
      break;
    case 'x':
    case 'X':
      if (gSim->playerAboardDropship()) {
        GameMessage("No external view from dropship.");
      } else {
        // The orbit camera follows the player's pod; the key switches the
        // external view over it on and off.
        if (!OrbitCameraLink::Active()) OrbitCameraLink::Attach(PodLink::PlayerPodId());
        GameMessage(OrbitCameraLink::Toggle() ? "External camera view." : "Pilot view.");
      }
      break;
    case 'v':
    case 'V':
    case '{':
    case '}': {
      const bool brackets = key == '{' || key == '}';
      // { and } step the view when spawnGate is set or while observing, and they also target the
      // pod; v and V step only while observing.
      if (brackets && !gConsole.spawnGate && !gSim->playerObserves()) break;
      if (!brackets && !gSim->playerObserves()) break;
      // { and V step back, } and v step forward.
      const int32_t step = key == '{' || key == 'V' ? -1 : 1;
      const int32_t pod = gSim->stepPod(GetViewPod(), step);
      if (pod == -1) break;
      gFlow.viewPod = pod;
      showView(pod);
      if (brackets) SetCurrentTarget(pod);
      break;
    }
    case '~':
      gAppState.netStatsShown = !gAppState.netStatsShown;
      HudLink::Invalidate(HudPanelId::Message);
      break;
    default:
      break;
  }
}

int32_t CurrentTarget() {
  return gFlow.currentTarget;
}

void StoreCurrentTarget(int32_t id) {
  gFlow.currentTarget = id;
}

void SetCurrentTarget(int32_t id) {
  Flow& f = gFlow;
  if (id == -1) {
    if (f.currentTarget != -1) GameMessage("Target lost.");
    f.currentTarget = -1;
    HudLink::Invalidate(HudPanelId::Target);
    TargetMarkerLink::Update();
    return;
  }
  const int32_t player = PodLink::PlayerPodId();
  // Only ids of 1 or more that are not the player's and not already remembered enter the two-slot
  // history, which drops its older entry.
  if (id >= 1 && id != player && id != f.recent[0] && id != f.recent[1]) {
    f.recent[0] = f.recent[1];
    f.recent[1] = id;
  }
  // The pod's awareness decides; without a pod to ask the asked id stands.
  if (IdRegistry::Find(player)) {
    const MsgWord answer = IdRegistry::SendToId(player, MSG_TARGETSELECT, id);
    // An answer outside the int32 range counts as no target.
    f.currentTarget =
        answer >= INT32_MIN && answer <= INT32_MAX ? static_cast<int32_t>(answer) : -1;
  } else {
    f.currentTarget = id;
  }
  HudLink::Invalidate(HudPanelId::Target);
  TargetMarkerLink::Update();
}

void SelectNearestTarget(int32_t mode) {
  if (gSim->playerJammed()) {
    GameMessage("Radar jammed!");
    return;
  }
  HudLink::Invalidate(HudPanelId::Power);
  const int32_t player = PodLink::PlayerPodId();
  int32_t found = -1;
  switch (mode) {
    // Mode 0 leaves found at -1, which clears the target through SetCurrentTarget.
    case 0:
      break;
    case 1:
    case 2:
      found = static_cast<int32_t>(IdRegistry::SendToId(player, MSG_TARGETNEXT, mode == 1 ? 1 : -1));
      // With no next target, the current one stays as it is.
      if (found == -1) return;
      break;
    case 3:
    case 4:
    case 5: {
      // Modes 3, 4 and 5 ask for list kinds 0, 1 and 2, in the order of the messages below.
      found = static_cast<int32_t>(IdRegistry::SendToId(player, MSG_TARGETLIST, mode - 3));
      if (found == -1) {
        static const char* const kNothing[3] = {"No target found.", "No enemy target found.",
                                                "No friendly target found."};
        GameMessage(kNothing[mode - 3]);
        return;
      }
      break;
    }
    default:
      return;
  }
  gFlow.selectMode = mode;
  gFlow.selectTick = now();
  SetCurrentTarget(found);
}

int32_t GetViewPod() {
  // SetViewPod stores the player's own id as -1, and -1 reads back as the player's pod.
  return gFlow.viewPod != -1 ? gFlow.viewPod : PodLink::PlayerPodId();
}

void SetViewPod(int32_t podId) {
  gFlow.viewPod = podId == PodLink::PlayerPodId() ? -1 : podId;
}

void FormatNetStats(const NetStatsFigures& n, bool multiplayer, char lines[7][64]) {
  // Entries 2 and 3 always stay empty, and entries 4 to 6 stay empty in single player too.
  for (int i = 0; i < 7; ++i) lines[i][0] = '\0';
  std::snprintf(lines[0], 64, "FR:%d VASSIGN:%d", n.framesPerSecond, 0);
  std::snprintf(lines[1], 64, "TC:%d TL: %d TRI:%d TESS: %d", n.textureSelections,
                n.textureUploads, n.triangles, n.pieces);
  if (!multiplayer) return;
  std::snprintf(lines[4], 64, "%d MS %d MS/LST", n.srtt, static_cast<int32_t>(n.sinceDelivery));
  std::snprintf(lines[5], 64, "%d IBPS %d OBPS", n.bytesIn, n.bytesOut);
  std::snprintf(lines[6], 64, "%d%%lossin %d%%lossout", n.incomingLoss, n.peerLoss);
}

void DrawNetStats() {
  const uint32_t tick = now();
  // Rebuilt at most every 120 ticks; the first call always writes.
  if (gFlow.netStatsWritten && tick - gFlow.netStatsTick < kNetStatsTicks) return;
  gFlow.netStatsWritten = true;
  gFlow.netStatsTick = tick;
  NetStatsFigures figures;
  figures.framesPerSecond = AppFramesPerSecond();
  DirectGetTextureStats(&figures.textureSelections, &figures.textureUploads);
  RenderPipe::GetStats(&figures.triangles, &figures.pieces);
  if (gGame.multiplayer) {
    uint32_t in = 0, out = 0;
    NetLink::CommGetStats(&figures.srtt, &figures.sinceDelivery, &figures.incomingLoss,
                          &figures.peerLoss, &in, &out);
    // Byte counts are clamped to INT32_MAX before narrowing.
    figures.bytesIn = static_cast<int32_t>(std::min<uint32_t>(in, INT32_MAX));
    figures.bytesOut = static_cast<int32_t>(std::min<uint32_t>(out, INT32_MAX));
  }
  char lines[7][64];
  FormatNetStats(figures, gGame.multiplayer, lines);
  // Entries 2 and 3 are never sent to the page.
  for (int32_t i = 0; i < 7; ++i)
    if (i < 2 || (gGame.multiplayer && i >= 4)) HudLink::SetPageLine(i, lines[i]);
}

void AppResetPlanner() {
  HudLink::PlannerReset();
}

void AppGetDropPosition(int32_t* x, int32_t* z) {
  int32_t px = 0, pz = 0;
  // A point picked on the HUD wins; otherwise the drop point comes from RotateByAngle on the eye
  // position, its heading and 3000.
  if (HudLink::PickedPoint(&px, &pz)) {
    *x = px;
    *z = pz;
    return;
  }
  const PodEye eye = PodLink::PodEyeOf(PodLink::PlayerPodId());
  const int32_t origin[3] = {eye.x, eye.y, eye.z};
  int32_t out[3] = {eye.x, eye.y, eye.z};
  // The heading is masked to 0..4095 before it is used.
  RotateByAngle(origin, out, eye.heading & 4095, 3000);
  *x = out[0];
  *z = out[2];
}

void AppSendPlayerToScript() {
  if (gGame.script) MessageSystem::Send(gGame.script->Handle(), MSG_MYID, PodLink::PlayerPodId());
  if (gGame.skirmish) SkirmishStart();
}

void AppPostMenuChoice(int32_t value) {
  if (gGame.script) gGame.script->PostMenuChoice(value);
}

int32_t AppAddMenuCommand(const char* text, int32_t value) {
  // A null text adds nothing and returns 0.
  return text ? HudLink::AddMenuCommand(text, value) : 0;
}

void AppRemoveMenuCommand(int32_t id) {
  HudLink::RemoveMenuCommand(id);
}

void AppMenuOpen(int32_t id) {
  HudLink::MenuOpen(id);
}

void HudPanelPoint(int32_t anchor, int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
  switch (anchor) {
    case 0:
      HudLink::PanelPoint(HudPanelId::Message, &x, &y);
      break;
    case 1:
      HudLink::PanelPoint(HudPanelId::Status, &x, &y);
      break;
    case 2:
    // Anchors 2 and 5 both use the planner panel; any unknown anchor returns the point unchanged.
    case 5:
      HudLink::PanelPoint(HudPanelId::Planner, &x, &y);
      break;
    case 3:
      HudLink::PanelPoint(HudPanelId::Modules, &x, &y);
      break;
    case 4:
      HudLink::PanelPoint(HudPanelId::Target, &x, &y);
      break;
    case 6:
      HudLink::PanelPoint(HudPanelId::Reticule, &x, &y);
      break;
    default:
      break;
  }
  if (outX) *outX = x;
  if (outY) *outY = y;
}

bool AppIsZoomMode() {
  return gFlow.zoomView;
}

void ResetAppConnectState() {
  // Every field goes back to its default, including state 0 and forceSend.
  gFlow = Flow{};
}
