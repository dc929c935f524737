/*
 * Moves an object's speed and heading toward the wanted values one tick at a time. Init loads
 * per-class limits from the game values, and SetSpeed, SetHeading and ClearHeading record the
 * targets. Update applies stepSpeed and then stepHeading to the owner. Predict runs the same steps
 * on copies, leaving the owner and the drive's turn state unchanged. Speed changes only while
 * hasContact holds: a ground state, a player in observer mode, or the hover jet. After more than
 * 15 ticks without contact, the turn drifts back toward zero.
 */
#include "client/sim/ground/drive.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "client/core/app_connect.h"
#include "client/core/client_services.h"
#include "client/core/type_codes.h"
#include "client/sim/angle_math.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/util/game_values.h"

namespace {
// Clamps a 64-bit intermediate into int32, so scaled speeds saturate instead of wrapping.
int32_t saturate(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
bool observerCase(const PhysicalObject* o) {
  return o && o->isPlayer && gPlayerIsObserver;
}
}  // namespace

Drive::Drive(PhysicalObject* o, bool low) : owner(o) {
  Init(low);
}

void Drive::Init(bool low) {
  lowEnergy = low ? 1 : 0;
  const GameValues& v = gValues;
  const int32_t type = owner ? owner->type : 0;
  // Pods choose by their class; every other driven object is a mark III,
  // heavy vehicles have their own.
  enum { MKI, MKII, MKIII, HTANK } cls = MKIII;
  if (type == E_HTANK || type == E_HFREIGHT) {
    cls = HTANK;
  } else if (type == E_VORANPOD) {
    const int32_t podClass = owner->subtype;
    // A pod subtype that is neither mark II nor mark III falls to mark I.
    cls = podClass == E_POD_MK2 ? MKII : podClass == E_POD_MK3 ? MKIII : MKI;
  }
  const int32_t table[4][8] = {
      {v.MaxSpeed_MKI, v.MaxRevSpeed_MKI, v.AccelFwd_MKI, v.AccelRev_MKI, v.BreakRate_MKI,
       v.MaxTurnRate_MKI, v.TurnAccel_MKI, v.MassFactor_MKI},
      {v.MaxSpeed_MKII, v.MaxRevSpeed_MKII, v.AccelFwd_MKII, v.AccelRev_MKII, v.BreakRate_MKII,
       v.MaxTurnRate_MKII, v.TurnAccel_MKII, v.MassFactor_MKII},
      {v.MaxSpeed_MKIII, v.MaxRevSpeed_MKIII, v.AccelFwd_MKIII, v.AccelRev_MKIII, v.BreakRate_MKIII,
       v.MaxTurnRate_MKIII, v.TurnAccel_MKIII, v.MassFactor_MKIII},
      {v.MaxSpeed_HTANK, v.MaxRevSpeed_HTANK, v.AccelFwd_HTANK, v.AccelRev_HTANK, v.BreakRate_HTANK,
       v.MaxTurnRate_HTANK, v.TurnAccel_HTANK, v.MassFactor_HTANK}};
  const int32_t* row = table[cls];
  maxSpeed = row[0];
  maxReverseSpeed = row[1];
  accelFwd = row[2];
  accelRev = row[3];
  brakeRate = row[4];
  maxTurnRate = std::clamp(row[5], 0, 256);
  turnAccel = row[6];
  massFactor = std::clamp(row[7], 0, 256);
  if (lowEnergy) {
    // Low energy scales only the top speeds. A maxSpeed of 1000 at 60 percent becomes 600.
    maxSpeed = saturate(int64_t{maxSpeed} * v.low_energy_percent / 100);
    maxReverseSpeed = saturate(int64_t{maxReverseSpeed} * v.low_energy_percent / 100);
  }
}

bool Drive::hasContact() const {
  return owner && (owner->groundState != 0 || observerCase(owner) || (owner->status & kStatusHoverJet));
}

int32_t Drive::TurnRate() const {
  // In zoom mode the player turns at a quarter of the rate: 256 becomes 64.
  if (owner && owner->isPlayer && AppIsZoomMode()) return maxTurnRate / 4;
  return maxTurnRate;
}

int32_t Drive::MaxSpeed() const {
  if (!owner) return maxSpeed;
  if (owner->isPlayer && !clientServices().Multiplayer() && gSpeedLevel != 0) {
    // Speed level k multiplies by k + 1, so level 2 on a maxSpeed of 500 gives 1500. This case
    // wins over the team and hover-jet cases below.
    return saturate((int64_t{gSpeedLevel} + 1) * maxSpeed);
  }
  // Team 4 doubles the speed, and this is checked before the hover-jet halving.
  if (owner->team == 4) return saturate(int64_t{maxSpeed} * 2);
  if (owner->status & kStatusHoverJet) return maxSpeed / 2;
  return maxSpeed;
}

int32_t Drive::MaxReverseSpeed() const {
  if (!owner) return maxReverseSpeed;
  if (owner->isPlayer && !clientServices().Multiplayer() && gSpeedLevel != 0) {
    return saturate((int64_t{gSpeedLevel} + 1) * maxReverseSpeed);
  }
  if (owner->status & kStatusHoverJet) return maxReverseSpeed / 2;
  return maxReverseSpeed;
}

void Drive::SetSpeed(int32_t v) {
  // While the slide timer runs, the wanted speed is forced to 120 whatever was asked.
  wantedSpeed = owner && owner->slideTimer > 0 ? 120 : v;
  wantedSpeedSet = 1;
}
void Drive::SetHeading(int32_t h) {
  wantedHeading = h & 4095;
  wantedHeadingSet = 1;
}
void Drive::ClearHeading(int32_t turn) {
  wantedHeadingSet = 0;
  wantedTurn = turn;
}
void Drive::SnapHeading(int32_t h) {
  SetHeading(h);
  if (owner) owner->heading = h & 4095;
  turnVelocity = 0;
}
void Drive::SnapSpeed(int32_t v) {
  SetSpeed(v);
  if (owner) owner->speed = wantedSpeed;
}
int32_t Drive::VerticalSpeed() const {
  return owner ? owner->velocity[1] : 0;
}

void Drive::stepSpeed(int32_t* speed) const {
  int32_t s = *speed;
  const int32_t w = wantedSpeed;
  int32_t c = speedChange;
  // Without a wanted speed, c starts from speedChange. Otherwise c is picked from the sign of the
  // current speed and which side of it the target lies.
  if (wantedSpeedSet) {
    if (w == s) {
      c = 0;
    } else if (s > 0) {
      c = w > s ? accelFwd : -brakeRate;
    } else if (s < 0) {
      // When moving backward, a target at or below the current speed reverses harder. Any other
      // target brakes toward zero.
      c = w <= s ? -accelRev : brakeRate;
    } else {
      c = w < 1 ? -accelRev : accelFwd;
    }
  }
  // The upper bound is taken as max(low, high) so that std::clamp's precondition holds even when
  // the configured rates are negative or inverted.
  if (s > 0) {
    c = std::clamp(c, -brakeRate, std::max(-brakeRate, accelFwd));
  } else if (s == 0) {
    c = std::clamp(c, -accelRev, std::max(-accelRev, accelFwd));
  } else {
    c = std::clamp(c, -accelRev, std::max(-accelRev, brakeRate));
  }
  if (hasContact() && c != 0) {
    // The step is applied up to massFactor times per tick, stopping at the target. For s = 0, w =
    // 10, c = 3 and mass 4, s goes 3, 6, 9, then 12, which is cut to 10.
    for (int32_t i = 0; i < massFactor && s != w; ++i) {
      int64_t next = int64_t{s} + c;
      if (wantedSpeedSet && ((c > 0 && next > w) || (c < 0 && next < w))) next = w;
      s = saturate(next);
    }
  }
  *speed = std::clamp(s, -MaxReverseSpeed(), std::max(-MaxReverseSpeed(), MaxSpeed()));
}

void Drive::stepHeading(int32_t* heading, int32_t* turn, int32_t* noGround) const {
  int32_t h = *heading;
  int32_t t = *turn;
  int32_t target = wantedTurn;
  const int32_t rate = TurnRate();
  if (wantedHeadingSet) {
    if (h == wantedHeading) {
      target = 0;
    } else {
      const int32_t err = AngleDelta(h, wantedHeading);
      // Within 170 units of the wanted heading, the turn target is capped at a third of the rate
      // for a finer approach. A rate of 90 allows 30.
      const int32_t r = std::abs(err) < 170 ? rate / 3 : rate;
      target = std::clamp(err, -r, r);
    }
  }
  // A jumping object, unless it is the observer player, loses its turn velocity.
  if (owner && owner->jump && !observerCase(owner)) t = 0;
  bool skipAccel = false;
  if (!hasContact()) {
    ++*noGround;
    if (*noGround > 15) {
      // After more than 15 ticks without contact, the turn moves one unit toward 0 each tick and
      // no longer accelerates toward the target.
      t += t > 0 ? -1 : t < 0 ? 1 : 0;
      skipAccel = true;
    }
  } else {
    *noGround = 0;
  }
  if (!skipAccel) {
    // The turn velocity moves one unit toward the target, at most massFactor + 1 times per tick.
    for (int32_t i = 0; i < massFactor + 1 && t != target; ++i) t += t < target ? 1 : -1;
  }
  t = std::clamp(t, -rate, rate);
  if (t != 0) {
    if (wantedHeadingSet) {
      const int32_t err = AngleDelta(h, wantedHeading);
      // This keeps the heading from overshooting. With h = 100, a wanted heading of 110 and t =
      // 30, the heading lands on 110 instead of 130.
      h += (std::abs(t) > std::abs(err) && (t > 0) == (err > 0)) ? err : t;
    } else {
      h += t;
    }
    // Headings wrap into 0..4095.
    h &= 4095;
  }
  *heading = h;
  *turn = t;
}

void Drive::UpdateSpeed() {
  if (!owner) return;
  int32_t s = owner->speed;
  stepSpeed(&s);
  owner->speed = s;
}

void Drive::UpdateHeading() {
  if (!owner) return;
  int32_t h = owner->heading;
  stepHeading(&h, &turnVelocity, &ticksWithoutGround);
  owner->heading = h;
}

void Drive::Update() {
  UpdateSpeed();
  UpdateHeading();
}

// Predict works on copies of turnVelocity and ticksWithoutGround, so the drive's own state is not
// advanced. The owner's current state still decides contact and the speed limits.
void Drive::Predict(int32_t speed, int32_t heading, int32_t* outSpeed, int32_t* outHeading) const {
  int32_t turn = turnVelocity;
  int32_t noGround = ticksWithoutGround;
  stepSpeed(&speed);
  stepHeading(&heading, &turn, &noGround);
  *outSpeed = speed;
  *outHeading = heading;
}
