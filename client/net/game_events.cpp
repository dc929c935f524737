/*
 * Keeps one shared network state for the process, turns game calls into outgoing packets, and
 * turns incoming packets into calls on GameActions. The Send functions fill the shared packet
 * buffer through WritePacket and pass it to the hook set by SetPacketSendHook; most of them first
 * require a joined state, meaning multiplayer is on and an own id is set. DispatchPacket can
 * record the raw bytes to session.log and updates the receive counters and tick, then
 * VisitServerPacket decodes the packet into one Dispatch handler. Each handler checks ids against
 * the simulation before forwarding, and any failed check clears the packet's success result.
 * ResetGameEvents wipes the state but keeps both hooks.
 */
#include "client/net/game_events.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "client/core/type_codes.h"
#include "client/util/debug_log.h"

namespace net {
namespace {

// Create packets whose type is 233 or more are refused, and an allowed-module code is enabled only
// when code + 36 is below this.
constexpr int kTypeTableSize = 233;
// Create packets of this type go to FireProjectile; every other type goes to CreateEntity.
constexpr int kBulletType = 108;
// The territory grid is 9 by 9, so it has 81 cells and a cell index i maps to column i % 9 and row
// i / 9.
constexpr int kGridSide = 9;
// NetReceiveStalled reports a stall once this many ticks pass with no packet received.
constexpr uint32_t kStallTicks = 600;
constexpr const char* kSourceName = "GameClient\\vrshare\\cevent";
// What a pod counter pairs packet leaves in the server state word.
constexpr int32_t kServerStatePairs = 5;

// Every report names the line of the event module it has always carried,
// so that reports read the same in every build and log. A check of our own
// on a packet that has a report takes that report's line; the others,
// which no report covered before, name line 0.
namespace report_line {
constexpr int kRobot = 643;
constexpr int kRobotObserver = 648;
constexpr int kShortRobot = 593;
constexpr int kShortRobotObserver = 598;
constexpr int kNewBot = 855;
constexpr int kDrop = 809;
constexpr int kDropObserver = 814;
constexpr int kAction = 691;
constexpr int kDestroy = 753;
constexpr int kCreate = 942;
constexpr int kCreateSelf = 948;
constexpr int kBullet = 1044;
constexpr int kBulletSelf = 1050;
constexpr int kUpdate = 1132;
constexpr int kGuppy = 731;
constexpr int kLogout = 788;
constexpr int kChat = 908;
constexpr int kJump = 712;
constexpr int kJumpObserver = 717;
constexpr int kTurret = 1159;
constexpr int kInvalidAck = 394;
constexpr int kOwnCheck = 0;
}  // namespace report_line

// The whole module state, shared through S(). ResetGameEvents replaces it with a default State
// apart from the two hooks.
struct State {
  // Returns whether the send succeeded; sentBytes grows only on true.
  PacketSendHook send;
  std::function<void()> flush;
  bool multiplayer = false;
  // Points at a flag owned elsewhere and is read on every debugOn call; null counts as off.
  const int32_t* debug = nullptr;
  // A copy of debugOn that is refreshed only in NetGetPlayerId, so packet logging follows the
  // debug flag only after that call.
  bool packetLog = false;
  // Set by SendStatusValue and cleared when a pod status packet for the watched pod arrives.
  bool statusPending = false;
  // -1 means no id yet; NetSetPlayerId or an Assign packet sets it.
  int ownId = -1;
  uint64_t receivedBytes = 0;
  uint64_t sentBytes = 0;
  // Stays false until the first packet, so NetReceiveStalled cannot fire before anything has
  // arrived.
  bool received = false;
  uint32_t lastReceiveTick = 0;
  // Opened lazily by writeSessionRecord and closed by CloseSessionLog.
  FILE* sessionLog = nullptr;
  bool playerDataReceived = false;
  int32_t serverState = 0;
  // The id range the server assigned to this client (packet 11).
  bool rangeAssigned = false;
  uint32_t rangeFirst = 0, rangeLast = 0;
};

// A function-local static, created on first use and shared by every function in the module.
State& S() {
  static State s;
  return s;
}

// Sends whatever the shared buffer holds. It drops the packet silently when the buffer is Bad or
// no hook is set, and counts bytes only when the hook returns true.
void send(bool reliable) {
  PacketBuffer& b = Packet();
  if (b.Bad() || !S().send) return;
  if (S().send(b.Data(), b.Length(), reliable)) S().sentBytes += b.Length();
}

// All records are written into the one buffer returned by Packet(), so each record has to be sent
// before the next is written.
template <typename Record>
void sendRecord(Record r, bool reliable) {
  WritePacket(Packet(), r);
  send(reliable);
}

bool debugOn() {
  return S().debug && *S().debug != 0;
}

// Both conditions are needed: multiplayer must be on and an own id must be assigned.
bool joined() {
  return S().multiplayer && S().ownId >= 0;
}

}  // namespace

void SetPacketSendHook(PacketSendHook hook) {
  S().send = std::move(hook);
}
void SetPacketFlushHook(std::function<void()> hook) {
  S().flush = std::move(hook);
}
void SetMultiplayer(bool on) {
  S().multiplayer = on;
}
void SetDebugFlag(const int32_t* flag) {
  S().debug = flag;
}
bool StatusPending() {
  return S().statusPending;
}
int NetGetPlayerId() {
  // This refreshes the packet-log switch as a side effect of reading the id.
  S().packetLog = debugOn();
  return S().ownId;
}
void NetSetPlayerId(int id) {
  S().ownId = id;
}

// The log is closed before State is overwritten so its FILE handle is not lost. The hooks are
// moved out and back so a reset keeps the transport connected.
void ResetGameEvents() {
  CloseSessionLog();
  PacketSendHook hook = std::move(S().send);
  std::function<void()> flush = std::move(S().flush);
  S() = State{};
  S().send = std::move(hook);
  S().flush = std::move(flush);
}

// Logon has no joined check because it comes before any id exists. The flush pushes it out at
// once.
void SendLogon(const std::string& key) {
  sendRecord(LogonPacket{key, kProtocolVersion}, true);
  if (S().flush) S().flush();
}

// Sent unreliable. Status values are scaled down by 16, and the receiver multiplies by 16, so the
// low four bits are lost: 100 becomes 6 and arrives as 96. The byte order is chosen so that
// robot() on the receiving side rebuilds a4 to a11 in order. Note that a4 / 16 rounds toward zero
// while a5 >> 4 rounds down: -20 gives -1 and -2.
void SendRobotState(int32_t x, int32_t y, int32_t z, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                    int32_t a8, int32_t a9, int32_t a10, int32_t a11, uint32_t time, uint32_t bits) {
  if (!joined()) return;
  RobotStatePacket p;
  p.id = uint8_t(S().ownId);
  p.time = time;
  p.x = uint32_t(x);
  p.y = uint32_t(y);
  p.z = uint32_t(z);
  p.status = {uint8_t(a4 / 16), uint8_t(a5 >> 4), HalvedByte(a9), uint8_t(a6 >> 4),
              uint8_t(a8 >> 4), uint8_t(a7 >> 4), HalvedByte(a10), uint8_t(a11 / 16)};
  p.bits = bits;
  sendRecord(p, false);
}

void SendAction(int action, int type) {
  if (!joined()) return;
  if (S().packetLog) DebugPrint("SENT ACTION: %d TYPE: %d\n", action, type);
  // Sent reliable, as id, action, type.
  sendRecord(ActionPacket{uint32_t(S().ownId), uint32_t(action), uint32_t(type)}, true);
}

void SendActionLoc(int action, int type, int32_t x, int32_t y, int32_t z) {
  if (!joined()) return;
  if (S().packetLog)
    DebugPrint("SENT ACTION_LOC: %d TYPE: %d (%d, %d, %d)\n", action, type, x, y, z);
  sendRecord(ActionLocPacket{uint32_t(S().ownId), uint32_t(action), uint32_t(type), uint32_t(x),
                             uint32_t(y), uint32_t(z)},
             true);
}

void SendDamage(int target, int value, int kind) {
  if (!joined()) return;
  if (S().packetLog) DebugPrint("SENT DAMAGE TO: %d OF TYPE: %s\n", target, TypeDisplayName(kind));
  // Sent unreliable, in the order value, target, kind.
  sendRecord(DamagePacket{uint32_t(value), uint32_t(target), uint32_t(kind)}, false);
}

void SendObjectCreate(int id, int type, int32_t x, int32_t y, int32_t z, int speed, int heading,
                      int pitch, int secondType, int value) {
  // The log line is written before the joined check, so creates are logged even when nothing is
  // sent.
  if (S().packetLog)
    DebugPrint("SENT OBJECT CREATE ID:%d TYPE: %s (%d,%d,%d) (v%d,h%d,p%d) (bt:%s) v:%s (%d)\n", id,
               TypeDisplayName(type), x, y, z, speed, heading, pitch, TypeDisplayName(secondType),
               TypeDisplayName(value), value);
  if (!joined()) return;
  ObjectCreatePacket p;
  p.id = uint32_t(id);
  p.owner = uint32_t(S().ownId);
  // The narrowing casts keep only the low 8 bits of the types and the low 16 bits of speed,
  // heading and pitch.
  p.type = uint8_t(type);
  p.secondType = uint8_t(secondType);
  p.x = uint32_t(x);
  p.y = uint32_t(y);
  p.z = uint32_t(z);
  p.speed = uint16_t(speed);
  p.heading = uint16_t(heading);
  p.pitch = uint16_t(pitch);
  p.value = uint32_t(value);
  sendRecord(p, true);
}

void SendUpdate(int id, int32_t x, int32_t y, int32_t z, int speed, int heading, int pitch, int value) {
  if (S().packetLog)
    DebugPrint("SENT UDPATE: ID:%d (%d,%d,%d) v%d,h%d,p%d,v%d\n", id, x, y, z, speed, heading, pitch,
               value);
  if (!joined()) return;
  sendRecord(UpdateOutPacket{uint32_t(id), uint32_t(x), uint32_t(y), uint32_t(z), uint16_t(speed),
                             uint16_t(heading), uint16_t(pitch), uint32_t(value)},
             true);
}

void SendEject(int bay) {
  if (S().packetLog) DebugPrint("SENT EJECT: %d\n", bay);
  if (!joined()) return;
  sendRecord(EjectPacket{uint8_t(bay), 0, 0}, true);
}

void SendUseModBay(int bay) {
  if (!joined()) return;
  if (S().packetLog) DebugPrint("SENT USEMOD BAY: %d\n", bay);
  sendRecord(UseModBayPacket{uint8_t(bay)}, true);
}

void SendExplosion(int value, int32_t x, int32_t y, int32_t z) {
  if (!joined()) return;
  if (S().packetLog) DebugPrint("SENT EXPLOSION: %d (%d,%d,%d)\n", value, x, y, z);
  sendRecord(ExplosionPacket{uint32_t(value), uint32_t(x), uint32_t(y), uint32_t(z)}, true);
}

void SendChat(int to, int type, const std::string& text) {
  if (!joined()) return;
  if (S().packetLog) DebugPrint("SENT CHAT TO: %d OF TYPE: %d MESSAGE: %s\n", to, type, text.c_str());
  sendRecord(ChatOutPacket{uint32_t(to), uint8_t(type), text}, true);
}

// This checks only multiplayer, not the own id. Before an id is assigned, uint8_t(-1) sends 255 as
// the id.
void SendJump(int age, int32_t x, int32_t y, int32_t z, int heading) {
  if (S().packetLog) DebugPrint("SENT JUMP: Age: %d  (%d,%d,%d) h: %d\n", age, x, y, z, heading);
  if (!S().multiplayer) return;
  sendRecord(JumpPacket{uint8_t(S().ownId), uint32_t(age), uint32_t(x), uint32_t(y), uint32_t(z),
                        uint32_t(heading)},
             true);
}

void SendStatusValue(int value) {
  if (!S().multiplayer) return;
  // Pending is set before sending and stays set whether or not the hook succeeds.
  S().statusPending = true;
  sendRecord(StatusValuePacket{uint32_t(value)}, true);
}

// Sends nothing until an own id exists. An ackId of -1 is reported and dropped, and other ackIds
// are cut to 8 bits.
void AckServer(int ackId, int value) {
  if (!S().multiplayer) return;
  if (S().packetLog) DebugPrint("Acknowleding Server: ackid %d value: %d\n", ackId, value);
  if (S().ownId < 0) return;
  if (ackId == -1) {
    if (debugOn())
      DebugPrint("CEVENT: Unexpected packet: %s : %s %d\n", "Invalid ACKID -1 passed??",
                 kSourceName, report_line::kInvalidAck);
    return;
  }
  sendRecord(AckPacket{uint8_t(ackId), uint32_t(value)}, true);
}

// --- Received packets --------------------------------------------------------

namespace {

// Each record is a 4-byte game clock, then a 4-byte length, both in host byte order, followed by
// the packet bytes. The first record after start or after CloseSessionLog opens the file with
// "wb", which truncates it.
void writeSessionRecord(GameActions& game, const uint8_t* bytes, size_t length) {
  State& s = S();
  if (!s.sessionLog) s.sessionLog = std::fopen("session.log", "wb");
  if (!s.sessionLog) return;
  uint32_t clock = game.GameClock();
  uint32_t len = uint32_t(length);
  std::fwrite(&clock, 4, 1, s.sessionLog);
  std::fwrite(&len, 4, 1, s.sessionLog);
  std::fwrite(bytes, 1, length, s.sessionLog);
  // Each record is on disk before the packet is handled.
  std::fclose(s.sessionLog);
  s.sessionLog = std::fopen("session.log", "ab");
}

// Classes 1 to 3 map to their pod types. Any other class gives 0, which callers treat as no type.
int podTypeForClass(int podClass) {
  switch (podClass) {
    case 1:
      return 195;
    case 2:
      return 196;
    case 3:
      return 197;
    default:
      return 0;
  }
}

// One Dispatch is built per received packet. ok starts true and fail clears it; the NewBot and
// Logout handlers set it back to true so those packets still report success after a complaint.
struct Dispatch {
  GameActions& game;
  bool ok = true;

  bool log() const { return S().packetLog; }
  void fail(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // The id is unsigned, so a negative value cast to it becomes large and fails this check.
  bool playerId(int line, uint32_t id) {
    if (id < kPlayerIdLimit) return true;
    fail(line, "player id %u out of range", id);
    return false;
  }
  // Player ids name pods, 0..32; the simulation reads -1 as the player's
  // own pod, so nothing outside the range reaches it.
  static bool podRange(int64_t id) { return id >= 0 && id < int64_t(kPlayerIdLimit); }
  // A known pod that is not an observer; reports otherwise.
  bool pod(int line, int observerLine, int id, const char* missing, const char* observer) {
    // Only a known pod passes. An observer is reported under observerLine; an unknown id is
    // reported under line, with the id formatted into missing.
    switch (game.KnownPlayer(id)) {
      case GameActions::Player::Pod:
        return true;
      case GameActions::Player::Observer:
        fail(observerLine, "%s", observer);
        return false;
      default:
        fail(line, missing, id);
        return false;
    }
  }
  // The game may refuse a kind based on its first word. The words are padded with -1 up to ten
  // arguments. Callers here pass between 2 and 7 words.
  void sendToId(int line, int id, int kind, std::initializer_list<int32_t> words) {
    if (!game.AcceptsUntrustedWords(kind, *words.begin())) {
      fail(line, "message kind %d refused from the network", kind);
      return;
    }
    int32_t args[10];
    size_t i = 0;
    for (int32_t w : words) args[i++] = w;
    for (; i < 10; ++i) args[i] = -1;
    game.SendToId(id, kind, args);
  }

  template <typename Robot>
  void robot(const Robot& p, int32_t x, int32_t y, int32_t z, int line, int observerLine,
             const char* observer) {
    // Checks run in order: id range, then a known non-observer pod, then unpacking.
    if (!playerId(line, p.id)) return;
    if (!pod(line, observerLine, p.id, "Got E_ROBOT packet for robot %d not in my simulation!!!\n",
             observer))
      return;
    const auto& b = p.status;
    // Undoes the sender's ordering, so status[0..7] holds a4 to a11.
    int32_t status[8] = {b[0] * 16, b[1] * 16, b[3] * 16, b[5] * 16,
                         b[4] * 16, FromHalvedByte(b[2]), FromHalvedByte(b[6]), b[7] * 16};
    // Four 2-bit fields are read from the low bits up. For example, 0xE4 gives {0, 1, 2, 3}.
    int quads[4] = {p.quads & 3, (p.quads >> 2) & 3, (p.quads >> 4) & 3, (p.quads >> 6) & 3};
    game.NetMotionUnpack(p.id, x, y, z, status, p.time, p.bits, quads);
  }

  void operator()(const RobotLongPacket& p) {
    robot(p, int32_t(p.x), int32_t(p.y), int32_t(p.z), report_line::kRobot,
          report_line::kRobotObserver, "Got robot packet for observer!?");
  }
  void operator()(const RobotShortPacket& p) {
    // The short form carries compressed positions, which FromShortPosition expands before the
    // shared robot path.
    robot(p, FromShortPosition(p.x), FromShortPosition(p.y), FromShortPosition(p.z),
          report_line::kShortRobot, report_line::kShortRobotObserver,
          "Got robot packet for an observer!?");
  }
  void operator()(const NewBotPacket& p) {
    if (log())
      DebugPrint("RECEIVED NEWBOT: %u %s team: %d podtype: %d flagimage %s\n ", p.id,
                 p.name.c_str(), p.team, p.podClass, p.flagImage.c_str());
    if (!playerId(report_line::kNewBot, p.id)) return;
    // A duplicate id is reported, but creation still goes ahead.
    if (game.KnownPlayer(int(p.id)) != GameActions::Player::None)
      fail(report_line::kNewBot,
           "Tried to create robot %u (%s) that already exists in my simulation!", p.id,
           p.name.c_str());
    // Team 4 always gets the same type as class 1, whatever its class. An unknown class is logged
    // and gets class 2's type.
    int type = p.team == 4 ? 195 : podTypeForClass(p.podClass);
    if (type == 0) {
      DebugPrint("Invalid pod type: '%d'. Using MK2.\n", p.podClass);
      type = 196;
    }
    ok = true;  // creation goes on after the report
    game.CreatePod(int(p.id), p.name, p.team, type);
  }
  void operator()(const DropRobotPacket& p) {
    // The cast to int32_t turns large unsigned ids negative, so they fail the range check.
    if (!podRange(int32_t(p.id))) {
      fail(report_line::kDrop,
           "Got E_DROP_ROBOT [%d] drop robot packet for robot not in my simulation!!!", int(p.id));
      return;
    }
    if (!pod(report_line::kDrop, report_line::kDropObserver, int(p.id),
             "Got E_DROP_ROBOT [%d] drop robot packet for robot not in my simulation!!!",
             "Got dropin packet for observer!?"))
      return;
    game.HandleDropIn(int(p.id), int32_t(p.x), int32_t(p.y), int32_t(p.z));
  }
  void operator()(const ActionPacket& p) {
    int id = int(p.id), action = int(p.action), type = int(p.type);
    if (log()) DebugPrint("RECEIVED ACTION: %d %d %d\n", id, action, type);
    // For an unknown or out-of-range pod, action 5 only logs and clears ok, with no debug report;
    // any other action is reported through fail.
    if (!podRange(id) || game.KnownPlayer(id) == GameActions::Player::None) {
      if (action == 5) {
        DebugPrint("Got E_ACTION packet for robot %d *not* in my simulation!! Action: %d type %d but not aborting.\n",
                   id, action, type);
        ok = false;
      } else {
        fail(report_line::kAction,
             "Got E_ACTION packet for robot %d *not* in my simulation!! Action: %d type %d", id,
             action, type);
      }
      return;
    }
    game.SendActionEvent(id, action, type);
  }
  void operator()(const DestroyPacket& p) {
    int id = int(p.id);
    // An argument of -1 is forwarded as -2. For example, 0xFFFFFFFF becomes -2.
    int32_t argument = int32_t(p.argument) == -1 ? -2 : int32_t(p.argument);
    if (log()) DebugPrint("RECEIVED DESTROY: %d %d", id, argument);
    if (game.ObjectKnown(id)) {
      DebugPrint("Transmitting destroy message...\n");
      sendToId(report_line::kDestroy, id, 10, {argument, p.ackId});
    } else {
      fail(report_line::kDestroy, "Got destroy message for object %d that is not in my simulation!",
           id);
    }
    // The ack is sent even when the object was unknown, except for the own pod's id.
    if (id < int(kPlayerIdLimit)) {
      if (id == S().ownId) return;  // the own pod acknowledges on its own
      DebugPrint("Destroy Ack %d\n", id);
    } else {
      DebugPrint("Ack destruction of object %d , ackid is %d\n", id, p.ackId);
    }
    AckServer(p.ackId, 0);
  }
  // The creator must be a known object and must not be this client's own pod.
  bool creator(int line, int selfLine, int id, const char* missing, const char* self) {
    if (id < 0 || !game.ObjectKnown(id)) {
      fail(line, missing, id);
      return false;
    }
    if (id == S().ownId) {
      fail(selfLine, self, id);
      return false;
    }
    return true;
  }
  // The id a created object is to be registered under must be free. The
  // registry keeps the first entry under an id, so a second object under it
  // would be reached by nobody, and when it went it would take the first
  // one's entry with it. Ids below 33 are the players' (a pod that joins
  // later would find its id taken), ids below 1 would draw one from this
  // client's own counter, and the range the server assigned to this client
  // is the counter's to hand out.
  bool freshId(int line, int32_t id) {
    if (id < int32_t(kPlayerIdLimit)) {
      fail(line, "Got create packet for object %d, an id no object may take!", id);
      return false;
    }
    if (S().rangeAssigned && uint32_t(id) >= S().rangeFirst && uint32_t(id) <= S().rangeLast) {
      fail(line, "Got create packet for object %d in my own id range!", id);
      return false;
    }
    if (game.IdInUse(id)) {
      fail(line, "Got create packet for object %d that already exists in my simulation!", id);
      return false;
    }
    return true;
  }
  void operator()(const CreatePacket& p) {
    bool good = creator(report_line::kCreate, report_line::kCreateSelf, int(p.creator),
                        "Got create packet from something (%d) that no longer exists!",
                        "Got create object packet for *myself*!? [%d]") &&
                freshId(report_line::kCreate, int32_t(p.id));
    // Create details are logged whenever a check failed, even when packet logging is off.
    if ((log() || !good) && p.type == kBulletType)
      DebugPrint("RECEVIED CREATE(BULLET): %s SYSID:%d (%d,%d,%d,%d,%d,%d) OWN:%d,BT:%s,V:%s(%d)\n",
                 TypeDisplayName(p.type), int(p.id), int32_t(p.x), int32_t(p.y), int32_t(p.z),
                 p.speed, p.heading, p.pitch, int(p.creator), TypeDisplayName(p.secondType),
                 TypeDisplayName(int32_t(p.value)), int32_t(p.value));
    else if (log() || !good)
      DebugPrint(
          "RECEVIED CREATE(ENTITY): %s SYSID:%d (%d,%d,%d,%d,%d,%d) OWN:%d,BT:%s,VALUE1:%d\n",
          TypeDisplayName(p.type), int(p.id), int32_t(p.x), int32_t(p.y), int32_t(p.z), p.speed,
          p.heading, p.pitch, int(p.creator), TypeDisplayName(p.secondType), int32_t(p.value));
    if (!good) return;
    // The type range is checked only after the identity checks pass.
    if (p.type >= kTypeTableSize) {
      fail(report_line::kCreate, "object type %d out of range", p.type);
      return;
    }
    if (p.type == kBulletType) {
      if (!game.ShotTypeKnown(p.secondType)) {
        fail(report_line::kCreate, "shot type %d unknown", p.secondType);
        return;
      }
      game.FireProjectile(int(p.id), int32_t(p.x), int32_t(p.y), int32_t(p.z), p.heading, p.pitch,
                          p.speed, int(p.creator), p.secondType, int(p.value));
    } else {
      game.CreateEntity(p.type, p.secondType, int(p.id), int32_t(p.x), int32_t(p.y), int32_t(p.z),
                        p.heading, p.pitch, p.speed, int(p.creator), int(p.value));
    }
  }
  // The compact bullet form carries no speed. Speed is the shot type's speed plus a status byte of
  // the owner's pod.
  void operator()(const CreateBulletPacket& p) {
    if (!creator(report_line::kBullet, report_line::kBulletSelf, p.owner,
                 "Got create packet from something (%d) that no longer exists!",
                 "Got create object packet for *myself*!? [%d]") ||
        !freshId(report_line::kBullet, int32_t(p.id)))
      return;
    if (!game.ShotTypeKnown(p.projectileType)) {
      fail(report_line::kBullet, "shot type %d unknown", p.projectileType);
      return;
    }
    // Heading and pitch travel packed into one field.
    int heading = UnpackHeading(p.headingPitch), pitch = UnpackPitch(p.headingPitch);
    if (log())
      DebugPrint("RECEVIED CREATE(BULLET): SYSID:%d (%d,%d,%d,%d,%d) OWN:%d,BT:%s,V:%s(%d)\n",
                 int(p.id), p.x, p.y, p.z, heading, pitch, p.owner,
                 TypeDisplayName(p.projectileType), TypeDisplayName(int32_t(p.value)),
                 int32_t(p.value));
    int speed = game.ShotSpeed(p.projectileType, int(p.value)) + game.PodStatusByte3(p.owner);
    game.FireProjectile(int(p.id), FromShortPosition(p.x), FromShortPosition(p.y),
                        FromShortPosition(p.z), heading, pitch, speed, p.owner, p.projectileType,
                        int(p.value));
  }
  void operator()(const UpdatePacket& p) {
    if (log())
      DebugPrint("RECEIVED UPDATE: %u (%d,%d,%d,%d,%d,%d) v: %u\n", p.id, int32_t(p.x), int32_t(p.y),
                 int32_t(p.z), p.speed, p.heading, p.pitch, p.value);
    if (!game.ObjectKnown(int(p.id))) {
      fail(report_line::kUpdate, "Got update packet for object %d that is not in my simulation.",
           int(p.id));
      return;
    }
    // Updates are forwarded as kind 12 with seven words: position, speed, heading, pitch and
    // value.
    sendToId(
        report_line::kUpdate, int(p.id), 12,
        {int32_t(p.x), int32_t(p.y), int32_t(p.z), p.speed, p.heading, p.pitch, int32_t(p.value)});
  }
  // The id and the range order are checked before any state changes, so a bad packet keeps the
  // previous id and range. The stored range is what freshId guards.
  void operator()(const AssignPacket& p) {
    if (!playerId(report_line::kOwnCheck, p.ownId)) return;
    if (p.first > p.last) {
      fail(report_line::kOwnCheck, "id range %u..%u out of order", p.first, p.last);
      return;
    }
    S().ownId = int(p.ownId);
    S().rangeAssigned = true;
    S().rangeFirst = p.first;
    S().rangeLast = p.last;
    game.SetIdRange(int(p.first), int(p.last));
    if (log()) DebugPrint("RECEIVED ASSIGN: %u (%u,%u)\n", p.ownId, p.first, p.last);
  }
  // Reorders the nine status bytes. For example, bytes {10, 20, 30, 40, ...} give s starting 40,
  // 20, 10, 30.
  static void podState(const PodStatusBytes& b, int s[9]) {
    // s4, s2, s1, s3, s8, s6, s5, s7, s9
    static constexpr int order[9] = {3, 1, 0, 2, 7, 5, 4, 6, 8};
    for (int i = 0; i < 9; ++i) s[i] = b[size_t(order[i])];
  }
  void operator()(const OwnStatusPacket& p) {
    int s[9];
    podState(p.s, s);
    // Applies to the own pod and passes p.last; PodStatus packets pass 0 in that place.
    game.OnRemotePodState(game.OwnPodId(), s, p.last);
  }
  void operator()(const SetBayPacket& p) {
    if (log()) DebugPrint("RECEIVED SETBAY: %d %u %u\n", p.bay, p.first, p.second);
    game.OnRemoteModuleUse(game.OwnPodId(), p.bay, int(p.first), int(p.second));
  }
  void operator()(const GuppyDestPacket& p) {
    if (!game.ObjectKnown(int(p.carrier))) {
      fail(report_line::kGuppy, "Got guppy dest packet for guppy %d I am not aware of.\n",
           int(p.carrier));
      return;
    }
    // Guppy destinations are forwarded as kind 16 with position and value.
    sendToId(report_line::kGuppy, int(p.carrier), 16,
             {int32_t(p.x), int32_t(p.y), int32_t(p.z), p.value});
  }
  // Whether or not the robot was known, the ack is sent and ok is forced back to true.
  void operator()(const LogoutPacket& p) {
    if (p.id < kPlayerIdLimit && game.KnownPlayer(p.id) != GameActions::Player::None)
      game.HandleLogout(p.id);
    else
      fail(report_line::kLogout, "Got E_LOGOUT for robot %d that is not in my simulation!\n", p.id);
    DebugPrint("Logout ackid is %d\n", p.ackId);
    ok = true;
    AckServer(p.ackId, 0);
  }
  void operator()(const ChatPacket& p) {
    int sender = int(p.sender);
    if (log()) DebugPrint("RECEIVED CHAT: %d %d %s\n", sender, p.chatType, p.text.c_str());
    // Chat type 4 is shown as a popup whatever the sender. A sender of -1 passes straight through
    // as -1.
    if (p.chatType == 4) {
      game.ShowPopup(p.text);
    } else if (sender == -1) {
      game.ReceiveChatText(-1, p.text);
    } else if (podRange(sender) && game.KnownPlayer(sender) != GameActions::Player::None) {
      game.ReceiveChatText(sender, p.text);
    } else {
      fail(report_line::kChat, "Got E_CHAT message from robot %d I am not aware of!", sender);
    }
  }
  // The received value is multiplied by 60 before it is applied.
  void operator()(const WeatherPacket& p) { game.ApplyWeather(p.value * 60); }
  void operator()(const TurretHintPacket& p) {
    if (log()) DebugPrint("Got turret hint for %d (%d:%d)\n", int(p.turret), p.first, p.second);
    if (!game.ObjectKnown(int(p.turret))) {
      fail(report_line::kTurret, "Got turret hint for turret %d I don't know about.",
           int(p.turret));
      return;
    }
    sendToId(report_line::kTurret, int(p.turret), 2, {p.first, p.second});
  }
  void operator()(const ConfigValuePacket& p) {
    DebugPrint("Parsing config value %s\n", p.name.c_str());
    game.ConsoleCommand(p.name + " " + p.value);
  }
  void operator()(const AllowedModulesPacket& p) {
    // A leading 255 means the remaining bytes form a string. Otherwise each code is offset by 36,
    // so code 10 enables type 46, and codes from 197 up are skipped.
    if (!p.codes.empty() && p.codes[0] == 255) {
      game.SetAllowedModules(std::string(p.codes.begin() + 1, p.codes.end()));
      return;
    }
    for (uint8_t c : p.codes)
      if (c + 36 < kTypeTableSize) game.SetTypeEnabled(c + 36);
  }
  void operator()(const TerritoryPacket& p) {
    // An empty cell list does nothing.
    if (p.cells.empty()) return;  // first byte 0
    if (p.cells[0] == 255) {
      // The whole grid row by row, as many of its 81 cells as came.
      size_t n = std::min<size_t>(kGridSide * kGridSide, p.cells.size() - 1);
      for (size_t i = 0; i < n; ++i)
        game.SetPowerGridCellB(int(i % kGridSide), int(i / kGridSide), p.cells[i + 1] - 1);
      return;
    }
    // Entries come as (cell + 1, value + 1) pairs, and a trailing odd byte is ignored.
    for (size_t i = 0; i + 1 < p.cells.size(); i += 2) {
      int cell = p.cells[i] - 1;
      if (cell >= kGridSide * kGridSide) continue;
      game.SetPowerGridCellA(cell % kGridSide, cell / kGridSide, p.cells[i + 1] - 1);
    }
  }
  void operator()(const PodCountersPacket& p) {
    size_t n = std::min(p.ids.size(), p.values.size());
    for (size_t i = 0; i < n; ++i) {
      // A zero value ends the list, and later entries are ignored. For example, a value of 1 sets
      // 0.
      if (p.values[i] == 0) break;
      // Values travel plus one; the subtraction wraps as the sender's addition did.
      game.SetPodCounter(p.ids[i] - 1, int32_t(p.values[i] - 1u));
    }
  }
  void operator()(const ScorePacket& p) {
    game.SetPlayerCounters(p.first, p.second, p.third, p.fourth);
    DebugPrint("Score: %d %d %d %d\n", p.first, p.second, p.third, p.fourth);
  }
  void operator()(const ScoreReceivedPacket& p) {
    // Computed in 64 bits, so 150 points at multiplier 12 gives 150 * 12 / 10 = 180 without
    // overflow.
    int64_t total = int64_t(p.points) * p.multiplier / 10;
    game.ScoreReceived(p.points, p.multiplier, total, p.text);
  }
  void operator()(const Unused29Packet&) {}
  void operator()(const Unused31Packet&) {}
  void operator()(const TimeLeftPacket& p) { game.SetTimeLeft(int(p.seconds)); }
  void operator()(const JumpPacket& p) {
    if (!playerId(report_line::kJump, p.id)) return;
    if (!pod(report_line::kJump, report_line::kJumpObserver, p.id,
             "Got E_JUMP packet for robot %d not in my simulation!", "Got jump for observer?"))
      return;
    game.OnRemotePodMove(p.id, int(p.age), int32_t(p.x), int32_t(p.y), int32_t(p.z), int(p.heading));
  }
  void operator()(const PodStatusPacket& p) {
    if (!podRange(int32_t(p.pod))) {
      fail(report_line::kOwnCheck, "Got pod status for robot %d not in my simulation!", int(p.pod));
      return;
    }
    // Only a status for the watched pod clears the pending flag set by SendStatusValue.
    if (int(p.pod) == game.WatchedPodId()) S().statusPending = false;
    int s[9];
    podState(p.s, s);
    game.OnRemotePodState(int(p.pod), s, 0);
  }
  void operator()(const PlayerEntryPacket& p) {
    S().playerDataReceived = true;
    game.UpdatePlayers(p.b1, p.name, p.b4, p.b5, p.b3, p.b2);
  }
  void operator()(const CounterPairsPacket& p) {
    // The state is set even when the packet carries no entries. Pairs stop at the shortest of the
    // three lists, and every value is sent plus one.
    S().serverState = kServerStatePairs;
    size_t n = std::min({p.ids.size(), p.first.size(), p.second.size()});
    for (size_t i = 0; i < n; ++i) game.SetPodCounterPair(p.ids[i] - 1, p.first[i] - 1, p.second[i] - 1);
  }
  void operator()(const ClassChangePacket& p) {
    if (!podRange(int32_t(p.pod))) {
      fail(report_line::kOwnCheck, "Got class change for robot %d not in my simulation!",
           int(p.pod));
      return;
    }
    // An unknown class is ignored without any report.
    int type = podTypeForClass(p.podClass);
    if (type) game.SetPodClass(int(p.pod), type);
  }
};

// ok is cleared even when debug is off. Text past 511 characters is cut off by vsnprintf.
void Dispatch::fail(int line, const char* format, ...) {
  ok = false;
  if (!debugOn()) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  game.Report(text);
  DebugPrint("CEVENT: Unexpected packet: %s : %s %d\n", text, kSourceName, line);
}

}  // namespace

// Recording and counters come before parsing, so malformed packets are still counted and recorded.
bool DispatchPacket(GameActions& game, const uint8_t* bytes, size_t length) {
  if (game.RecordSession()) writeSessionRecord(game, bytes, length);
  S().receivedBytes += length;
  S().received = true;
  S().lastReceiveTick = game.GameTick();
  PacketBuffer& b = Packet();
  // A failed StartReading returns false with no report.
  if (!b.StartReading(bytes, length)) return false;
  Dispatch d{game};
  uint8_t type = b.Type();
  // When the visit fails, a report is made only if the buffer went Bad. Otherwise the result is
  // the handler's ok.
  if (!VisitServerPacket(b, d)) {
    // Types the client ignores read nothing; a short packet is dropped whole.
    if (b.Bad())
      d.fail(report_line::kOwnCheck, "packet of type %d too short (%zu bytes)", type, length);
    return false;
  }
  return d.ok;
}

// The unsigned subtraction still works when the tick wraps. Resetting lastReceiveTick makes it
// fire at most once per 600 ticks: with the last receive at 1000, it fires at 1600, then again at
// 2200.
bool NetReceiveStalled(uint32_t tick) {
  State& s = S();
  if (!s.received || tick - s.lastReceiveTick < kStallTicks) return false;
  s.lastReceiveTick = tick;
  return true;
}

// Null pointers are skipped, so a caller can ask for just one total.
void NetByteTotals(uint64_t* received, uint64_t* sent) {
  if (received) *received = S().receivedBytes;
  if (sent) *sent = S().sentBytes;
}

bool NetPlayerDataReceived() {
  return S().playerDataReceived;
}

int32_t NetServerState() {
  return S().serverState;
}

// The next session record reopens the file with "wb", which truncates it.
void CloseSessionLog() {
  if (S().sessionLog) std::fclose(S().sessionLog);
  S().sessionLog = nullptr;
}

}  // namespace net
