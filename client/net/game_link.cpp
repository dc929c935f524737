/*
 * Wires the network layer into the client. ClientGame answers each GameActions call made for a
 * received packet by reading or driving the id registry, pod list, world, rules, weather and HUD
 * globals. connect installs the connection wrapper's hooks (game shutdown, the link-quality
 * display, these game actions and the timeouts) and clears the game-event and rate state before it
 * opens the connection. statsSecond turns the running byte totals into the rates shown. kExports
 * hands all of this to the client core as one table.
 */
#include "client/net/game_link.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "client/core/app_connect.h"
#include "client/core/client_services.h"
#include "client/core/console.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/core/message_kinds.h"
#include "client/core/seams/net_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/core/shutdown.h"
#include "client/core/type_codes.h"
#include "client/hud/command_menu.h"
#include "client/hud/message_hud.h"
#include "client/hud/panel_world.h"
#include "client/hud/planner_hud.h"
#include "client/hud/power_hud.h"
#include "client/hud/score_hud.h"
#include "client/net/comm.h"
#include "client/net/game_events.h"
#include "client/sim/ground/net_motion.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/rules.h"
#include "client/sim/weather.h"
#include "client/sim/world.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"

namespace net {
namespace {

// The world object type every received shot is created as; the shot's own projectile type travels
// alongside as shotType.
constexpr int kBulletType = 108;

// Accepted projectile types are 108 through 136 inclusive, plus 168; for example 137 or 167 is
// refused.
bool shotKind(int type) {
  return (type >= 108 && type <= 136) || type == 168;
}

class ClientGame final : public GameActions {
 public:
  // Folds IsKnownPlayer's result and its observer flag into three cases: not known is None,
  // otherwise Observer or Pod by the flag.
  Player KnownPlayer(int id) override {
    bool observer = false;
    if (!IsKnownPlayer(id, &observer)) return Player::None;
    return observer ? Player::Observer : Player::Pod;
  }
  bool ObjectKnown(int id) override { return IdRegistry::CheckKnown(id, false); }
  bool IdInUse(int id) override { return IdRegistry::Find(id) != nullptr; }
  // Valid codes run from 0 up to but not including E_LASTENTRY, so negative codes and the end
  // marker itself fail.
  bool TypeKnown(int type) override { return type >= 0 && type < E_LASTENTRY; }
  bool ShotTypeKnown(int type) override { return shotKind(type); }
  bool AcceptsUntrustedWords(int kind, int32_t firstWord) override {
    return messageAcceptsUntrustedWords(kind, firstWord);
  }
  int OwnPodId() override { return gPlayerId; }
  // FollowPodView returns -1 when no other pod is followed, and then the player's own id is used.
  int WatchedPodId() override {
    const int followed = PodLink::FollowPodView();
    return followed != -1 ? followed : gPlayerId;
  }
  // GameClock and GameTick both read the same tick counter.
  uint32_t GameClock() override { return GetGameTicks(nullptr); }
  uint32_t GameTick() override { return GetGameTicks(nullptr); }
  bool RecordSession() override { return gRecordSession != 0; }
  int ShotSpeed(int projectileType, int value) override {
    // The speed the rules give a shot of the type with the shooter's module
    // bits, before the owner's own speed is added.
    int32_t interval = 0, speed = 0;
    Rules::PodWeaponValues(projectileType, static_cast<uint32_t>(value), &interval, &speed, gValues,
                           0, 0);
    return speed;
  }
  // Returns the speed byte of the pod's last network motion packet, and 0 when FindPod finds no
  // pod.
  int PodStatusByte3(int pod) override {
    const Robot* robot = FindPod(pod);
    return robot ? robot->net.packet.speed : 0;
  }
  // Only status words 0, 5 and 7 (heading, speed, turn) reach the motion packet; the other status
  // words and the quads are dropped, and the current tick is passed as the receive time.
  void NetMotionUnpack(int id, int32_t x, int32_t y, int32_t z, const int32_t status[8],
                       uint32_t time, uint32_t bits, const int[4]) override {
    NetMotionPacket packet;
    packet.position = {x, y, z};
    packet.heading = status[0];
    packet.speed = status[5];
    packet.turn = status[7];
    packet.stamp = time;
    packet.status = bits;
    NetMotion::Unpack(id, packet, GetGameTicks(nullptr));
  }
  void CreatePod(int id, const std::string& name, int team, int type) override {
    ::CreatePod(id, name.c_str(), team, nullptr, type, false);
  }
  void HandleDropIn(int id, int32_t x, int32_t y, int32_t z) override {
    // The player's own drop-in runs the client's drop-in step from there.
    ::HandleDropIn(id, x, y, z);
    // The ping is added only after ::HandleDropIn has run, and only for another player whose pod
    // record exists; the drop zone radius is clamped to 0..400000.
    if (id != NetGetPlayerId() && FindPod(id)) {
      // Another player coming in shows on the radar, as wide as a drop zone.
      gPlannerHud.AddPing(x, z, std::clamp(gValues.dropzone_radius, 0, 400000));
    }
  }
  void SendActionEvent(int id, int action, int type) override {
    ::SendActionEvent(id, action, type, true);
  }
  // Spreads the ten argument words into IdRegistry::SendToId's separate parameters in order.
  void SendToId(int id, int kind, const int32_t a[10]) override {
    IdRegistry::SendToId(id, kind, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
  }
  void FireProjectile(int id, int32_t x, int32_t y, int32_t z, int heading, int pitch, int speed,
                      int owner, int shotType, int value) override {
    // The value is passed twice, once as an unsigned word and once as an int.
    World::FireProjectile(kBulletType, id, x, y, z, heading, pitch, speed, owner, shotType,
                          uint32_t(value), value);
  }
  void CreateEntity(int type, int secondType, int id, int32_t x, int32_t y, int32_t z, int heading,
                    int pitch, int speed, int creator, int value) override {
    // Only the low two bits of the value go in the last argument, so 6 becomes 2.
    World::CreateEntity(type, secondType, id, x, y, z, heading, pitch, speed, creator,
                        uint32_t(value), value & 3);
  }
  void SetIdRange(int first, int last) override { IdRegistry::SetIdRange(first, last); }
  // Copies the nine status values and appends last as the tenth word that ::OnRemotePodState
  // takes.
  void OnRemotePodState(int pod, const int s[9], int last) override {
    int32_t values[10];
    for (int i = 0; i < 9; ++i) values[i] = s[i];
    values[9] = last;
    ::OnRemotePodState(pod, values);
  }
  // The second bay value is not passed on.
  void OnRemoteModuleUse(int pod, int bay, int first, int) override {
    ::OnRemoteModuleUse(pod, bay, first);
  }
  void HandleLogout(int id) override { ::HandleLogout(id); }
  void ShowPopup(const std::string& text) override { gMessageHud.ShowPopup(text.c_str()); }
  void ReceiveChatText(int sender, const std::string& text) override {
    ::ReceiveChatText(sender, text.c_str());
  }
  void ApplyWeather(int seconds) override { Weather::Apply(seconds); }
  // Server lines are privileged, but never touch the player's files.
  void ConsoleCommand(const std::string& line) override { ::ConsoleServerLine(line.c_str()); }
  // Hands over the text's bytes with its size, so the whole string reaches the menu rather than
  // stopping at a zero byte.
  void SetAllowedModules(const std::string& text) override {
    gCommandMenu.SetAllowedModules(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  void SetTypeEnabled(int type) override { ::SetTypeEnabled(type, true); }
  void SetPowerGridCellA(int column, int row, int value) override {
    gPowerHud.SetGridCellA(column, row, value);
  }
  void SetPowerGridCellB(int column, int row, int value) override {
    gPowerHud.SetGridCellB(column, row, value);
  }
  void SetPodCounter(int pod, int value) override { ::SetPodCounter(pod, value); }
  void SetPlayerCounters(int a, int b, int c, int d) override { ::SetPlayerCounters(a, b, c, d); }
  // The multiplier is in tenths, so 15 prints as 1.500000. Points above INT32_MAX are capped
  // before going into the signed bonus, so 3000000000 becomes 2147483647.
  void ScoreReceived(uint32_t points, int multiplier, int64_t total,
                     const std::string& text) override {
    char line[96];
    std::snprintf(line, sizeof line, "Score received: %u * %f = %lld", points, multiplier / 10.0,
                  static_cast<long long>(total));
    GameMessage(line);
    ScoreLine score;
    score.bonus = int32_t(std::min<uint32_t>(points, INT32_MAX));
    score.multiplier = multiplier;
    score.creditFactor = panelWorld().CreditFactor();
    score.text = text;
    gScoreHud.QueueLine(std::move(score));
  }
  void SetTimeLeft(int seconds) override { gScoreHud.SetTimeLeft(seconds); }
  void OnRemotePodMove(int id, int age, int32_t x, int32_t y, int32_t z, int heading) override {
    ::OnRemotePodMove(id, age, x, y, z, heading);
  }
  void UpdatePlayers(int key, const std::string& name, int x, int y, int font,
                     int colour) override {
    gPowerHud.UpdatePlayers(key, name.c_str(), x, y, font, colour);
  }
  void SetPodCounterPair(int pod, int p, int q) override { ::SetPodCounterPair(pod, p, q); }
  // Returns false when no pod exists, leaving the caller to treat the packet as failed.
  bool SetPodClass(int pod, int type) override {
    Robot* robot = FindPod(pod);
    if (!robot) return false;
    ::SetPodType(robot, type);
    return true;
  }
  // The client drops reports.
  void Report(const std::string&) override {}
};

// received and sent hold the byte totals at the last statsSecond call; shownReceived and shownSent
// hold the growth since the call before that.
struct Rates {
  uint64_t received = 0, sent = 0;
  uint32_t shownReceived = 0, shownSent = 0;
};
Rates gRates;

// The hooks pass both the play timeout's value at connect time and a pointer to the setting.
// gRates is cleared so the first rate is measured from this session's start.
int32_t connect(const char* host, int32_t port, const char* key) {
  CommHooks hooks;
  hooks.shutdown = [](const char* reason, const char* detail, int line) {
    ShutdownGame(reason, detail, "GameClient\\comm\\comm", line);
  };
  hooks.setLinkQuality = [](int percent) { gScoreHud.SetLinkQuality(percent); };
  hooks.game = &ClientGameActions();
  hooks.loginTimeout = gValues.login_timeout;
  hooks.playTimeout = gValues.play_timeout;
  hooks.playTimeoutValue = &gValues.play_timeout;
  CommSetHooks(std::move(hooks));
  ResetGameEvents();
  SetMultiplayer(true);
  SetDebugFlag(&gLogFile);
  gRates = Rates{};
  return NetConnect(host, port, key);
}

// Rates are differences of the running totals; for example, totals of 5000 and then 6200 received
// show 1200. The difference is cut to 32 bits.
void statsSecond() {
  uint64_t received = 0, sent = 0;
  NetByteTotals(&received, &sent);
  gRates.shownReceived = uint32_t(received - gRates.received);
  gRates.shownSent = uint32_t(sent - gRates.sent);
  gRates.received = received;
  gRates.sent = sent;
}

// Aggregate initialisation, so the entries must stay in NetSessionExports' member order. The logon
// entry turns a null key into an empty string.
const NetSessionExports kExports = {
    connect,
    [](const char* key) { SendLogon(key ? key : ""); },
    [] { return NetPollWithQuality(); },
    [] { return int32_t(NetGetPlayerId()); },
    [](int32_t recipient, int32_t type, const char* text) { SendChat(recipient, type, text); },
    [](int32_t target, int32_t value, int32_t kind) { SendDamage(target, value, kind); },
    [] { CommShutdown(); },
    [] { CloseSessionLog(); },
    [](uint32_t tick) { return NetReceiveStalled(tick); },
    statsSecond,
    [](int32_t* srtt, uint32_t* sinceDelivery, int32_t* incomingLoss, int32_t* peerLoss,
       uint32_t* bytesIn, uint32_t* bytesOut) {
      // The connection figures come from CommGetStats; the byte counts come from the last
      // statsSecond, and a null pointer leaves that value unwritten.
      CommGetStats(srtt, sinceDelivery, incomingLoss, peerLoss);
      if (bytesIn) *bytesIn = gRates.shownReceived;
      if (bytesOut) *bytesOut = gRates.shownSent;
    },
};

}  // namespace

// One instance is created on the first call and shared with the hooks that connect installs.
GameActions& ClientGameActions() {
  static ClientGame game;
  return game;
}

const NetSessionExports& Exports() {
  return kExports;
}

// A null pointer skips that value.
void ShownByteRates(uint32_t* received, uint32_t* sent) {
  if (received) *received = gRates.shownReceived;
  if (sent) *sent = gRates.shownSent;
}

}  // namespace net
