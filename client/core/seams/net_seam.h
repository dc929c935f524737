// What the client core calls of the network, by the names it gives them.
// The network sits above the core and the simulation; `direct` installs
// its table at start-up (InstallNet). Without it nothing is sent or
// received, a connect fails and no player id comes.
#pragma once

#include <cstdint>

// The session: connection, logon, polling, chat and the link figures.
struct NetSessionExports {
  int32_t (*connect)(const char* host, int32_t port, const char* key);  // 1 or 0
  void (*sendLogon)(const char* key);
  bool (*pollWithQuality)();
  int32_t (*playerId)();
  void (*sendChat)(int32_t recipient, int32_t type, const char* text);
  void (*sendDamage)(int32_t targetId, int32_t value, int32_t kind);
  void (*shutdown)();
  void (*closeSessionLog)();
  bool (*receiveStalled)(uint32_t tick);
  void (*statsSecond)();
  // The transport's four connection counters and the bytes received and
  // sent in the last period.
  void (*stats)(int32_t* srtt, uint32_t* sinceDelivery, int32_t* incomingLoss, int32_t* peerLoss,
                uint32_t* bytesIn, uint32_t* bytesOut);
};
// Null puts the do-nothing network back.
void InstallNetSession(const NetSessionExports* session);

// Everything the network exports, in one table.
struct NetExports {
  const NetSessionExports* session;
  // Fills in the simulation's seams the network serves: the pods' and the
  // world's senders.
  void (*connectSimulation)();
};
void InstallNet(const NetExports& net);
// The first seam of the network still empty (its name), or null.
const char* MissingNetSeam();

namespace NetLink {
// 1 on success, 0 on failure.
int32_t NetConnect(const char* host, int32_t port, const char* key);
void SendLogon(const char* key);
// True when a packet was handled.
bool NetPollWithQuality();
// -1 until the server has assigned one.
int32_t NetGetPlayerId();
void CommShutdown();
void CloseSessionLog();
// True when no packet came for 600 ticks (and re-arms).
bool NetReceiveStalled();
// Moves the per-second counters into their shown copies and clears them.
void NetStatsSecond();
// The connection counters and the shown byte counts; all 0 without a
// network.
void CommGetStats(int32_t* srtt, uint32_t* sinceDelivery, int32_t* incomingLoss, int32_t* peerLoss,
                  uint32_t* bytesIn, uint32_t* bytesOut);
}  // namespace NetLink

namespace NetLink {
void SendChat(int32_t recipient, int32_t type, const char* text);
void SendDamage(int32_t targetId, int32_t value, int32_t kind);
}  // namespace NetLink
