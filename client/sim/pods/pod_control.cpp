/*
 * Turns one frame's input state into a pod's controls. PodControl reads the control flags, the
 * joystick, the pad, the mouse and the keys, as the settings globals choose, and from them sets
 * the turret and pitch axes (by target or by rate), the wanted speed and turn through
 * SetSpeedInput and SetTurnInput, the standing, firing and observer status bits, and a jump event.
 * TurretStep then moves each axis one step toward its target or wanted rate and keeps both inside
 * kTurretLimit. The arcade mouse modes share one pacing total and tick across calls, and
 * ResetControlPacing clears them. Angles wrap at 4096, so they are masked with 4095.
 */
#include "client/sim/pods/pod_control.h"

#include <algorithm>

#include "client/core/app_connect.h"
#include "client/core/game.h"
#include "client/core/input.h"
#include "client/core/settings.h"
#include "client/sim/ground/drive.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/sim_state.h"
#include "client/util/game_values.h"

namespace {

// The pitch or turret rate a held key gives.
constexpr int32_t kKeyRate = 20;
// Notched head turning moves between multiples of this angle, at most kMaxNotch either side: 2 *
// 398 = 796, exactly kTurretLimit.
constexpr int32_t kNotch = 398;
constexpr int32_t kMaxNotch = 2;
constexpr int32_t kMaxSensitivity = 10;
constexpr int32_t kThrottleStep = 5;
// Joystick throttle readings within ±50 count as 0, and larger ones are moved 50 toward zero.
constexpr int32_t kThrottleDeadBand = 50;
// A paced mouse turn is clamped to ±28 before its boost; kPacingTicks is the gathering window and
// kPacingCap caps the ticks that count toward the boost.
constexpr int32_t kPacedTurnLimit = 28;
constexpr int32_t kPacingTicks = 4;
constexpr int32_t kPacingCap = 20;
// Set on observer-team pods on every pass and cleared on all others.
constexpr uint32_t kObserverFlying = 0x10;

// The bits PodControl gathers into the pod's actionBits.
constexpr uint32_t kActionFire = 1;
constexpr uint32_t kActionJump = 2;
constexpr uint32_t kActionStand = 8;

// The arcade mouse modes pace their turning by the clock, shared by every
// pod that is controlled (there is one).
int32_t gPacedTurn = 0;
// The game tick of the last paced turn that was paid out.
uint32_t gPacedTick = 0;

// Maps any angle to -2048..2047, e.g. 4000 -> -96.
int32_t signedAngle(int32_t a) {
  a &= 4095;
  return a >= 2048 ? a - 4096 : a;
}

// Clamps to ±kTurretLimit and wraps back to 0..4095, e.g. 3000 -> -1096 -> -796 -> 3300.
int32_t keepInLimit(int32_t angle) {
  return std::clamp(signedAngle(angle), -kTurretLimit, kTurretLimit) & 4095;
}

// Shrinks v toward zero by `by`, giving 0 inside the band: (80, 50) -> 30, (-30, 50) -> 0.
int32_t towardZero(int32_t v, int32_t by) {
  if (v > by) return v - by;
  if (v < -by) return v + by;
  return 0;
}

// One step of the axis toward its target or wanted rate.
void stepAxis(Pod::AxisControl& axis, int32_t& angle, int32_t maxRate, int32_t upSteps) {
  // In target mode the wanted rate is the remaining distance clamped to maxRate, so the axis slows
  // only in its last maxRate units; at zero distance target mode ends.
  if (axis.targetMode) {
    const int32_t d = AngleDelta(angle, axis.target);
    if (d == 0) {
      axis.targetMode = 0;
      axis.wantedRate = 0;
    } else {
      axis.wantedRate = std::clamp(d, -maxRate, maxRate);
    }
  }
  // While the wanted and current rates point the same way the rate changes by upSteps a step; when
  // they oppose it changes by 8, so a reversal brakes faster than the axis speeds up.
  const bool sameWay =
      (axis.wantedRate > 0 && axis.rate >= 0) || (axis.wantedRate <= 0 && axis.rate <= 0);
  const int32_t steps = sameWay ? upSteps : 8;
  const int32_t gap = axis.wantedRate - axis.rate;
  axis.rate += std::clamp(gap, -steps, steps);
  axis.rate = std::clamp(axis.rate, -maxRate, maxRate);
  if (axis.rate == 0) return;
  // The distance before and after the move catches an overshoot: when the sign flips or the
  // distance reaches zero, the angle snaps to the target and the axis stops.
  const int32_t before = AngleDelta(angle, axis.target);
  angle = (angle + axis.rate) & 4095;
  if (axis.targetMode) {
    const int32_t after = AngleDelta(angle, axis.target);
    if (after == 0 || (after > 0) != (before > 0)) {
      angle = axis.target & 4095;
      axis.rate = 0;
      axis.wantedRate = 0;
      axis.targetMode = 0;
    }
  }
  // Angles from kTurretLimit to 4096 - kTurretLimit lie outside the allowed arc; they snap to the
  // nearer edge and the rate drops to 0.
  if (angle >= kTurretLimit && angle <= 4096 - kTurretLimit) {
    angle = angle < 2048 ? kTurretLimit : 4096 - kTurretLimit;
    axis.rate = 0;
  }
}

// The arcade mouse turn: small motions between steps are gathered and
// paid out with a boost that grows with the time since the last one.
int32_t pacedTurn(int32_t t, bool* apply) {
  // Within 4 ticks of the last payout the motion is only added to the shared total (held to ±4096)
  // and apply is false, so the caller does not snap the heading.
  const uint32_t now = GetGameTicks(nullptr);
  // Capping the elapsed ticks at 2^20 keeps the cast positive, even right after the tick is reset
  // to 0.
  const int32_t e = static_cast<int32_t>(std::min<uint32_t>(now - gPacedTick, 1u << 20));
  if (e <= kPacingTicks) {
    gPacedTurn = std::clamp(gPacedTurn + t, -4096, 4096);
    *apply = false;
    return t;
  }
  t += gPacedTurn;
  gPacedTurn = 0;
  gPacedTick = now;
  t = std::clamp(t, -kPacedTurnLimit, kPacedTurnLimit);
  // Boost example: 10 ticks since the last payout and t = 5 give (10 - 4) * 8.1 + 5 = 53.6 -> 53;
  // at the 20-tick cap the boost is 129.6. A turn already clamped to ±28 gets no boost.
  const int32_t ticks = std::min(e, kPacingCap);
  const double limit = kPacedTurnLimit * 0.9999;
  if (t > 0 && t < limit) t = static_cast<int32_t>((ticks - 4) * 8.1 + t);
  if (t < 0 && t > -limit) t = static_cast<int32_t>(t - (ticks - 4) * 8.1);
  *apply = true;
  return t;
}

// Steps a remembered throttle by 5 toward the sign of s, held to ±256. Pushing against a throttle
// within 20 of zero stops it at 0, and from 0 a push of 20 or less does nothing: (0, 30) -> 5,
// (-10, +30) -> 0.
int32_t stepThrottle(int32_t throttle, int32_t s) {
  if (s > 0) {
    if (throttle < 0 && throttle > -20) return 0;
    if (throttle == 0 && s <= 20) return 0;
    throttle += kThrottleStep;
  } else {
    if (throttle > 0 && throttle < 20) return 0;
    if (throttle == 0 && s >= -20) return 0;
    throttle -= kThrottleStep;
  }
  return std::clamp(throttle, -256, 256);
}

}  // namespace

void ResetControlPacing() {
  gPacedTurn = 0;
  gPacedTick = 0;
}

// value is a fraction of 256 of the drive's turn rate: TurnRate 40 and value 128 give 20.
void Pod::SetTurnInput(int32_t value) {
  turnInput = value;
  if (drive) drive->ClearHeading(static_cast<int32_t>(int64_t{drive->TurnRate()} * value / 256));
}

// Negative values scale the top reverse speed and others the top forward speed: MaxSpeed 100 and
// value 64 give 25.
void Pod::SetSpeedInput(int32_t value) {
  speedInput = value;
  if (!drive) return;
  const int64_t top = value < 0 ? drive->MaxReverseSpeed() : drive->MaxSpeed();
  drive->SetSpeed(static_cast<int32_t>(top * value / 256));
}

// Only sets the target. TurretStep does the moving, and the axis leaves target mode once it
// arrives.
void Pod::AimTurret(int32_t angle) {
  turretAxis.target = angle & 4095;
  turretAxis.targetMode = 1;
}
void Pod::AimPitch(int32_t angle) {
  pitchAxis.target = angle & 4095;
  pitchAxis.targetMode = 1;
}
// A rate command cancels any target the axis was heading for.
void Pod::TurnTurret(int32_t rate) {
  turretAxis.targetMode = 0;
  turretAxis.wantedRate = rate;
}
void Pod::TurnPitch(int32_t rate) {
  pitchAxis.targetMode = 0;
  pitchAxis.wantedRate = rate;
}

void Pod::TurretStep() {
  // The player's pod in zoom mode turns its turret and gun at most 4 a step instead of 30.
  const int32_t maxRate = isPlayer && AppIsZoomMode() ? 4 : 30;
  turretHeading &= 4095;
  stepAxis(turretAxis, turretHeading, maxRate, 3);
  int32_t p = pitch & 4095;
  stepAxis(pitchAxis, p, maxRate, 4);
  SetPitch(p);
}

void Pod::ResetControls() {
  turretAxis = AxisControl{};
  pitchAxis = AxisControl{};
  centreTurret = 0;
  pitchFollow = 0;
  actionBits = 0;
  turnInput = 0;
  speedInput = 0;
  mouseTurn = 0;
  keyboardThrottle = 0;
  notchLatch = 0;
}

void ApplyPodControls(int32_t id, const InputState& input) {
  // An id of -1 means the player's pod; an unknown id does nothing.
  Robot* pod = id == -1 ? PlayerRobot() : FindPod(id);
  if (pod) PodControl(*pod, input);
}

void PodControl(Robot& pod, const InputState& in) {
  // Dying or dead pods take no control at all.
  if (pod.deathState != 0 || !pod.alive) return;
  const bool player = &pod == PlayerRobot();
  uint32_t flags = in.controlFlags;

  // 1-2: actions and centring.
  uint32_t action = 0;
  if (flags & 0x1) action |= kActionFire;
  if (flags & 0x2) action |= kActionJump;
  if (flags & 0x4) pod.centreTurret = 1;
  // A standing pod recentres its turret once the stand bit (0x8) is released.
  if ((pod.status & S_STANDING) && !(flags & 0x8)) pod.centreTurret = 1;
  if (pod.centreTurret) {
    pod.AimTurret(0);
    if (player && gAutoHeadTracking)
      pod.pitchFollow = 1;
    else
      pod.AimPitch(0);
    // Centring stays on until the turret and the pitch both read 0.
    if ((pod.turretHeading & 4095) == 0 && (pod.pitch & 4095) == 0) pod.centreTurret = 0;
  }

  // 3: the joystick mode and the twist.
  int32_t p = 0;
  int32_t h = 0;
  int32_t s = -in.speed;
  int32_t t = in.turn;
  bool twistAims = false;
  // Mode 0 uses the speed axis for speed, and only there the stand bit works; modes 1 and 2 turn
  // the speed axis into a pitch rate (speed / 5, negated in mode 2).
  if (gJoyMode == 0) {
    if (flags & 0x100) p = kKeyRate;
    if (flags & 0x200) p = -kKeyRate;
    if (flags & 0x8) action |= kActionStand;
  } else if (gJoyMode == 1 || gJoyMode == 2) {
    s = 0;
    p = gJoyMode == 1 ? in.speed / 5 : -in.speed / 5;
    if (flags & 0x100) p = kKeyRate;
    if (flags & 0x200) p = -kKeyRate;
  }
  // Twist mode 1 gives a turret rate and mode 2 aims the turret at five times the twist; the turn
  // keys below override the rate.
  if (gJoyZTwist == 1) {
    h = in.joyTwist;
  } else if (gJoyZTwist == 2) {
    pod.AimTurret(in.joyTwist * 5);
    twistAims = true;
  }
  if (flags & 0x400) h = -kKeyRate;
  if (flags & 0x800) h = kKeyRate;

  // 4-5: sensitivities and the pad's aiming axes.
  const int32_t sensX = std::min(gMouseSensitivityX, kMaxSensitivity);
  const int32_t sensY = std::min(gMouseSensitivityY, kMaxSensitivity);
  // The pad mode turns the mouse off and moves the turret and pitch directly, at most 20 a frame,
  // cancelling the key rates for that axis.
  if (gJoyPantherXL) {
    gMouseEnable = 0;
    if (in.joyPadU != 0) {
      pod.turretHeading = keepInLimit(pod.turretHeading + std::clamp(in.joyPadU * sensX, -20, 20));
      h = 0;
    }
    if (in.joyPadV != 0) {
      const int32_t m = std::clamp(in.joyPadV * sensY, -20, 20);
      pod.SetPitch(keepInLimit(pod.pitch + (gMouseReverseY ? m : -m)));
      p = 0;
    }
  }

  // 6-7: the mouse and its buttons.
  bool joystickTurn = true;
  const bool shift = Input::KeyDown(platform::VK_SHIFT);
  // Holding shift ignores the mouse motion and buttons.
  if (gMouseEnable && !shift) {
    const int32_t mode = gMouseControlMode;
    // Mouse modes 1 to 3 steer the body with the mouse, so the turret rate comes from the turn
    // axis and the turn keys; setting flags lets notched turning see those keys.
    if (mode >= 1 && mode <= 3) {
      h = in.joyTurn != 0 ? in.joyTurn : in.turn;
      joystickTurn = false;
      if (in.keyBits & kKeyTurnLeft) {
        flags |= 0x400;
        h = -kKeyRate;
      }
      if (in.keyBits & kKeyTurnRight) {
        flags |= 0x800;
        h = kKeyRate;
      }
    }
    if (mode == 1) {
      // Mode 1 keeps a lasting turn in ±256 that the mouse pushes, with ±9 snapping to 0.
      pod.mouseTurn = std::clamp(pod.mouseTurn + in.mouseX * sensX, -256, 256);
      if (pod.mouseTurn >= -9 && pod.mouseTurn <= 9) pod.mouseTurn = 0;
      t = pod.mouseTurn;
    } else if (mode == 2 || mode == 3) {
      t = in.mouseX * sensX;
      bool apply = true;
      if (gValues.oldarcade) {
        const int32_t rate = pod.drive ? pod.drive->TurnRate() : 0;
        t = std::clamp(t, -rate, rate);
      } else {
        // Modes 2 and 3 snap the heading by the mouse motion, clamped to the drive's turn rate
        // under oldarcade and paced otherwise; during a jump, or while pacing holds it back, the
        // motion stays in t as a turn input.
        t = pacedTurn(t, &apply);
      }
      if (apply && !pod.JumpUnderway()) {
        if (pod.drive)
          pod.drive->SnapHeading(pod.heading + t);
        else
          pod.heading = (pod.heading + t) & 4095;
        t = 0;
      }
    } else {
      pod.turretHeading = keepInLimit(pod.turretHeading + std::clamp(in.mouseX * sensX, -20, 20));
      h = 0;
    }
    int32_t m = in.mouseY * sensY;
    if (!gMouseReverseY) m = -m;
    // With the gun level, vertical motion under 10 is ignored so the pitch does not creep.
    if ((pod.pitch & 4095) == 0 && m > -10 && m < 10) m = 0;
    pod.SetPitch(keepInLimit(pod.pitch + std::clamp(m, -20, 20)));
    p = 0;
  }
  if (!shift) {
    if (in.mouseButtons & 1) action |= kActionFire;
    if (in.mouseButtons & 2) action |= kActionJump;
    if (in.mouseButtons & 4) pod.centreTurret = 1;
  }

  // 8-9: turret and pitch rates.
  if (pod.centreTurret && (p != 0 || h != 0)) pod.centreTurret = 0;
  if (gNotchedHeadTurning) {
    if (pod.notchLatch) {
      if (!(flags & (0x400 | 0x800))) pod.notchLatch = 0;
    } else {
      // Division truncates toward zero, so a heading of 500 is notch 1: right then aims at 796 and
      // left at 0. The latch makes one press one notch until both keys are up.
      int32_t n = signedAngle(pod.turretHeading) / kNotch;
      if (flags & 0x400) n = std::max(n - 1, -kMaxNotch);
      if (flags & 0x800) n = std::min(n + 1, kMaxNotch);
      if (flags & (0x400 | 0x800)) {
        pod.AimTurret(n * kNotch);
        pod.notchLatch = 1;
      }
    }
    if (!pod.centreTurret) pod.TurnPitch(p);
  } else if (!pod.centreTurret) {
    if (!twistAims) pod.TurnTurret(h);
    pod.TurnPitch(p);
  }
  if (p != 0 || h != 0) pod.pitchFollow = 0;

  // 10: observers fly where others fire.
  if (pod.team == kObserverTeam) {
    if (action & kActionFire) {
      pod.status |= S_HOVERJET;
    } else if (pod.status & S_HOVERJET) {
      pod.status &= ~S_HOVERJET;
      // Releasing fire ends the hover: the vertical velocity becomes 0 if positive and gravity
      // otherwise. Observers never set the firing status.
      pod.velocity[1] = pod.velocity[1] > 0 ? 0 : gValues.gravity;
    }
    pod.status |= kObserverFlying;
    action &= ~kActionFire;
  } else {
    pod.status &= ~kObserverFlying;
  }

  // 11: the joystick's turn and speed.
  if (joystickTurn && in.joyTurn != 0) t = in.joyTurn;
  if (in.joySpeed != 0) s = -in.joySpeed;

  // 12: stand and aim.
  const bool grounded = pod.groundState == 1 || (player && gPlayerIsObserver);
  // Standing needs a grounded, stopped pod that is not jumping. The body stops, and the speed and
  // turn axes aim the gun and turret at a quarter of their value.
  if ((action & kActionStand) && grounded && pod.speed == 0 && !pod.JumpUnderway()) {
    pod.status |= S_STANDING;
    pod.SetTurnInput(0);
    pod.SetSpeedInput(0);
    pod.TurnPitch(s / 4);
    pod.TurnTurret(t / 4);
    pod.pitchFollow = 0;
  } else {
    // 13-14: speed, throttle and turn.
    if ((action & kActionStand) || pod.stanceCounter != 0) s = 0;
    pod.status &= ~S_STANDING;
    // In joystick modes 1 and 2 the speed axis steers the pitch, so the throttle axis gives the
    // speed when the joystick speed is 0.
    if ((gJoyMode == 1 || gJoyMode == 2) && in.joySpeed == 0) {
      const int32_t sThrottle = towardZero(-in.joyThrottle, kThrottleDeadBand);
      if (gKeyboardThrottleMode == 0) {
        pod.keyboardThrottle = sThrottle;
        s = sThrottle;
      }
    }
    if (gKeyboardThrottleMode == 1) {
      if (in.keyBits & kKeyStop)
        pod.keyboardThrottle = 0;
      else if (s != 0)
        pod.keyboardThrottle = stepThrottle(pod.keyboardThrottle, s);
      s = pod.keyboardThrottle;
    }
    pod.SetSpeedInput(std::clamp(s, -256, 256));
    // Turn reversal flips the turn when going backwards, judged by the input (mode 1) or by the
    // pod's real speed (mode 2).
    if ((gJoyTurnRev == 1 && s < 0) || (gJoyTurnRev == 2 && pod.speed < 0)) t = -t;
    pod.SetTurnInput(std::clamp(t, -256, 256));
  }

  // 15: the action bits.
  pod.actionBits = action;
  if (action & kActionFire)
    pod.status |= S_FIRING;
  else
    pod.status &= ~S_FIRING;
  // The jump event is sent on every pass that has the jump bit.
  if (action & kActionJump) SendActionEvent(pod.id, 4, 0, false);
}
