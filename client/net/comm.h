// The game client's one link to the game server: connect, send the packet
// buffer reliably or not, hand received packets to the dispatcher one at a
// time, watch for silence and gauge the link. Every failure ends the game
// through the shutdown hook.
#pragma once

#include <cstdint>
#include <functional>

class CONN;

namespace net {

class GameActions;

struct CommHooks {
  // Ends the game (reason, detail, the wrapper's source line); the wrapper
  // makes no further calls on the connection afterwards.
  std::function<void(const char* reason, const char* detail, int line)> shutdown;
  std::function<void(int percent)> setLinkQuality;
  GameActions* game = nullptr;
  int loginTimeout = 20;  // seconds
  int playTimeout = 15;
  // When set, the play time-out is read from here at every receive, so a
  // server's config line changes it for the rest of the game.
  const int32_t* playTimeoutValue = nullptr;
};
void CommSetHooks(CommHooks hooks);

// 1 on success, 0 on failure.
int NetConnect(const char* host, int port, const char* key);
int CommConnect(const char* host, int port, const char* key);
// Takes over a connection made elsewhere (the library already started).
void CommAttach(CONN* conn);
// unreliable non-zero: sent once; else reliably. False when the game ended.
bool CommSend(int unreliable);
bool CommReceive();
int CommPoll();
void CommFlush();
void CommGetStats(int32_t* srtt, uint32_t* sinceDelivery, int32_t* incomingLoss, int32_t* peerLoss);
int LinkQualityGauge(int32_t srtt, uint32_t sinceDelivery, int32_t incomingLoss, int32_t peerLoss);
bool NetPollWithQuality();
int CommShutdown();

}  // namespace net
