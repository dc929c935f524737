#include "client/net/comm.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "client/net/conn.h"
#include "client/net/game_events.h"
#include "client/net/game_packets.h"
#include "client/net/net_library.h"
#include "client/util/debug_log.h"

namespace net {
namespace {

struct Comm {
  CommHooks hooks;
  CONN* conn = nullptr;
  // A connection the game ended on: no longer used, but still the
  // shutdown's to destroy, so its transport logs its figures.
  CONN* ended = nullptr;
  bool ownsLibrary = false;
  int timeout = 20;
  bool stamped = false;
  bool playing = false;  // a packet came: the play time-out holds
  uint32_t lastReceive = 0;
  uint8_t received[kPacketBufferSize];
};

Comm& C() {
  static Comm c;
  return c;
}

// The results file names where the session ended by these fixed places,
// which the front end's reports know.
constexpr int kFailedSendLine = 111;
constexpr int kTimeoutLine = 39;
constexpr int kFailedReceiveLine = 48;

// Time-outs in seconds come from game values a server can set at will. A
// value of 0 or below would wrap round in milliseconds into weeks and the
// silence would never be noticed: the shortest is a second. The longest is
// the most a millisecond clock can count.
constexpr int64_t kShortestTimeout = 1;
constexpr int64_t kLongestTimeout = int64_t{UINT32_MAX} / 1000;

uint32_t timeoutMs(int seconds) {
  return uint32_t(std::clamp<int64_t>(seconds, kShortestTimeout, kLongestTimeout) * 1000);
}

void endGame(const char* reason, const char* detail, int line) {
  // Nothing runs on the connection after the game ended.
  if (C().conn) C().ended = C().conn;
  C().conn = nullptr;
  if (C().hooks.shutdown) C().hooks.shutdown(reason, detail, line);
}

void installSenders() {
  SetPacketSendHook([](const uint8_t*, size_t, bool reliable) { return CommSend(reliable ? 0 : 1); });
  SetPacketFlushHook([] { CommFlush(); });
}

}  // namespace

void CommSetHooks(CommHooks hooks) {
  C().hooks = std::move(hooks);
}

void CommAttach(CONN* conn) {
  C().conn = conn;
  C().timeout = C().hooks.loginTimeout;
  C().stamped = false;
  C().playing = false;
  installSenders();
}

int CommConnect(const char* host, int port, const char* key) {
  if (C().conn) return 0;
  if (!NetLibraryStart()) {
    DebugPrint("CommConnect: the transport library is already started.\n");
    return 0;
  }
  C().ownsLibrary = true;
  char address[300];
  std::snprintf(address, sizeof address, "udp://%s:%d", host, port);
  CONN* conn = CONN::Create(address, key);
  if (!conn) {
    DebugPrint("CommConnect: %s: %s\n", address, CONN::ErrorText());
    return 0;
  }
  CommAttach(conn);
  return 1;
}

int NetConnect(const char* host, int port, const char* key) {
  return CommConnect(host, port, key);
}

bool CommSend(int unreliable) {
  CONN* conn = C().conn;
  if (!conn) return false;
  PacketBuffer& b = Packet();
  int32_t r = unreliable ? conn->Send(0, b.Data(), b.Length())
                         : conn->SendReliable(0, b.Data(), b.Length());
  if (r >= 0) return true;
  // A once-only packet whose slot an unacknowledged reliable message still
  // holds fails like any other send: the link has stalled.
  endGame("Lost Connection To Client Server", "Failed send", kFailedSendLine);
  return false;
}

bool CommReceive() {
  Comm& c = C();
  if (!c.conn) return false;
  const uint32_t now = NetNow();
  if (!c.stamped) {
    c.stamped = true;
    c.lastReceive = now;
  }
  NetRunTimers();
  if (!c.conn) return false;
  if (c.playing && c.hooks.playTimeoutValue) c.timeout = *c.hooks.playTimeoutValue;
  if (uint32_t(NetNow() - c.lastReceive) > timeoutMs(c.timeout)) {
    c.conn->SendDebugDump();
    c.conn->Flush();  // the dump leaves before the game ends
    endGame("Lost Connection to Client Server", "Network timeout", kTimeoutLine);
    return false;
  }
  CONN* list[2] = {c.conn, nullptr};
  if (CONN::PollAll(0, list) < 1) return false;
  int32_t channel = 0;
  int32_t n = c.conn->RecieveNext(&channel, c.received, int32_t(sizeof c.received));
  if (n < 0) {
    endGame("Lost Connection to Client Server", "Failed receive", kFailedReceiveLine);
    return false;
  }
  c.playing = true;
  c.timeout = c.hooks.playTimeout;
  c.lastReceive = NetNow();
  if (c.hooks.game) DispatchPacket(*c.hooks.game, c.received, size_t(n));
  return true;
}

int CommPoll() {
  if (!C().conn) return 0;
  CONN* list[2] = {C().conn, nullptr};
  return std::max(0, CONN::PollAll(0, list));
}

void CommFlush() {
  if (C().conn) C().conn->Flush();
}

void CommGetStats(int32_t* srtt, uint32_t* sinceDelivery, int32_t* incomingLoss, int32_t* peerLoss) {
  int32_t s = 0, in = 0, peer = 0;
  uint32_t since = 0;
  if (C().conn) {
    // The connection keeps the time of its last delivery; the gauge and the
    // statistics line want how long ago that was.
    uint32_t lastDelivery = 0;
    C().conn->GetStats(&s, &lastDelivery, &in, &peer);
    since = NetNow() - lastDelivery;
  }
  if (srtt) *srtt = s;
  if (sinceDelivery) *sinceDelivery = since;
  if (incomingLoss) *incomingLoss = in;
  if (peerLoss) *peerLoss = peer;
}

int LinkQualityGauge(int32_t srtt, uint32_t sinceDelivery, int32_t incomingLoss, int32_t peerLoss) {
  int64_t g = 3 * (int64_t(incomingLoss) + peerLoss) + std::max<int64_t>(0, srtt - 200) / 10 +
              std::max<int64_t>(0, int64_t(sinceDelivery) - 500) / 5;
  return int(std::clamp<int64_t>(g, 0, 100));
}

bool NetPollWithQuality() {
  int32_t srtt, in, peer;
  uint32_t since;
  CommGetStats(&srtt, &since, &in, &peer);
  if (C().hooks.setLinkQuality) C().hooks.setLinkQuality(LinkQualityGauge(srtt, since, in, peer));
  return CommReceive();
}

int CommShutdown() {
  Comm& c = C();
  if (c.conn) CONN::Destroy(c.conn);
  if (c.ended && c.ended != c.conn) CONN::Destroy(c.ended);
  c.conn = nullptr;
  c.ended = nullptr;
  if (c.ownsLibrary) NetLibraryShutdown();
  c.ownsLibrary = false;
  SetPacketSendHook(nullptr);
  SetPacketFlushHook(nullptr);
  return 0;
}


}  // namespace net
