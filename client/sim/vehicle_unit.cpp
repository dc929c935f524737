#include <cmath>
#include <cstdint>
#include <new>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/sim/angle_math.h"
#include "client/render/obj3d/hierarchy.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/drive.h"
#include "client/sim/ground/ground_probe.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"

namespace {
int32_t turnBy(int32_t current, int32_t target, int32_t rate) {
  uint8_t flag = 1;
  return TurnToward(current, target, rate, &flag, 0);
}

// The aircraft carrying the vehicle, looked up by id each tick.
AircraftUnit* carrierOf(int32_t id) {
  if (id < 0) return nullptr;
  const IdEntry* e = IdRegistry::Find(id);
  if (!e) return nullptr;
  PooledList<AircraftUnit>* list = World::Aircraft();
  void* o = MessageSystem::objectOf(e->handle);
  if (!list || !o) return nullptr;
  for (AircraftUnit* a = list->head(); a; a = PooledList<AircraftUnit>::after(a)) {
    if (static_cast<Unit*>(a) == o) return a;
  }
  return nullptr;
}
}  // namespace

int32_t VehicleUnit::ClampTurretPitch(int32_t p) {
  const int32_t a = p & 4095;
  if (a > 796 && a < 3986) return a < 2048 ? 796 : 3986;
  return a;
}

void VehicleUnit::Register(int32_t newId) {
  Unit::Register(newId);
  carrierId = -1;
  engine.Start(71, 30, &position);
}

void VehicleUnit::Activate() {
  speed = 0;
  pitch = 0;
  roll = 0;
  wantedPitch = 0;
  wantedRoll = 0;
  turretHeading = 0;
  turretPitch = 0;
  wantedTurretHeading = 0;
  wantedTurretPitch = 0;
  muzzlePoint = position;
  hoverOffset = 400;
  hoverStep = 2;
  wreck = 0;
  quietRemoval = 0;
  delete drive;
  drive = new (std::nothrow) Drive(this, false);
  aiCore.reset(AICoreLink::Build(type, subtype, id, handle, this, &muzzlePoint));
  moduleFlags = kModuleFlagLongShots;
}

void VehicleUnit::Unregister() {
  aiCore.reset();
  engine.Stop();
  // A wreck gave its handle and id back when it died.
  if (handle == 0) return;
  Unit::Unregister();
  // The id may go to a new object; the wreck answers to none.
  id = -1;
}

MsgWord VehicleUnit::HandleMessage(int32_t kind, const MsgArgs& a) {
  MsgWord r = Unit::HandleMessage(kind, a);
  const MsgWord ai = AICoreLink::OnMessage(aiCore.get(), kind, a);
  if (r == 0) r = ai;
  switch (kind) {
    case MSG_DESTROY:
      if (a[0] == -2) quietRemoval = 1;
      break;
    case MSG_DROPSHIPDETATCH:
      status &= ~kStatusOnDropship;
      carrierId = -1;
      break;
    case MSG_DROPSHIPATTACH: {
      // Only the simulation sends this kind: the first word is the carrier.
      auto* carrier = reinterpret_cast<PhysicalObject*>(a[0]);
      if (!carrier) break;
      carrierId = carrier->id;
      if (a[1] != 0 && a[1] != -1) {
        if (AircraftUnit* ship = carrierOf(carrierId)) ship->TakeCargo(this);
      }
      status |= kStatusOnDropship;
      break;
    }
    case MSG_OBJECTGONE:
      if (static_cast<int32_t>(a[0]) == carrierId) {
        carrierId = -1;
        status &= ~kStatusOnDropship;
      }
      break;
    default:
      break;
  }
  return r;
}

bool VehicleUnit::Update() {
  if (carrierId >= 0) {
    if (AircraftUnit* ship = carrierOf(carrierId)) {
      // The engine runs only while the vehicle lives, carried or not.
      if (!alive) engine.Stop();
      // The craft's carry point; a craft without a posed model carries
      // under its middle.
      WorldPoint carry;
      if (!ship->PosedPoint(1, &carry)) carry = {ship->position.x, ship->position.y + 400, ship->position.z};
      position = carry;
      heading = ship->heading;
      pitch = ship->age < 4 ? -512 : ship->pitch;
      return true;
    }
    // The carrier is gone: drop what it held.
    carrierId = -1;
    status &= ~kStatusOnDropship;
  }
  if (!alive && age >= 1) {
    // Taken away quietly, or a wreck: it burns once and then lies inert
    // until the mission ends.
    if (quietRemoval) return false;
    if (!wreck) {
      wreck = 1;
      // The wreck leaves the game: whoever holds its id hears it is gone,
      // nothing bumps into it, and its AI, handle and id are released.
      if (gridEntry) {
        UnitGrid().Remove(gridEntry);
        gridEntry = nullptr;
      }
      Remove(true, false);
      Unregister();
      World::SpawnEffect(E_FIRE, position.x, position.y - 600, position.z, 0, 0);
      World::SpawnSmoke(E_BLACKSMOKERING, position.x, position.y - 600, position.z, 0);
      hoverOffset = 0;
    }
    return true;
  }
  if (!Unit::Update()) return false;
  pitch = turnBy(pitch, wantedPitch, 10);
  roll = turnBy(roll, wantedRoll, 10);
  hoverOffset += hoverStep;
  if (hoverOffset > 10) hoverStep = -hoverStep;
  if (hoverOffset < 40) hoverStep = -hoverStep;
  if (clientServices().Multiplayer()) {
    const int32_t rate = drive ? drive->TurnRate() : 20;
    turretHeading = turnBy(turretHeading, wantedTurretHeading, rate);
    turretPitch = turnBy(turretPitch, wantedTurretPitch, rate);
  } else {
    if (type == E_HTANK) {
      turretPitch = ClampTurretPitch(turretPitch);
      if (hierarchy) {
        hierarchy->SetMemberRotation(1, turretHeading,
                                     static_cast<int32_t>(0u - static_cast<uint32_t>(turretPitch)), 0);
      }
    }
    if (type != E_HTANK || !PosedPoint(1, &muzzlePoint)) {
      muzzlePoint = {position.x, position.y + heightOffset, position.z};
    }
    AICoreLink::Tick(aiCore.get(), true);
    if (type == E_HTANK) AICoreLink::AimTurret(aiCore.get());
  }
  if (probe) GroundTilt(*probe);
  engine.Update(alive != 0);
  return true;
}

bool VehicleUnit::GroundTilt(const GroundProbe& ground) {
  if (ground.probeCount < 4) return false;
  for (int32_t i = 0; i < 4; ++i) {
    if (!(ground.samples[i] < GroundProbe::kNothing)) return false;
  }
  // The body rests on the higher ground (the smaller y) of each diagonal
  // pair of probes; the plane runs through those two points and the centre,
  // all in the body's frame (x to the right, z forward, y down).
  const double reference = (double{ground.samples[0]} + ground.samples[3]) / 2.0;
  const double s = TableSin(heading);
  const double c = TableCos(heading);
  auto local = [&](int32_t i, double out[3]) {
    const double ox = ground.probes[i][0];
    const double oz = ground.probes[i][1];
    out[0] = ox * c - oz * s;
    out[1] = ground.samples[i] - reference;
    out[2] = ox * s + oz * c;
  };
  double a[3], b[3];
  local(ground.samples[0] <= ground.samples[3] ? 0 : 3, a);
  local(ground.samples[1] <= ground.samples[2] ? 1 : 2, b);
  double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  if (n[1] > 0) {
    for (double& v : n) v = -v;
  }
  if (!(n[1] < 0) || !std::isfinite(n[0]) || !std::isfinite(n[2])) return false;
  constexpr double kUnitsPerRadian = 651.8984;
  wantedRoll = static_cast<int32_t>(std::lround(std::atan2(n[0], -n[1]) * kUnitsPerRadian)) & 4095;
  wantedPitch = static_cast<int32_t>(
                    std::lround(std::atan2(-n[2], std::hypot(n[0], n[1])) * kUnitsPerRadian)) &
                4095;
  return true;
}
