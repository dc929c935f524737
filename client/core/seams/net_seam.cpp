/*
 * Holds the network's library and session tables; InstallNet records both, then lets the network
 * connect the simulation's senders. Unlike the AI and HUD seams, NetLink never calls the probe:
 * without a session each call does nothing or returns a fixed failure value, such as 0 from
 * connect, -1 for the player id and false from the polls.
 */
#include "client/core/seams/net_seam.h"

#include "client/core/game.h"
#include "client/core/seams/seam_check.h"

namespace {
const NetSessionExports* gNet = nullptr;
const NetExports* gNetLibrary = nullptr;
}  // namespace

void InstallNetSession(const NetSessionExports* session) {
  gNet = session;
}

void InstallNet(const NetExports& net) {
  gNetLibrary = &net;
  InstallNetSession(net.session);
  if (net.connectSimulation) net.connectSimulation();
}

const char* MissingNetSeam() {
  SeamCheck check;
  check.Present("network", gNetLibrary != nullptr)
      .Table("network session", gNet)
      .Table("network", gNetLibrary);
  return check.missing();
}

namespace NetLink {
int32_t NetConnect(const char* host, int32_t port, const char* key) {
  return gNet ? gNet->connect(host, port, key) : 0;
}
void SendLogon(const char* key) {
  if (gNet) gNet->sendLogon(key);
}
bool NetPollWithQuality() {
  return gNet && gNet->pollWithQuality();
}
int32_t NetGetPlayerId() {
  return gNet ? gNet->playerId() : -1;
}
void CommShutdown() {
  if (gNet) gNet->shutdown();
}
void CloseSessionLog() {
  if (gNet) gNet->closeSessionLog();
}
bool NetReceiveStalled() {
  // The session is handed the current game tick from GetGameTicks to measure the silence against.
  return gNet && gNet->receiveStalled(GetGameTicks(nullptr));
}
void NetStatsSecond() {
  if (gNet) gNet->statsSecond();
}

void CommGetStats(int32_t* srtt, uint32_t* sinceDelivery, int32_t* incomingLoss, int32_t* peerLoss,
                  uint32_t* bytesIn, uint32_t* bytesOut) {
  // Locals start at 0, so every requested output reads 0 when the session or its stats entry is
  // absent; null output pointers are skipped.
  int32_t a = 0, c = 0, d = 0;
  uint32_t b = 0, in = 0, out = 0;
  if (gNet && gNet->stats) gNet->stats(&a, &b, &c, &d, &in, &out);
  if (srtt) *srtt = a;
  if (sinceDelivery) *sinceDelivery = b;
  if (incomingLoss) *incomingLoss = c;
  if (peerLoss) *peerLoss = d;
  if (bytesIn) *bytesIn = in;
  if (bytesOut) *bytesOut = out;
}
}  // namespace NetLink

namespace NetLink {
void SendChat(int32_t recipient, int32_t type, const char* text) {
  // A null text is sent as an empty string.
  if (gNet) gNet->sendChat(recipient, type, text ? text : "");
}
void SendDamage(int32_t targetId, int32_t value, int32_t kind) {
  if (gNet) gNet->sendDamage(targetId, value, kind);
}
}  // namespace NetLink
