/*
 * Flies the computer-controlled aircraft (ravens, dropships, UFOs, fighters) over the ground. Each
 * Update ticks the AI core, places the craft over the ground on its first tick, handles dropship
 * cargo, and then runs Steer and FlightModel. Steer picks thrust and wanted heading and height for
 * the current route. GoTo, Wander, Plan and NextStep choose that route: 0 hovers, 1 brakes, 3
 * flies straight at the target, 7 slides at half thrust, and 8 turns in place. FlightModel turns
 * thrust into velocity, bank, pitch and flap angles. World y grows downward, so a smaller y is
 * higher.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/aircraft_ground.h"
#include "client/sim/drop_requests.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/sim_state.h"
#include "client/sim/unit.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

// Converts radians to 12-bit angle units (4096 to a turn).
constexpr double kAngleScale = 651.8984;
constexpr int32_t kArrival = 400;
// Marks "no height found"; any real probe height is smaller.
constexpr int32_t kNoHeight = 999999999;
// Behavior code treated as standing still: such a craft never wanders and is not offered as an
// available raven.
constexpr int32_t kStand = 1;
// Trait index passed to AICoreLink::Trait; a value of 100 keeps a hovering craft from wandering.
constexpr int32_t kBravery = 3;
// Minimum game ticks between two dropship cargo releases.
constexpr int32_t kReleaseInterval = 120;

AircraftGround gGround;

// Saturates to the int32 range, so offsets near the coordinate limits clamp instead of wrapping.
int32_t sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
int32_t sat(double v) {
  return truncToInt32(v);
}

// Horizontal (x/z) distance computed in double, so differences beyond the int32 range do not
// overflow; the result is truncated.
int64_t horizontal(const WorldPoint& a, const WorldPoint& b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dz = static_cast<double>(b.z) - a.z;
  return static_cast<int64_t>(std::sqrt(dx * dx + dz * dz));
}

// A divisor from the values files or the server: below 1 counts as 1.
int32_t divisor(int32_t value, const char* name, bool* logged) {
  if (value >= 1) return value;
  // The static flag owned by each caller limits the warning to once per game value.
  if (!*logged) {
    DebugPrint("Game value %s is %d; 1 is used.\n", name, value);
    *logged = true;
  }
  return 1;
}

// The object of an id, when it is a live unit of the world's pools.
PhysicalObject* objectOfId(int32_t id) {
  // An id that is not registered gives null, which Update takes to mean the cargo is gone.
  const IdEntry* e = IdRegistry::Find(id);
  if (!e) return nullptr;
  return static_cast<Unit*>(MessageSystem::objectOf(e->handle));
}

// A coordinate within +-200000 of the origin from the game's generator: two
// 15-bit draws make one 30-bit number, enough to reach the whole range.
int32_t wanderCoordinate() {
  const int32_t high = randomNext();
  const int32_t low = randomNext();
  // For example, high=32767 and low=32767 give 2^30-1, which mod 400001 is 140673, and subtracting
  // 200000 gives -59327.
  return ((high << 15) | low) % 400001 - 200000;
}

}  // namespace

void setAircraftGround(const AircraftGround& ground) {
  gGround = ground;
}

int32_t aircraftGroundHeight(int32_t x, int32_t z) {
  return gGround.heightAt ? gGround.heightAt(x, z) : GroundHash::HeightAt(x, z);
}

int32_t aircraftGroundMin(int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
  return gGround.minOverRect ? gGround.minOverRect(x0, x1, z0, z1)
                             : GroundHash::MinHeightOverRect(x0, x1, z0, z1);
}

int32_t ClearanceAt(int32_t x, int32_t z, int32_t size) {
  // A negative size counts as 0. A size of 3000 checks x-1500..x+1500 and z-1500..z+1500.
  const int32_t half = std::max(size, 0) / 2;
  return aircraftGroundMin(sat(int64_t{x} - half), sat(int64_t{x} + half), sat(int64_t{z} - half),
                           sat(int64_t{z} + half));
}

bool RavenAvailable(const PhysicalObject* raven) {
  if (!raven) return false;
  const auto* a = static_cast<const AircraftUnit*>(static_cast<const Unit*>(raven));
  const AICORE* core = a->aiCore.get();
  // Without a core, Behavior answers -1, so only HasOwnGoal decides.
  return AICoreLink::Behavior(core) != kStand && !AICoreLink::HasOwnGoal(core);
}

int32_t AircraftUnit::TurnRate() {
  // Each accessor has its own flag, so each bad value is logged once.
  static bool logged = false;
  return divisor(gValues.guppy_turn_rate, "guppy_turn_rate", &logged);
}
int32_t AircraftUnit::Stall() {
  static bool logged = false;
  return divisor(gValues.guppy_stall, "guppy_stall", &logged);
}
int32_t AircraftUnit::Accel() {
  static bool logged = false;
  return divisor(gValues.guppy_accel, "guppy_accel", &logged);
}

double AircraftUnit::ApproachThrust(double d, double s, double limit) {
  const double sign = d < 0 ? -1.0 : (d > 0 ? 1.0 : 0.0);
  // Wanted speed toward the target is sqrt(|d|*limit/4) with the sign of d, minus the present
  // speed. For d=4000 and limit=10 that is 100 wanted; with s=30 the result is 70, clamped to 10.
  // For d=40 and s=12 it is 10-12=-2, so the craft brakes.
  const double t = sign * std::sqrt(std::fabs(d * limit * 0.25)) - s;
  return std::clamp(t, -limit, limit);
}

void AircraftUnit::Register(int32_t newId) {
  Unit::Register(newId);
  for (CargoSlot& c : cargo) c = CargoSlot{};
  route = 0;
  previousRoute = -1;
  bankState = Bank{};
  // The engine sound follows the unit type; a sound of 0 (fighters) leaves the engine silent.
  int32_t sound = 96;
  switch (type) {
    case E_RAVEN: sound = 94; break;
    case E_DROPSHIP: sound = 95; break;
    case E_UFO: sound = 100; break;
    case E_FIGHTER: sound = 0; break;
    default: break;
  }
  // Stopped first, so re-registering never leaves a second loop playing.
  engine.Stop();
  if (sound) engine.Start(sound, 10, &position);
}

void AircraftUnit::Activate() {
  spin = 0;
  goal = -1;
  hasGoal = 0;
  // Only ravens get a drop request; Unregister frees it.
  drops = type == E_RAVEN ? DropRequests::CreateDropRequest(team, id, this) : nullptr;
  aiCore.reset(AICoreLink::Build(type, subtype, id, handle, this, nullptr));
  profile.Init(type, PhysicalObject::TeamIndex(team));
  heading = 0;
  pitch = 0;
  speed = 0;
  modelSize = 0;
  if (extents) {
    // The model size is the larger of the two spans, extents[3]-extents[0] and
    // extents[5]-extents[2], taken in 64 bits.
    modelSize = sat(std::max(int64_t{extents[3]} - extents[0], int64_t{extents[5]} - extents[2]));
  }
  home = position;
  target = position;
  clearance = ClearanceAt(home.x, home.z, modelSize);
  const double a = Accel();
  // Drag is chosen so that the drag loss v*v/drag equals the full acceleration at speed guppy_v,
  // which caps speed there. For guppy_v=100 and Accel 20, drag is 500, and at v=100 the loss is
  // 10000/500=20. It is at least 1 so the divisions in FlightModel stay finite.
  drag = std::max(static_cast<double>(gValues.guppy_v) * gValues.guppy_v / a, 1.0);
  AICoreLink::SetBehavior(aiCore.get(), 2);
  // Dropships start 1000 units above the ground height (smaller y is higher).
  if (type == E_DROPSHIP) position.y = sat(int64_t{aircraftGroundHeight(position.x, position.z)} - 1000);
  hold = 0;
  wantedY = position.y;
  thrust = previousThrust = 0.0;
  thrustHeading = wantedHeading = 0;
  climb = 0;
  distance = lastDistance = 0;
  forward = 0.0;
  vx = vy = vz = 0.0f;
  hoverPhase = 0;
  ticks = 0;
  leftFlap = rightFlap = 0;
  pitchHold = HeldCorrection{};
  started = 0;
  lastRelease = 0;
}

void AircraftUnit::Unregister() {
  // The core is released before the drop request and before Unit::Unregister.
  aiCore.reset();
  if (drops) {
    DropRequests::FreeDropRequest(drops);
    drops = nullptr;
  }
  engine.Stop();
  Unit::Unregister();
}

bool AircraftUnit::TakeCargo(PhysicalObject* unit) {
  if (!unit) return false;
  for (CargoSlot& c : cargo) {
    // A unit already aboard is accepted again without using a second slot.
    if (c.id == unit->id) return true;
  }
  // The first free slot (id -1) takes the unit; with all slots full the unit is refused.
  for (CargoSlot& c : cargo) {
    if (c.id == -1) {
      // The cargo is bound for the place it stood when it came aboard: a
      // unit carried in from the team's corner is flown back to where it
      // was put into the world.
      c = CargoSlot{};
      c.id = unit->id;
      c.attached = 1;
      c.destination = unit->position;
      return true;
    }
  }
  return false;
}

WorldPoint AircraftUnit::CargoStop(const CargoSlot& slot) const {
  const WorldPoint& d = slot.destination;
  // Flies to the destination's x/z at the clearance height for the ship's size, not at the height
  // stored in the slot.
  return {d.x, ClearanceAt(d.x, d.z, modelSize), d.z};
}

void AircraftUnit::GoTo(const WorldPoint& point, int32_t newGoal) {
  target = point;
  goal = newGoal;
  // Only a goal id of 0 or more makes Arrive report the arrival.
  hasGoal = newGoal >= 0 ? 1 : 0;
  route = 0;
  previousRoute = -1;
  Plan(target);
}

void AircraftUnit::Wander() {
  const int64_t span = std::max(gValues.guppy_rand_dist, 0);
  auto offset = [&]() {
    const int64_t fraction = randomNext() & 4095;
    // fraction is 0..4095, so the offset runs from -span/2 up to just under span/2. For span 8000
    // and fraction 1024 it is 2000-4000=-2000. A negative guppy_rand_dist gives span 0, which
    // keeps the craft at home.
    return fraction * span / 4096 - span / 2;
  };
  const int32_t x = sat(int64_t{home.x} + offset());
  const int32_t z = sat(int64_t{home.z} + offset());
  target = {x, ClearanceAt(x, z, modelSize), z};
  hasGoal = 0;
  goal = -1;
  route = 0;
  previousRoute = -1;
  Plan(target);
}

void AircraftUnit::Arrive() {
  hasGoal = 0;
  // hasGoal is cleared first, so the GoTo calls below (goal -1) start goal-free trips.
  AICoreLink::CancelGoal(aiCore.get());
  if (clientServices().Multiplayer()) {
    // In multiplayer the server alone is told about the arrival, with a height 800 below the
    // craft; nothing else happens locally.
    Net::AckServer(goal, sat(int64_t{position.y} + 800));
    return;
  }
  if (type == E_RAVEN && drops) {
    DropRequests::Acknowledge(drops, position.y, goal, aircraftGroundHeight(position.x, position.z));
  } else if (type == E_DROPSHIP) {
    // A dropship still carrying cargo moves on to the first occupied slot's stop; with none left
    // it heads to a random point in the ±200000 square.
    for (const CargoSlot& c : cargo) {
      if (c.id != -1) {
        GoTo(CargoStop(c), -1);
        return;
      }
    }
    const int32_t x = wanderCoordinate();
    const int32_t z = wanderCoordinate();
    GoTo({x, ClearanceAt(x, z, modelSize), z}, -1);
  }
}

int32_t AircraftUnit::ProbeAhead(int32_t along, int32_t limit, int32_t* height) const {
  int32_t bestAngle = -1024;
  int32_t bestH = kNoHeight;
  // Probing reaches the craft's half size past the limit, at most 122880 (60 samples of 2048).
  const int64_t reach = std::min<int64_t>(122880, int64_t{limit} + modelSize / 2);
  const double s = TableSin(along);
  const double c = TableCos(along);
  // The first sample at 2048 is always taken, even when the reach is shorter.
  for (int64_t d = 2048; d == 2048 || d < reach; d += 2048) {
    const int32_t x = sat(position.x + s * static_cast<double>(d));
    const int32_t z = sat(position.z + c * static_cast<double>(d));
    // h is the cruise height over that sample: cruise units above the ground.
    const int64_t h = int64_t{aircraftGroundHeight(x, z)} - profile.cruise;
    const int32_t angle = roundToInt32(
        std::atan2(static_cast<double>(position.y) - static_cast<double>(h), static_cast<double>(d)) *
        kAngleScale);
    // A sample wins only if it is both higher (smaller h) and needs a steeper climb than the best
    // so far. Its angle lies strictly between -1024 and 1024, so the first sample always wins.
    if (h < bestH && angle > bestAngle) {
      bestH = sat(h);
      bestAngle = angle;
    }
  }
  if (height) *height = bestH;
  return bestAngle;
}

void AircraftUnit::Plan(const WorldPoint& point) {
  target = point;
  // Above stall speed the craft cannot turn in place, so it simply flies at the target.
  if (forward > Stall()) {
    route = 3;
    return;
  }
  const int64_t dist = horizontal(position, point);
  const int32_t toward = HeadingTo(position, point);
  const int32_t d = AngleDelta(heading, toward);
  int32_t h = kNoHeight;
  ProbeAhead(toward, sat(dist), &h);
  probeHeight = h;
  // Within an eighth of a turn of the target, the craft flies straight at it.
  if (std::abs(d) < 512) {
    route = 3;
    return;
  }
  // Close targets are reached by sliding (route 7). Height is held at the higher of the probe
  // height and the target's y.
  if (dist < 20000) {
    wantedHeading = toward;
    hold = 1;
    wantedY = std::min(h, point.y);
    route = 7;
    return;
  }
  // Looks 4000 units off to the side the turn goes toward (heading ∓512) and takes the highest
  // ground of an 8000-wide square there.
  const int32_t side = d < 1 ? heading - 512 : heading + 512;
  const int32_t px = sat(position.x + TableSin(side) * 4000.0);
  const int32_t pz = sat(position.z + TableCos(side) * 4000.0);
  const int32_t g = aircraftGroundMin(sat(int64_t{px} - 4000), sat(int64_t{px} + 4000),
                                      sat(int64_t{pz} - 4000), sat(int64_t{pz} + 4000));
  // The craft keeps route 3 when that ground is not above it (g >= y) or when the probed height is
  // already at least as high as that ground (h <= g).
  if (g >= position.y || h <= g) {
    route = 3;
    return;
  }
  // Otherwise it turns in place a sixteenth of a turn toward that side, first raising its held
  // height to the probe height if that is higher.
  wantedHeading = (d < 1 ? heading - 256 : heading + 256) & 4095;
  if (h < wantedY) {
    wantedY = h;
    hold = 1;
  }
  route = 8;
}

void AircraftUnit::NextStep() {
  previousRoute = route;
  // Within 400 units the craft hovers (route 0) and reports any goal; otherwise it plans the next
  // leg from where it is.
  if (distance < kArrival) {
    route = 0;
    if (hasGoal) Arrive();
  } else {
    Plan(target);
  }
}

void AircraftUnit::Steer() {
  lastDistance = distance;
  distance = sat(horizontal(position, target));
  const int32_t toward = HeadingTo(position, target);
  int32_t h = kNoHeight;
  const int32_t ahead = ProbeAhead(heading, distance, &h);
  probeHeight = h;
  const int32_t direct = roundToInt32(
      std::atan2(static_cast<double>(position.y) - target.y, static_cast<double>(distance)) *
      kAngleScale);
  // The climb angle is the steepest of the terrain probe and the direct line to the target, and
  // never a dive steeper than -512 (an eighth of a turn).
  climb = std::max({ahead, -512, direct});
  ++ticks;
  const double a = Accel();
  const double s = std::sqrt(static_cast<double>(vx) * vx + static_cast<double>(vz) * vz);
  switch (route) {
    case 0: {
      // Entering the hover resets its state once: the hover height becomes the present height, and
      // horizontal motion and the idle count are cleared.
      if (previousRoute != 0) {
        hoverPhase = 0;
        thrust = 0.0;
        target.y = position.y;
        vx = vz = 0.0f;
        ticks = 0;
        previousRoute = 0;
      }
      // The phase advances 204 per tick, about 20 ticks per bob, moving the held height ±8 units
      // around target.y.
      hoverPhase = (hoverPhase + 204) & 4095;
      hold = 1;
      wantedY = sat(static_cast<double>(target.y) - truncToInt32(8.0 * TableSin(hoverPhase)));
      const bool staysPut = AICoreLink::Behavior(aiCore.get()) == kStand ||
                            AICoreLink::Trait(aiCore.get(), kBravery) == 100;
      const bool wanders = type == E_RAVEN || type == E_FIGHTER || type == E_UFO;
      // Only ravens, fighters and UFOs wander. They do so after guppy_idle_time hover ticks, in
      // single player, with no goal, and when neither standing nor at bravery 100.
      if (ticks > gValues.guppy_idle_time && !clientServices().Multiplayer() && !staysPut &&
          wanders && !hasGoal) {
        Wander();
      }
      break;
    }
    case 1: {
      if (previousRoute != 1) {
        hold = 1;
        wantedY = position.y;
        previousRoute = 1;
      }
      const double s2 = static_cast<double>(vx) * vx + static_cast<double>(vz) * vz;
      // Braking ends once horizontal speed falls to about 0.49 (squared speed 0.24 or less).
      if (s2 <= 0.24) {
        thrust = 0.0;
        NextStep();
      } else {
        // Negative thrust along the direction of motion, half the speed but at most Accel, slows
        // the craft.
        thrust = std::clamp(-std::sqrt(s2) / 2.0, -a, a);
        thrustHeading = roundToInt32(std::atan2(static_cast<double>(vx), vz) * kAngleScale) & 4095;
      }
      break;
    }
    case 3:
      if (distance < kArrival) {
        NextStep();
        break;
      }
      if (previousRoute != 3) previousRoute = 3;
      // ticks counts since the last hover entry. If the target is still growing farther after
      // 8192/TurnRate ticks (512 ticks for a turn rate of 16), the craft brakes and replans.
      if (ticks > 8192 / TurnRate() && distance > lastDistance) {
        route = 1;
        break;
      }
      thrust = ApproachThrust(distance, s, a);
      wantedHeading = toward;
      thrustHeading = heading;
      // Forward thrust lets the climb angle set height; braking holds the higher of the present
      // and probe heights.
      if (thrust > 0) {
        hold = 0;
      } else {
        hold = 1;
        wantedY = std::min(position.y, probeHeight);
      }
      break;
    case 7:
      // Arrival here also needs a vertical speed under 5, so the craft does not stop while still
      // climbing or sinking.
      if (distance < kArrival && std::abs(velocity[1]) < 5) {
        NextStep();
        break;
      }
      // Half of the integer Accel; the thrust points at the target, whatever the heading.
      thrust = ApproachThrust(distance, s, static_cast<double>(Accel() / 2));
      thrustHeading = toward;
      break;
    case 8:
      // The turn in place is done within 11 units of the wanted heading.
      if (std::abs(AngleDelta(heading, wantedHeading)) < 11) {
        NextStep();
        break;
      }
      thrust = 0.0;
      break;
    // An unknown route falls back to hovering.
    default:
      route = 0;
      break;
  }
}

void AircraftUnit::FlightModel() {
  const double a = Accel();
  const double t = thrust;
  previousThrust = t;
  double ay;
  double ah;
  if (hold) {
    const double e = static_cast<double>(wantedY) - position.y;
    // Wanted vertical speed is sqrt(|e|*a/2) toward the held height. For e=-800 and a=20 it is
    // -89.4, limited to a vertical change of Accel/2 per tick.
    const double w = (e < 0 ? -1.0 : (e > 0 ? 1.0 : 0.0)) * std::sqrt(std::fabs(e) * a / 2.0);
    const double halfA = static_cast<double>(Accel() / 2);
    ay = std::clamp(w - vy, -halfA, halfA);
    // Horizontal thrust gets what remains of the acceleration budget. For a=20 and ay=10 that is
    // sqrt(300), about 17.3.
    const double lim = std::sqrt(std::max(a * a - ay * ay, 0.0));
    ah = std::clamp(t, -lim, lim);
  } else {
    // Without a held height, the thrust splits along the climb angle; a positive climb gives
    // negative ay, which is upward.
    ay = -TableSin(climb) * t;
    ah = TableCos(climb) * t;
  }
  const double fx = vx;
  const double fy = vy;
  const double fz = vz;
  const double v = std::sqrt(fx * fx + fy * fy + fz * fz);
  const double h = std::sqrt(fx * fx + fz * fz);
  const double k = drag;
  // All horizontal speed is turned toward thrustHeading before drag. Drag removes v/drag of each
  // component, in proportion to the full 3D speed.
  vx = static_cast<float>(TableSin(thrustHeading) * (h + ah) - v * fx / k);
  vz = static_cast<float>(TableCos(thrustHeading) * (h + ah) - v * fz / k);
  vy = static_cast<float>(fy + ay - v * fy / k);
  // A non-finite velocity (for example from a huge drag ratio) is reset to rest so it cannot
  // spread into positions.
  if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(vz)) vx = vy = vz = 0.0f;
  forward = TableCos(heading) * vz + TableSin(heading) * vx;
  const int32_t stall = Stall();
  const int32_t turn = TurnRate();
  // At or below stall speed the craft flies like a hovercraft: it stays level and banks and flaps
  // from the thrust direction and the turn still needed.
  if (forward <= stall) {
    pitch = pitchHold.Apply(pitch, 0);
    const int32_t goalBank =
        truncToInt32(512.0 * TableSin(AngleDelta(heading, thrustHeading)) * t / a);
    // Bank moves at most 30 units per tick toward 512*sin(heading-to-thrust
    // difference)*thrust/Accel.
    bankState.bank += std::clamp(goalBank - bankState.bank, -30, 30);
    const int32_t q = std::clamp(AngleDelta(heading, wantedHeading), -turn, turn);
    // Flaps sink with forward speed (682 at stall speed) and split by up to ±341 with the clamped
    // turn; dropship flaps are centred on 1024.
    const int32_t p = truncToInt32(forward * 682.0 / stall);
    const int32_t r = q * 341 / turn;
    const int32_t base = type == E_DROPSHIP ? 1024 : 0;
    leftFlap = StepToward(leftFlap, sat(int64_t{base} - p - r));
    rightFlap = StepToward(rightFlap, sat(int64_t{base} - p + r));
  } else {
    // Above stall speed the craft pitches along its flight path and banks into the turn, and its
    // flaps return to rest.
    const int32_t wanted =
        roundToInt32(std::atan2(-static_cast<double>(velocity[1]), forward) * kAngleScale);
    pitch = pitchHold.Apply(pitch, wanted);
    bankState.Turn(heading, wantedHeading);
    const int32_t rest = type == E_DROPSHIP ? 0 : -1024;
    leftFlap = StepToward(leftFlap, rest);
    rightFlap = StepToward(rightFlap, rest);
  }
  // In its first 30 ticks of age a craft snaps to the wanted heading; after that it turns at its
  // turn rate.
  if (age >= 30) {
    PhysicalObject::TurnToward(wantedHeading);
  } else {
    heading = wantedHeading & 4095;
  }
  velocity[0] = roundToInt32(vx);
  velocity[1] = roundToInt32(vy);
  velocity[2] = roundToInt32(vz);
}

MsgWord AircraftUnit::HandleMessage(int32_t kind, const MsgArgs& a) {
  MsgWord r = Unit::HandleMessage(kind, a);
  // The core sees every message, but its answer is used only when the unit's own answer is 0.
  const MsgWord ai = AICoreLink::OnMessage(aiCore.get(), kind, a);
  if (r == 0) r = ai;
  switch (kind) {
    case MSG_DAMAGE:
    case MSG_EDAMAGE:
      // Damage moves a goal-free craft that has a core: in multiplayer its clearance rises 10000
      // units, and in single player it wanders.
      if (!hasGoal && aiCore) {
        if (clientServices().Multiplayer()) {
          clearance = sat(int64_t{clearance} - 10000);
        } else {
          Wander();
        }
      }
      break;
    case MSG_GUPPYDEST: {
      const int32_t x = static_cast<int32_t>(a[0]);
      const int32_t z = static_cast<int32_t>(a[2]);
      // Arguments are x at 0, z at 2 and the goal id at 3; the height comes from the clearance at
      // that point.
      GoTo({x, ClearanceAt(x, z, modelSize), z}, static_cast<int32_t>(a[3]));
      // Set after GoTo, so the trip counts as having a goal even when a[3] is negative.
      hasGoal = 1;
      break;
    }
    case MSG_SCRIPTEVENT:
      // Event 54 asks unit a[1] to attach to this ship; event 55 marks for release either all
      // cargo (a[1] is this ship) or the one cargo unit a[1].
      if (a[0] == 54) {
        IdRegistry::SendToId(static_cast<int32_t>(a[1]), MSG_DROPSHIPATTACH,
                             reinterpret_cast<MsgWord>(static_cast<PhysicalObject*>(this)), 1);
      } else if (a[0] == 55) {
        for (CargoSlot& c : cargo) {
          if (c.id != -1 && (a[1] == id || a[1] == c.id)) c.release = 1;
        }
      }
      break;
    case MSG_NEXTDEST:
      GoTo({static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]), static_cast<int32_t>(a[2])},
           -1);
      break;
    case MSG_OBJECTGONE:
      for (CargoSlot& c : cargo) {
        // Slots of the vanished object are emptied, duplicates included.
        if (c.id == static_cast<int32_t>(a[0])) c = CargoSlot{};
      }
      break;
    default:
      break;
  }
  return r;
}

bool AircraftUnit::Update() {
  if (type == E_UFO) spin = (spin + kUfoSpin) & 4095;
  AICoreLink::Tick(aiCore.get(), true);
  // On the first update the craft is placed above the ground, once: 2000 units for a standing
  // non-dropship, otherwise the profile's cruise height.
  if (!started) {
    started = 1;
    const bool stand = AICoreLink::Behavior(aiCore.get()) == kStand && type != E_DROPSHIP;
    const int64_t above = stand ? 2000 : profile.cruise;
    position.y = sat(int64_t{aircraftGroundHeight(position.x, position.z)} - above);
    target.y = position.y;
    wantedY = position.y;
  }
  // A goal that arrives while the craft hovers gets a route at once, rather than waiting for
  // NextStep.
  if (hasGoal && route == 0) Plan(target);
  if (type == E_DROPSHIP) {
    // Cargo whose object is gone is forgotten; one release every 120 ticks.
    for (CargoSlot& c : cargo) {
      if (c.id != -1 && !objectOfId(c.id)) c = CargoSlot{};
    }
    const uint32_t now = clientServices().GameTicks();
    // The unsigned difference stays correct when the tick counter wraps. lastRelease changes only
    // on a release, so the next marked cargo leaves as soon as 120 ticks have passed.
    if (now - lastRelease >= kReleaseInterval) {
      for (CargoSlot& c : cargo) {
        if (c.id != -1 && c.release) {
          IdRegistry::SendToId(c.id, MSG_DROPSHIPDETATCH);
          c = CargoSlot{};
          lastRelease = now;
          break;
        }
      }
    }
    // Without a goal of its own the ship heads for the first cargo's
    // destination; once there it hovers until that cargo is let go.
    if (!hasGoal) {
      for (const CargoSlot& c : cargo) {
        if (c.id == -1) continue;
        // The ship re-targets only when the first cargo's destination differs from its target, so
        // hovering there does not restart the trip every tick.
        if (target.x != c.destination.x || target.z != c.destination.z) GoTo(CargoStop(c), -1);
        break;
      }
    }
  }
  // Steer must run before FlightModel, which uses the thrust and headings it sets; Unit::Update
  // then runs on the rounded velocity.
  Steer();
  FlightModel();
  const bool keep = Unit::Update();
  engine.Update(alive != 0);
  return keep;
}
