// A pod as a moving object: the physical object with its drive, its looping
// motion sound and the movement step that keeps it inside the world.
#pragma once

#include <cstdint>

#include "client/sim/physical_object.h"
#include "client/sim/pods/sound_emitter.h"

// Bits of the pod's control byte that turn its turret.
inline constexpr uint8_t kControlCentreTurret = 0x04;
inline constexpr uint8_t kControlTurretLeft = 0x10;
inline constexpr uint8_t kControlTurretRight = 0x20;
inline constexpr uint8_t kControlTurretUp = 0x40;
inline constexpr uint8_t kControlTurretDown = 0x80;
inline constexpr int32_t kTurretControlAngle = 796;
inline constexpr int32_t kMotionSound = 70;

class Pod : public PhysicalObject {
 public:
  Pod();
  ~Pod() override;

  // One movement step: turret controls, physics (or the carrier), the
  // motion sound and the world border.
  void SteerInBounds();

  // 1 when the delivery of the item to the pod was accepted (built with the
  // height grid, client/sim/ground/delivery_request.cpp).
  static int32_t RequestDelivery(int32_t item, int32_t podId);

  // The jump sequence's touch-down, answered by the body.
  virtual void OnGroundContact() {}
  // Whether the border message may be shown for this pod.
  virtual bool ShowsBorderMessage() const { return isPlayer != 0; }

  SoundEmitter motionSound;
  // Movement state, reset at construction.
  int32_t moveSpeed = -1;
  int32_t moveTurn = 0;
  // The vertical speed the hover jet holds while it burns (negative rises).
  int32_t moveClimb = 0;
  // Ticks a jump or a drop from a carrier runs before touching the ground
  // can end it; counted down by the movement step.
  int32_t jumpTimer = 0;
  int32_t groundContact = 1;
  uint8_t controls = 0;
  int32_t wantedTurretHeading = 0;
  int32_t wantedTurretPitch = 0;
  // The carrier the pod rides on, by id; -1 for none.
  int32_t carrierId = -1;
  int32_t lastStepHeading = 0;
  int32_t lastStepSpeed = 0;
  // The age at which the border message was last shown.
  int32_t borderMessageAge = -1000000;

  // Player control (pod_control.cpp): the turret heading and the pitch each
  // move toward an absolute target (target mode) or at a wanted rate.
  void SetTurnInput(int32_t value);
  void SetSpeedInput(int32_t value);
  void AimTurret(int32_t angle);
  void AimPitch(int32_t angle);
  void TurnTurret(int32_t rate);
  void TurnPitch(int32_t rate);
  void TurretStep();
  // Puts the control fields back to rest (a placed pod).
  void ResetControls();

  struct AxisControl {
    int32_t target = 0;
    uint8_t targetMode = 0;
    int32_t wantedRate = 0;
    int32_t rate = 0;
  };
  AxisControl turretAxis;
  AxisControl pitchAxis;
  uint8_t centreTurret = 0;
  uint8_t pitchFollow = 0;
  uint32_t actionBits = 0;
  int32_t turnInput = 0;
  int32_t speedInput = 0;
  int32_t mouseTurn = 0;
  int32_t keyboardThrottle = 0;
  uint8_t notchLatch = 0;
};
