// Stand-in for the networking subsystem until it is built.
#include "client/core/net_least.h"

#include "client/core/least_layer.h"

void CommShutdown() {
  leastLayerCall("CommShutdown");
}
void CloseSessionLog() {
  leastLayerCall("CloseSessionLog");
}
bool NetReceiveStalled() {
  return leastLayerCall("NetReceiveStalled", 0) != 0;
}
void NetStatsSecond() {
  leastLayerCall("NetStatsSecond");
}
