// The client's pod and delivery requests as packets to the server: the
// player's state and watched setting, pod actions, jumps, destroy
// acknowledgements and drop requests. The pods and the delivery request
// call these through their service tables; every sender keeps its own
// multi-player guard, so single-player games send nothing.
#pragma once

#include "client/sim/ground/delivery_request.h"
#include "client/sim/pods/pod_services.h"

namespace net {

class PodSenders : public PodServices {
 public:
  void TellPlayerId(int32_t id) override;
  void SendAction(Robot& pod, int32_t event, int32_t type) override;
  void SendJump(Robot& pod) override;
  void SendDestroyAck(int32_t ackId) override;
  void SendPlayerState(Robot& pod) override;
  void SendWatchedSetting(int32_t value) override;
  void SendEject(Robot& pod, int32_t bay) override;
  void SendUseModBay(Robot& pod, int32_t bay) override;
  void SendExplosion(Robot& pod, int32_t value, const WorldPoint& at) override;
};

class DeliverySenders : public DeliveryServices {
 public:
  void SendRequestToServer(int32_t type, const WorldPoint& point) override;
};

// Puts the client's senders in place of the do-nothing pod and delivery services
// and of the world's announcements.
void InstallPodSenders();

}  // namespace net
