// The client's game events as packets, and the server's packets as game
// actions. The senders build their packet in the packet buffer and hand it
// to the send hook (the connection wrapper's send); DispatchPacket reads one
// received packet and acts through a GameActions, which the client wires to
// the simulation and the HUD and tests replace with a recorder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "client/net/game_packets.h"

namespace net {

// Sends the packet buffer's bytes; reliable or not. False when refused.
using PacketSendHook = std::function<bool(const uint8_t* bytes, size_t length, bool reliable)>;
void SetPacketSendHook(PacketSendHook hook);
// Makes the logon leave at once rather than with the next batch.
void SetPacketFlushHook(std::function<void()> hook);

// The flags the senders and the dispatcher test.
void SetMultiplayer(bool on);
// The client's debug flag, read where it is needed: reports follow it at
// once, and each NetGetPlayerId copies it into the packet-log flag.
void SetDebugFlag(const int32_t* flag);
bool StatusPending();

int NetGetPlayerId();
void NetSetPlayerId(int id);

void SendLogon(const std::string& key);
void SendRobotState(int32_t x, int32_t y, int32_t z, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                    int32_t a8, int32_t a9, int32_t a10, int32_t a11, uint32_t time, uint32_t bits);
void SendAction(int action, int type);
void SendActionLoc(int action, int type, int32_t x, int32_t y, int32_t z);
void SendDamage(int target, int value, int kind);
void SendObjectCreate(int id, int type, int32_t x, int32_t y, int32_t z, int speed, int heading,
                      int pitch, int secondType, int value);
void SendUpdate(int id, int32_t x, int32_t y, int32_t z, int speed, int heading, int pitch, int value);
void SendEject(int bay);
void SendUseModBay(int bay);
void SendExplosion(int value, int32_t x, int32_t y, int32_t z);
void SendChat(int to, int type, const std::string& text);
void SendJump(int age, int32_t x, int32_t y, int32_t z, int heading);
void SendStatusValue(int value);
void AckServer(int ackId, int value);

// What a received packet does to the game. Ids are the packet's.
class GameActions {
 public:
  enum class Player { None, Pod, Observer };
  virtual ~GameActions() = default;
  virtual Player KnownPlayer(int id) = 0;
  virtual bool ObjectKnown(int id) = 0;
  // An object is registered under the id (nothing is logged either way).
  virtual bool IdInUse(int id) = 0;
  virtual bool TypeKnown(int type) = 0;       // an object type code of the type table
  virtual bool ShotTypeKnown(int type) = 0;   // a projectile type the rules know
  virtual bool AcceptsUntrustedWords(int kind, int32_t firstWord) = 0;
  virtual int OwnPodId() = 0;
  virtual int WatchedPodId() = 0;
  virtual uint32_t GameClock() = 0;
  virtual uint32_t GameTick() = 0;
  virtual bool RecordSession() = 0;
  virtual int ShotSpeed(int projectileType, int value) = 0;  // the rules' second weapon value
  virtual int PodStatusByte3(int pod) = 0;                   // 0 without a pod record
  virtual void NetMotionUnpack(int id, int32_t x, int32_t y, int32_t z, const int32_t status[8],
                               uint32_t time, uint32_t bits, const int quads[4]) = 0;
  virtual void CreatePod(int id, const std::string& name, int team, int type) = 0;
  virtual void HandleDropIn(int id, int32_t x, int32_t y, int32_t z) = 0;
  virtual void SendActionEvent(int id, int action, int type) = 0;
  virtual void SendToId(int id, int kind, const int32_t args[10]) = 0;
  virtual void FireProjectile(int id, int32_t x, int32_t y, int32_t z, int heading, int pitch,
                              int speed, int owner, int shotType, int value) = 0;
  virtual void CreateEntity(int type, int secondType, int id, int32_t x, int32_t y, int32_t z,
                            int heading, int pitch, int speed, int creator, int value) = 0;
  virtual void SetIdRange(int first, int last) = 0;
  virtual void OnRemotePodState(int pod, const int s[9], int last) = 0;
  virtual void OnRemoteModuleUse(int pod, int bay, int first, int second) = 0;
  virtual void HandleLogout(int id) = 0;
  virtual void ShowPopup(const std::string& text) = 0;
  virtual void ReceiveChatText(int sender, const std::string& text) = 0;
  virtual void ApplyWeather(int seconds) = 0;
  virtual void ConsoleCommand(const std::string& line) = 0;
  virtual void SetAllowedModules(const std::string& text) = 0;
  virtual void SetTypeEnabled(int type) = 0;
  virtual void SetPowerGridCellA(int column, int row, int value) = 0;
  virtual void SetPowerGridCellB(int column, int row, int value) = 0;
  virtual void SetPodCounter(int pod, int value) = 0;
  virtual void SetPlayerCounters(int a, int b, int c, int d) = 0;
  virtual void ScoreReceived(uint32_t points, int multiplier, int64_t total, const std::string& text) = 0;
  virtual void SetTimeLeft(int seconds) = 0;
  virtual void OnRemotePodMove(int id, int age, int32_t x, int32_t y, int32_t z, int heading) = 0;
  virtual void UpdatePlayers(int key, const std::string& name, int x, int y, int font, int colour) = 0;
  virtual void SetPodCounterPair(int pod, int p, int q) = 0;
  virtual bool SetPodClass(int pod, int type) = 0;  // false: no such pod
  // A dropped packet or failed check, when the debug flag is on.
  virtual void Report(const std::string& message) = 0;
};

// Reads one received packet and applies it. False when it was dropped
// (unknown type, too short, failed checks).
bool DispatchPacket(GameActions& game, const uint8_t* bytes, size_t length);
// True when no packet came for 600 ticks since the last receive (re-arms).
bool NetReceiveStalled(uint32_t tick);
void CloseSessionLog();
// Set by the server's player list entries (packet 35).
bool NetPlayerDataReceived();
// The state word the server's counter pairs (packet 36) set to 5; 0 before.
int32_t NetServerState();
// Packet bytes received and sent since the last reset.
void NetByteTotals(uint64_t* received, uint64_t* sent);
// Clears the own id, flags and receive state (a new game, or a test).
void ResetGameEvents();

}  // namespace net
