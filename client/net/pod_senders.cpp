/*
 * Adapts the simulation's pod and delivery service tables, and the world's announcement table, to
 * the net packet senders. On the way it converts values to their wire form: angles are masked to
 * twelve bits and rates are clamped. InstallPodSenders puts function-local static instances in
 * place, so installing again reuses the same objects.
 */
#include "client/net/pod_senders.h"

#include <algorithm>

#include "client/core/game.h"
#include "client/net/game_events.h"
#include "client/sim/ground/drive.h"
#include "client/sim/net_announce.h"
#include "client/sim/pods/robot.h"

namespace net {
namespace {

// The pod's action for a delivery request; the type names the item.
constexpr int kDeliveryAction = 9;

// Angles travel as twelve-bit values.
int32_t angle(int32_t a) {
  // Keeps only the low twelve bits, so -1 becomes 4095 and 4096 becomes 0.
  return a & 4095;
}
// Rates travel halved in a signed byte.
int32_t rate(int32_t v) {
  // Limits the rate to -256..254, so 300 is sent as 254 and -300 as -256.
  return std::clamp(v, -256, 254);
}

}  // namespace

void PodSenders::TellPlayerId(int32_t id) {
  NetSetPlayerId(id);
}

void PodSenders::SendAction(Robot&, int32_t event, int32_t type) {
  net::SendAction(event, type);
}

void PodSenders::SendJump(Robot& pod) {
  net::SendJump(pod.age, pod.position.x, pod.position.y, pod.position.z, angle(pod.heading));
}

void PodSenders::SendDestroyAck(int32_t ackId) {
  AckServer(ackId, 0);
}

void PodSenders::SendPlayerState(Robot& pod) {
  // A pod without a drive reports turn 0.
  const int32_t turn = pod.drive ? pod.drive->wantedTurn : 0;
  // The climb sent is the negated second velocity component.
  const int32_t climb = -pod.velocity[1];
  SendRobotState(pod.position.x, pod.position.y, pod.position.z, angle(pod.heading),
                 angle(pod.pitch), angle(pod.turretHeading), angle(pod.turretPitch),
                 angle(pod.AimHeading()), rate(pod.speed), rate(climb), angle(turn),
                 GetGameTicks(nullptr), pod.status);
}

void PodSenders::SendWatchedSetting(int32_t value) {
  SendStatusValue(value);
}

// Bays travel as one byte; the pods only ever name 0..9.
void PodSenders::SendEject(Robot&, int32_t bay) {
  // A bay outside 0..kBayCount-1 is dropped without sending anything.
  if (bay >= 0 && bay < kBayCount) net::SendEject(bay);
}

void PodSenders::SendUseModBay(Robot&, int32_t bay) {
  if (bay >= 0 && bay < kBayCount) net::SendUseModBay(bay);
}

void PodSenders::SendExplosion(Robot&, int32_t value, const WorldPoint& at) {
  net::SendExplosion(value, at.x, at.y, at.z);
}

void DeliverySenders::SendRequestToServer(int32_t type, const WorldPoint&) {
  // A delivery request travels as the kDeliveryAction action with the item type. The point is not
  // sent.
  net::SendAction(kDeliveryAction, type);
}

void InstallPodSenders() {
  static PodSenders pods;
  static DeliverySenders deliveries;
  setPodServices(&pods);
  setDeliveryServices(&deliveries);
  // Static, so the address handed over stays valid after this function returns. Status values are
  // sent as int.
  static const NetAnnounceExports world{
      [](int32_t id, int32_t type, int32_t x, int32_t y, int32_t z, int32_t speed, int32_t heading,
         int32_t pitch, int32_t subtype, uint32_t status) {
        SendObjectCreate(id, type, x, y, z, speed, heading, pitch, subtype,
                         static_cast<int>(status));
      },
      [](int32_t id, int32_t x, int32_t y, int32_t z, int32_t speed, int32_t heading, int32_t pitch,
         uint32_t status) {
        SendUpdate(id, x, y, z, speed, heading, pitch, static_cast<int>(status));
      },
      [](int32_t ackId, int32_t value) { AckServer(ackId, value); }};
  InstallNetAnnounce(&world);
}

}  // namespace net
