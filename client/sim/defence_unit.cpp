/*
 * Adds turret aiming and muzzle cycling to a unit that an AI core drives. Register resets the
 * wanted turret angles and the muzzle. Activate builds the core and hands it the address of
 * muzzlePoint, and HandleMessage copies the wanted angles out of turret messages. In multiplayer,
 * Update only turns the turret toward those angles. Otherwise it poses the model to find the
 * muzzle point, ticks the AI, moves to the next muzzle when the tick returns true, and then aims
 * the turret.
 */
#include <cstdint>

#include "client/core/client_services.h"
#include "client/render/obj3d/hierarchy.h"
#include "client/sim/angle_math.h"
#include "client/sim/unit.h"

void DefenceUnit::Register(int32_t newId) {
  Unit::Register(newId);
  wantedTurretHeading = 0;
  wantedTurretPitch = 0;
  muzzle = 1;
  moduleFlags = kModuleFlagLongShots;
}

void DefenceUnit::Activate() {
  // Seeded before the build because the core is given this field's address.
  muzzlePoint = position;
  aiCore.reset(AICoreLink::Build(type, subtype, id, handle, this, &muzzlePoint));
}

void DefenceUnit::Unregister() {
  aiCore.reset();
  Unit::Unregister();
}

MsgWord DefenceUnit::HandleMessage(int32_t kind, const MsgArgs& a) {
  MsgWord r = Unit::HandleMessage(kind, a);
  const MsgWord ai = AICoreLink::OnMessage(aiCore.get(), kind, a);
  // The base unit's reply wins unless it is zero, in which case the AI core's reply is returned.
  if (r == 0) r = ai;
  if (kind == MSG_TURRET || kind == MSG_FIRETURRET) {
    wantedTurretHeading = static_cast<int32_t>(a[0]);
    wantedTurretPitch = static_cast<int32_t>(a[1]);
  }
  return r;
}

void DefenceUnit::AdvanceMuzzle() {
  if (type == E_AIRD) {
    // Cycles through muzzles 1..8: muzzle 8 gives 8 % 8 + 1 = 1, and muzzle 3 gives 4.
    muzzle = muzzle % 8 + 1;
  } else if (type == E_DUALD) {
    muzzle = muzzle == 1 ? 2 : 1;
  } else {
    muzzle = 1;
  }
}

void DefenceUnit::AimMuzzle() {
  // The guns are posed where the turret points; without a posed model the
  // muzzle is the body raised by its height.
  if (visible && !AICoreLink::FireIdle(aiCore.get()) && hierarchy) {
    // Unsigned arithmetic lets the half-turn offset (2048 of 4096) and the negation wrap without
    // signed overflow.
    const int32_t turn = static_cast<int32_t>(static_cast<uint32_t>(turretHeading) + 2048u);
    const int32_t tilt = static_cast<int32_t>(0u - static_cast<uint32_t>(turretPitch));
    hierarchy->SetMemberRotation(1, turn, 0, 0);
    hierarchy->SetMemberRotation(2, turn, tilt, 0);
    hierarchy->SetMemberRotation(3, turn, tilt, 0);
    // When no posed point exists for this muzzle, control falls through to the body point.
    if (PosedPoint(muzzle, &muzzlePoint)) return;
  }
  muzzlePoint = {position.x, position.y + heightOffset, position.z};
}

bool DefenceUnit::Update() {
  if (!Unit::Update()) return false;
  if (clientServices().Multiplayer()) {
    uint8_t flag = 1;
    turretHeading = ::TurnToward(turretHeading, wantedTurretHeading, 60, &flag, 0);
    // The flag is set back to 1 so that the pitch turn starts from the same flag value as the
    // heading turn.
    flag = 1;
    turretPitch = ::TurnToward(turretPitch, wantedTurretPitch, 60, &flag, 0);
    return true;
  }
  AimMuzzle();
  if (AICoreLink::Tick(aiCore.get(), true)) AdvanceMuzzle();
  AICoreLink::AimTurret(aiCore.get());
  return true;
}
