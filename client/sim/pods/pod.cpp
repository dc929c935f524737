/*
 * Gives a pod its movement step on top of the physical object. The constructor creates the pod's
 * drive and starts the looping motion sound. Each call to SteerInBounds does several things in
 * order. It applies the turret control bits and then clears them. It either rides its carrier or
 * moves under physics. It advances age and the jump timer. It ends a finished jet jump and reports
 * ground contact. Then it updates the motion sound and clamps the pod to the world border, with a
 * rate-limited border message.
 */
#include "client/sim/pods/pod.h"

#include <algorithm>
#include <new>

#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/sim/ground/drive.h"
#include "client/sim/pods/pod_status.h"

namespace {
constexpr int32_t kBorderMessageTicks = 120;
constexpr int32_t kMotionSoundInterval = 30;
}  // namespace

Pod::Pod() {
  // With nothrow, drive is null if the allocation fails.
  drive = new (std::nothrow) Drive(this, false);
  motionSound.Start(kMotionSound, kMotionSoundInterval, &position);
}

Pod::~Pod() {
  motionSound.Stop();
}

void Pod::SteerInBounds() {
  if (controls & kControlTurretUp) wantedTurretPitch = -kTurretControlAngle;
  if (controls & kControlTurretDown) wantedTurretPitch = kTurretControlAngle;
  if (controls & kControlTurretLeft) wantedTurretHeading = -kTurretControlAngle;
  if (controls & kControlTurretRight) wantedTurretHeading = kTurretControlAngle;
  // The centre bit is tested after the direction bits, so in the same step it cancels any target
  // they just set.
  if ((controls & kControlCentreTurret) && (wantedTurretHeading != 0 || wantedTurretPitch != 0)) {
    wantedTurretHeading = 0;
    wantedTurretPitch = 0;
  }
  if (controls & (kControlCentreTurret | kControlTurretLeft | kControlTurretRight |
                  kControlTurretUp | kControlTurretDown)) {
    AimTurret(wantedTurretHeading);
    AimPitch(wantedTurretPitch);
  }
  // Control bits are used up by each step and must be set again before the next one.
  controls = 0;

  const PhysicalObject* carrier =
      carrierId >= 0
          ? reinterpret_cast<const PhysicalObject*>(IdRegistry::SendToId(carrierId, MSG_RPHYSICS))
          : nullptr;
  if (carrier) {
    // While carried, the pod keeps its last position in saved and copies the carrier's position
    // instead of moving by itself.
    saved = position;
    position = carrier->position;
  } else {
    // The hover jet holds the pod's climb against gravity while it burns.
    if (status & S_HOVERJET) velocity[1] = static_cast<int32_t>(int64_t{moveClimb} - gravity);
    Move(-1);
  }
  ++age;
  // While jumpTimer is above zero, standing on the ground cannot end a jet jump.
  if (jumpTimer > 0) {
    --jumpTimer;
  } else if ((status & S_JUMPJET) && groundState == 1) {
    // The jet jump is over once the pod stands again: the drive and the
    // collisions take it back.
    status &= ~S_JUMPJET;
    jump = 0;
  }
  if (groundState == 1) OnGroundContact();

  motionSound.Update(heading != lastStepHeading || speed != lastStepSpeed);
  lastStepHeading = heading;
  lastStepSpeed = speed;

  const WorldPoint before = position;
  position.x = std::clamp(position.x, -kWorldBorder, kWorldBorder);
  position.z = std::clamp(position.z, -kWorldBorder, kWorldBorder);
  const bool clamped = before.x != position.x || before.z != position.z;
  // The message shows at most once per 120 ticks. Because borderMessageAge starts at -1000000, the
  // first clamp always qualifies. The 64-bit difference cannot overflow.
  if (clamped && ShowsBorderMessage() && int64_t{age} - borderMessageAge >= kBorderMessageTicks) {
    borderMessageAge = age;
    GameMessage("Reached border, turn back.");
  }
}
