/*
 * Forwards the client's network calls to the entry points installed with InstallNet. With none
 * installed, sends do nothing and queries answer "no connection".
 */
#include "client/core/net_link.h"

#include "client/core/game.h"

namespace {
const NetEntryPoints* gNet = nullptr;
}  // namespace

void InstallNet(const NetEntryPoints* net) {
  gNet = net;
}

int32_t NetConnect(const char* host, int32_t port, const char* key) {
  // Without a network, connect answers 0 and NetGetPlayerId answers -1.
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
  // The current game tick is passed in for the stall test.
  return gNet && gNet->receiveStalled(GetGameTicks(nullptr));
}
void NetStatsSecond() {
  if (gNet) gNet->statsSecond();
}

namespace NetLink {
void SendChat(int32_t recipient, int32_t type, const char* text) {
  // A null text is sent as an empty string.
  if (gNet) gNet->sendChat(recipient, type, text ? text : "");
}
void SendDamage(int32_t targetId, int32_t value, int32_t kind) {
  if (gNet) gNet->sendDamage(targetId, value, kind);
}
}  // namespace NetLink
