// Stand-in for the action keys, HUD drawing and mission end until they are
// built; the connection states up to the drop-in are the real ones.
#include "client/core/app_connect_least.h"

#include "client/core/app_frame.h"
#include "client/core/chat_line.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/input.h"
#include "client/core/least_layer.h"
#include "client/core/net_link.h"
#include "client/core/render_least.h"
#include "client/core/shutdown.h"
#include "client/core/sim_least.h"

namespace {

constexpr const char* kSource = "GameClient\\game\\app";
constexpr int32_t kSettleFrames = 8;
constexpr uint32_t kWaitTicks = 600;
constexpr int32_t kMaxRetries = 4;

struct Connection {
  int32_t state = 0;
  int32_t previous = 0;
  int32_t settle = 0;
  int32_t retries = 0;
  uint32_t waitStamp = 0;
  int32_t playerId = -1;
};
Connection gConnection;

uint32_t now() {
  return GetGameTicks(nullptr);
}

// True when another wait has passed; counts it and gives up above 4.
bool waitedTooLong(const char* message, const char* failure) {
  if (now() - gConnection.waitStamp < kWaitTicks) return false;
  GameMessage(message);
  gConnection.waitStamp = now();
  if (++gConnection.retries <= kMaxRetries) return false;
  ShutdownGame("Lost connection to client server.", failure, kSource, __LINE__);
  return true;
}

void connectionStep() {
  Connection& c = gConnection;
  switch (c.state) {
    case 0:
      GameMessage("Connecting to server.");
      gAppState.paused = true;
      c.state = 1;
      break;
    case 1:
      if (!NetConnect(gGame.host, gGame.port, gGame.loginKey)) {
        ShutdownGame(nullptr, "no connection", kSource, __LINE__);
        return;
      }
      GameMessage("Server contacted.");
      GameMessage("Attempting logon.");
      c.state = 2;
      break;
    case 2:
      SendLogon(gGame.loginKey);
      c.waitStamp = now();
      c.state = 3;
      break;
    case 3:
      NetPollWithQuality();
      if (c.state != 3 || c.playerId != -1) break;
      c.playerId = NetGetPlayerId();
      if (c.playerId != -1) {
        GameMessage("Server connect.");
        PodLink::SetPlayerId(c.playerId);
        ++c.retries;
        c.state = 4;
        c.waitStamp = now();
      } else {
        waitedTooLong("Still waiting for response from game server.",
                      "Unable to contact client server.");
      }
      break;
    case 4:
      NetPollWithQuality();
      if (c.state != 4) break;
      waitedTooLong("Waiting for dropin packet from game server.",
                    "Failed to get a drop-in packet from the server.");
      break;
    default:
      leastLayerCall("SendPlayerState");
      while (NetPollWithQuality()) {
      }
      break;
  }
}

}  // namespace

void AppConnectState() {
  if (!gAppState.gameRunning) return;
  if (gGame.multiplayer && !gGame.shutDown) {
    Connection& c = gConnection;
    if (c.settle > 0) {
      --c.settle;
    } else {
      connectionStep();
      if (c.state != c.previous) {
        c.previous = c.state;
        c.settle = kSettleFrames;
      }
    }
  }
  if (gGame.shutDown) return;
  // The single-player control step until the connection states read the
  // controls themselves.
  if (!gGame.multiplayer) {
    Input::Poll(&gInputState, 30, AppInputBusy() != 0);
    PodLink::ApplyControls(-1, gInputState);
  }
  AppRunSteps();
}

void AppOnDropIn() {
  gAppState.paused = false;
  gAppState.droppedIn = true;
  gConnection.state = 5;
  leastLayerCall("AppOnDropIn");
}

int32_t AppConnectionState() {
  return gConnection.state;
}

void ResetAppConnectState() {
  gConnection = Connection{};
}
void AppKeyDown(int32_t) {
  leastLayerCall("AppKeyDown");
}
void AppMissionOver(int32_t) {
  leastLayerCall("AppMissionOver");
}
void DrawHud(bool cockpit) {
  if (const HudEntryPoints* hud = InstalledHud()) return hud->drawHud(cockpit);
  leastLayerCall("DrawHud");
}
void DrawNetStats() {
  leastLayerCall("DrawNetStats");
}

int32_t CurrentTarget() {
  return leastLayerCall("CurrentTarget", -1);
}
int32_t GetViewPod() {
  return leastLayerCall("GetViewPod", -1);
}
void SetViewPod(int32_t) {
  leastLayerCall("SetViewPod");
}
