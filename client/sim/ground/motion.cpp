// One step of motion of a physical object: the drive, gravity, the advance
// by the velocity, the ground (a trajectory walk, or ground following with
// walls) and the other objects.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "client/core/client_services.h"
#include "client/core/console.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/sfx.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/city_buildings.h"
#include "client/sim/ground/drive.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/ground/ground_probe.h"
#include "client/sim/ground/motion.h"
#include "client/sim/ground/platform_mesh.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/sim/unit.h"
#include "client/util/call_probe.h"
#include "client/util/random.h"
#include "client/util/stand_ins.h"

namespace {
// Bits of motionFlags as this file reads them: which ground handling Move picks, whether other
// objects are collided with, and how a collision is met.
constexpr uint32_t kFlagNoTrace = 0x8;
constexpr uint32_t kFlagCollides = 0x20;
constexpr uint32_t kFlagClimber = 0x80;
constexpr uint32_t kFlagFollower = 0x100;
constexpr uint32_t kFlagKeepsRise = 0x1000;
constexpr uint32_t kFlagNoTrace2 = 0x2000;
constexpr uint32_t kFlagStopAtFirst = 0x4000;
constexpr uint32_t kFlagNoCollide = 0x8000;

// 1024 random headings, filled on first use; Motion::Reset has them drawn afresh.
int32_t gWander[1024];
bool gWanderReady = false;
// The last eight places Rescue moved an object to, with the oldest overwritten first; gRescueNext
// wraps through & 7.
WorldPoint gRescueRing[8];
int32_t gRescueNext = 0;

constexpr int32_t kPlatformReach = 2000;
constexpr int32_t kPitchStep = 10;
constexpr uint32_t kSteepChangeGap = 30;
constexpr int32_t kSteepChanges = 4;
constexpr int32_t kWallSoundGap = 120;
constexpr uint32_t kBreakableFace = 0x6;
// A building face bumped takes the damage of this type; the player's bump
// sounds "bumpwall.wav".
constexpr int32_t kWallBumpType = 20;
constexpr int32_t kWallBumpSound = 83;
constexpr int32_t kUnbreakableCity = 11;
constexpr int32_t kSinkingCity = 20;
constexpr int32_t kSinkLevel = -9601;
// The player's wall bump sound plays at most once per 120 ticks. The flag lets the first play go
// at any tick count.
uint32_t gLastWallSound = 0;
bool gWallSoundPlayed = false;

// Saturates to the int32 range, so a position plus a large velocity stops at the edge instead of
// wrapping.
int32_t sat(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t wanderHeading(int32_t index) {
  if (!gWanderReady) {
    for (int32_t& h : gWander) h = randomNext() & 4095;
    gWanderReady = true;
  }
  return gWander[index & 1023];
}

bool groundVehicle(int32_t type) {
  return type == E_HTANK || type == E_TRANSPORT || type == E_HFREIGHT;
}

// The horizontal part of a polygon's normal, as a unit vector; false when
// the polygon is flat.
bool horizontalNormal(const MeshPolygon* p, double* nx, double* nz) {
  const double len = std::sqrt(static_cast<double>(p->nx) * p->nx + static_cast<double>(p->nz) * p->nz);
  if (len <= 0) return false;
  *nx = p->nx / len;
  *nz = p->nz / len;
  return true;
}

// The steep-ground counter (the object's three rescue words): how often the
// steep triangle under the object changed with under 30 ticks between
// changes. True past 4 such changes.
bool noteSteep(PhysicalObject& o, const MeshPolygon* triangle) {
  // The triangle's address marks it, and staying on the same triangle counts nothing. Unsigned
  // tick differences stay right across wraparound. Example: with the counter at 0, five more
  // changes each under 30 ticks after the last bring it to 5 and return true.
  const int32_t mark = static_cast<int32_t>(reinterpret_cast<uintptr_t>(triangle) & 0x7FFFFFFF);
  if (mark == o.rescueWords[2]) return false;
  const uint32_t now = clientServices().GameTicks();
  const uint32_t gap = now - static_cast<uint32_t>(o.rescueWords[1]);
  o.rescueWords[0] = gap < kSteepChangeGap ? o.rescueWords[0] + 1 : 0;
  o.rescueWords[1] = static_cast<int32_t>(now);
  o.rescueWords[2] = mark;
  return o.rescueWords[0] > kSteepChanges;
}
}  // namespace

namespace {
// A unit's cylinder that carries a contact reaction (an elevator's car, a
// rail car) is a platform: a ground follower in reach stands on it when its
// mesh has a floor under the follower.
void platformContact(PhysicalObject& mover, int32_t, PhysicalObject* owner, bool, int32_t,
                     int32_t) {
  // Every other argument is ignored: the follower tries to stand on the owner, and StandOn
  // decides.
  mover.StandOn(owner);
}
[[maybe_unused]] const bool gPlatformContactInstalled =
    (setContactReaction(&platformContact), true);
}  // namespace

namespace Motion {
void Reset() {
  gWanderReady = false;
  gRescueNext = 0;
  for (WorldPoint& p : gRescueRing) p = WorldPoint{0, 0, 0};
}
const WorldPoint* RescueRing() {
  return gRescueRing;
}
}  // namespace Motion

void PhysicalObject::Move(int32_t ignoreId) {
  // The order is drive, gravity, advance from saved, then the ground handling the flags choose,
  // then OnHalt if the object stopped.
  if (!moving) return;
  // The glow editor holds the player still.
  const bool held = gConsole.glowEdit && isPlayer;
  if (drive && !held) {
    if (status & kStatusJumpJet) {
      groundState = 0;
    } else {
      drive->Update();
      // A push from VehicleBump sets the speed for its ticks and stops the object when it runs
      // out.
      if (pushTicks > 0) {
        speed = pushSpeed;
        if (--pushTicks == 0) speed = 0;
      }
    }
    SetVelocity(nullptr);
  }
  if (gravity != 0 && !held) {
    const int32_t before = velocity[1];
    velocity[1] = sat(int64_t{velocity[1]} + gravity);
    if (terminalVelocity > 0 && velocity[1] > terminalVelocity) velocity[1] = terminalVelocity;
    // The vertical velocity crossing from negative to zero or more marks the apex. OnApex may stop
    // the object, and then it does not advance at all.
    if (before < 0 && velocity[1] >= 0) {
      OnApex();
      if (!moving) return;
    }
  }
  // saved is the spot that RestorePosition and the wall push-out return to.
  saved = position;
  position.x = sat(int64_t{position.x} + velocity[0]);
  position.y = sat(int64_t{position.y} + velocity[1]);
  position.z = sat(int64_t{position.z} + velocity[2]);

  if (motionFlags & kFlagNoTrace) {
    MoveAndCollide(this, ignoreId);
  } else if (motionFlags & kFlagFollower) {
    // platform is whatever the previous step's collisions left. MoveAndCollide clears it, and the
    // installed contact reaction may set it again.
    if (platform) platform->MoveWithPlatform(&position);
    MoveAndCollide(this, ignoreId);
    // A still, grounded, non-player follower off any platform goes back to where it was instead of
    // drifting, and skips the wall and ground test.
    const bool parked = speed == 0 && groundState == 1 && !platform && !isPlayer &&
                        type != E_HTANK && type != E_HFREIGHT;
    if (parked) {
      position = saved;
    } else {
      SlideAlongWall();
    }
    if (slideTimer > 0) --slideTimer;
  } else {
    if (!(motionFlags & kFlagNoTrace2)) {
      Trajectory t;
      t.Init(saved, position, 1);
      int32_t r = 0;
      // Steps until the walk hits a polygon (1) or reaches the end (2); only a hit changes the
      // position.
      while ((r = t.Step()) == 0) {
      }
      if (r == 1) {
        position = t.hitPoint;
        trajectoryHit = t.hit;
        moving = OnTrajectoryHit() ? 1 : 0;
      }
    }
    MoveAndCollide(this, ignoreId);
  }
  if (!moving) OnHalt();
}

void PhysicalObject::MoveWithPlatform(WorldPoint* point) const {
  point->x = sat(int64_t{point->x} + velocity[0]);
  point->y = sat(int64_t{point->y} + velocity[1]);
  point->z = sat(int64_t{point->z} + velocity[2]);
}

bool PhysicalObject::StandOn(PhysicalObject* candidate) {
  if (!candidate || !(motionFlags & kFlagFollower) || !probe || (motionFlags & kFlagNoCollide))
    return false;
  const PlatformMesh* mesh = PlatformMeshes::Of(candidate->CollisionModel());
  if (!mesh) return false;
  int32_t ceiling = 0;
  // PlatformContact fills groundHeight and the wall list, and only a floor with no walls counts.
  // Elevators also need that floor within 2000 of y; other platforms take it at any height.
  const int32_t floor =
      GroundHash::PlatformContact(mesh->view(), mesh->records, candidate->transform, *this, &ceiling);
  if (floor != 1 || wallCount != 0) return false;
  const bool near = std::llabs(int64_t{groundHeight} - position.y) < kPlatformReach;
  if (!near && candidate->type == E_ELEVATOR) return false;
  platform = candidate;
  platformTop = groundHeight;
  return true;
}

void PhysicalObject::FollowGroundPitch() {
  if (!probe || groundState == 0) return;
  // Turns at most 10 steps per call toward the probe's pitch, wrapping into 0..4095.
  const int32_t delta = AngleDelta(pitch, probe->Pitch(position.y));
  pitch = (pitch + std::clamp(delta, -kPitchStep, kPitchStep)) & 4095;
}

bool PhysicalObject::OnTrajectoryHit() {
  groundRecord = trajectoryHit;
  // With bit 0x2 alone, a vertical speed under 240 ends the motion; otherwise these bits bounce
  // and keep the object going. Without any of them, a hit stops it.
  if (motionFlags & (0x2 | 0x40 | 0x800)) {
    if ((motionFlags & 0x2) && !(motionFlags & 0x800) && std::abs(velocity[1]) < 240) return false;
    return Bounce();
  }
  return false;
}

bool PhysicalObject::Bounce() {
  // 0x800 keeps 0.8 of the reflected velocity, 0x2 alone keeps 0.2, else all of it is kept.
  const float factor = (motionFlags & 0x800) ? 0.8f : (motionFlags & 0x2) ? 0.2f : 1.0f;
  GroundHash::ReflectVelocity(static_cast<const MeshPolygon*>(trajectoryHit), velocity, factor);
  bounced = 1;
  return true;
}

void PhysicalObject::RestorePosition() {
  position = saved;
}

void PhysicalObject::CountStuck(bool blocked) {
  // Adds 2 per blocked step and takes 1 per free one, never going below 0. Example: from 0, 61
  // blocked steps reach 122 and rescue.
  stuckCount = blocked ? sat(int64_t{stuckCount} + 2) : std::max(0, stuckCount - 1);
  if (stuckCount > 120) Rescue();
}

void PhysicalObject::CountWallStuck(bool blocked) {
  if (blocked) {
    // Adds 4 per blocked step, so 31 in a row (124) rescue.
    wallStuckCount = sat(int64_t{wallStuckCount} + 4);
    rescueState = 3;
  } else {
    wallStuckCount = std::max(0, wallStuckCount - 1);
  }
  if (wallStuckCount > 120) Rescue();
}

void PhysicalObject::ClearStuck() {
  rescueState = 0;
  stuckCount = 0;
  wallStuckCount = 0;
}

void PhysicalObject::Rescue() {
  stuckCount = 0;
  wallStuckCount = 0;
  // rescueState is set and the counters are cleared even when the object is then left where it is.
  rescueState = 2;
  if ((motionFlags & kFlagNoCollide) || (status & kStatusHoverJet)) return;
  // The nearest node of the navigation graph; without one, far above the
  // origin.
  const int32_t from[3] = {position.x, position.y, position.z};
  int32_t node[3];
  position = NavLink::NearestNode(from, node) ? WorldPoint{node[0], node[1], node[2]}
                                              : WorldPoint{0, -160000, 0};
  gRescueRing[gRescueNext] = position;
  gRescueNext = (gRescueNext + 1) & 7;
  moving = 1;
  saved = position;
  groundState = 1;
}

void PhysicalObject::SlideAlongWall() {
  turnedAlongWall = 0;
  bouncedBack = 0;
  const MeshPolygon* ground = nullptr;
  // GroundContact refills wallCount, walls and groundHeight; 2 is the steep case that noteSteep
  // counts.
  const int32_t contact = GroundHash::GroundContact(*this, &ground);
  // The object is airborne unless one of the cases below puts it on the ground.
  groundState = 0;
  if (wallCount == 0) {
    if (contact == 2 && ground && position.y >= groundHeight) {
      double nx = 0, nz = 0;
      if (horizontalNormal(ground, &nx, &nz)) {
        // Steep ground under it: the object is pushed 60 units out along the slope's horizontal
        // normal, put on the ground and stopped.
        position.x = sat(int64_t{position.x} + std::lround(nx * 60));
        position.z = sat(int64_t{position.z} + std::lround(nz * 60));
      }
      position.y = groundHeight;
      speed = 0;
      groundState = 2;
      rescueState = 1;
      if (noteSteep(*this, ground)) {
        Rescue();
        rescueWords[0] = rescueWords[1] = rescueWords[2] = 0;
      }
    } else {
      CountWallStuck(false);
      int32_t h = groundHeight;
      const bool onPlatform = platform != nullptr;
      // y grows downward, so the smaller of ground height and platform top is the higher surface,
      // and the object lands on that.
      if (onPlatform && platformTop < h) h = platformTop;
      if ((contact == 1 || onPlatform) && position.y >= h) {
        position.y = h;
        if (!(motionFlags & kFlagKeepsRise)) velocity[1] = 0;
        groundState = 1;
      }
    }
  } else {
    RestorePosition();
    CountWallStuck(true);
    if (!(motionFlags & kFlagNoCollide)) {
      jump = 0;
      velocity[1] = 0;
      const MeshPolygon* wall = nullptr;
      for (int32_t i = 0; i < wallCount && i < 4; ++i) {
        const auto* p = static_cast<const MeshPolygon*>(walls[i]);
        if (!p) continue;
        // Only walls the horizontal velocity runs into (a negative dot with the normal) count, and
        // the first such wall is the one slid along.
        const double dot = static_cast<double>(velocity[0]) * p->nx + static_cast<double>(velocity[2]) * p->nz;
        if (dot >= 0) continue;
        if (!wall) wall = p;
        // A breakable building face takes the bump.
        if ((p->flags & kBreakableFace) == kBreakableFace && gGame.city != kUnbreakableCity) {
          TheCityBuildings().OnHitBuilding(
              static_cast<int32_t>(p->flags >> 16) % CityBuildings::kCount, kWallBumpType, id);
        }
      }
      double nx = 0, nz = 0;
      if (wall && !clearDirection && horizontalNormal(wall, &nx, &nz)) {
        // 651.8984 is 4096 / 2π, so wallHeading is the normal's heading; nch is 2048 less the
        // heading's angle from it.
        const int32_t wallHeading = roundToInt32(std::atan2(nx, nz) * 651.8984);
        const int32_t delta = AngleDelta(heading, wallHeading);
        const int32_t nch = 2048 - delta;
        // pct is half the speed. Example: nch 800 at speed 100 gives pct 50 and a turn of 224 * 50
        // * 2 / 100 = 224.
        const int64_t pct = int64_t{speed} * 100 / 200;
        if (slideTimer > 0) {
          heading = (heading + randomNext() % 2048 - 1024) & 4095;
          turnedAlongWall = 1;
        } else if (speed > 0 && nch >= 683 && nch <= 1023 && !isPlayer) {
          heading = (heading + static_cast<int32_t>((1024 - nch) * pct * 2 / 100)) & 4095;
          turnedAlongWall = 1;
        } else if (speed > 0 && 4096 - nch >= 683 && 4096 - nch <= 1023 && !isPlayer) {
          heading = (heading - static_cast<int32_t>((1024 - (4096 - nch)) * pct * 2 / 100)) & 4095;
          turnedAlongWall = 1;
        } else {
          if (isPlayer) {
            const uint32_t now = clientServices().GameTicks();
            if (!gWallSoundPlayed || now - gLastWallSound >= kWallSoundGap) {
              gWallSoundPlayed = true;
              gLastWallSound = now;
              Sfx::Play3D(kWallBumpSound, position.x, position.y, position.z, false);
            }
          }
          bouncedBack = 1;
          double ratio = (1024.0 - std::abs(delta)) / 1024.0;
          if (speed < 0) ratio = -ratio;
          // Example: speed 100 with delta 0 gives ratio 1 and speed 75; with |delta| 2048 the
          // ratio is -1, and the object backs off at -75.
          speed = roundToInt32((speed - speed / 4) * ratio);
        }
        // Push away from the wall: the nearest distance that is clear.
        const WorldPoint from = saved;
        bool placed = false;
        // Tries 40, 60 and so on up to 280 units out along the normal from saved. A spot with no
        // wall and no steep ground is kept; otherwise the object stays at saved.
        for (int32_t d = 40; d < 300 && !placed; d += 20) {
          position.x = sat(int64_t{from.x} + std::lround(nx * d));
          position.z = sat(int64_t{from.z} + std::lround(nz * d));
          position.y = from.y;
          const MeshPolygon* g = nullptr;
          const int32_t c = GroundHash::GroundContact(*this, &g);
          placed = wallCount == 0 && c != 2;
        }
        if (!placed) position = from;
      } else {
        // No wall faced, or clearDirection set: the object just stops.
        speed = 0;
      }
    }
  }
  // Any y above 0 ends in a rescue.
  if (position.y > 0) Rescue();
}

void MoveAndCollide(PhysicalObject* o, int32_t ignoreId) {
  if (o->team == 4 || (o->motionFlags & kFlagNoCollide) || (o->status & kStatusJumpJet)) return;
  o->platform = nullptr;
  if (o->gridEntry) {
    UnitGrid().Update(o->gridEntry);
    // This city's floor gives way: whatever falls through is gone.
    if (gGame.city == kSinkingCity && o->position.y > kSinkLevel && !(o->isPlayer && o->HasSpeedLevel())) {
      PodLink::DestroyById(o->id);
      return;
    }
  }
  if (!(o->motionFlags & kFlagCollides)) return;
  o->collided = 0;
  if (o->motionFlags & kFlagStopAtFirst) {
    GridEntry* hit = nullptr;
    if (UnitGrid().FindCollision(*o, &hit, ignoreId)) {
      o->moving = 0;
      o->collider = hit;
    }
    return;
  }
  if (!UnitGrid().CollideNeighbours(*o, ignoreId) || !o->collider || !o->collider->object) {
    o->CountStuck(false);
    return;
  }
  PhysicalObject* other = o->collider->object;
  const bool barrier = other->type == E_SHIELDBARRIER;
  // A rising pod with keeps-rise passes through others, unless they are a shield barrier.
  const bool rising = o->type == E_VORANPOD && (o->motionFlags & kFlagKeepsRise) && o->velocity[1] < 0;
  const bool blocked = barrier || !rising;
  o->CountStuck(blocked);
  if (other->type == E_ELEVATOR && !clientServices().Multiplayer() &&
      (o->type == 1 || (o->type >= 7 && o->type <= 10) || o->type == E_TOWER)) {
    IdRegistry::SendDamage(o->id, other->id, E_ELEVATOR, 10000, 0, 0, 0, false);
  }
  if (o->motionFlags & kFlagClimber) {
    // collisionTop less than position.y means the object sits lower than the other's top, so this
    // is a side hit; otherwise the object is set on top.
    if (o->collisionTop < o->position.y) {
      if (blocked) {
        o->OnWallHit(other);
        // The side-step may have cleared the other: only a collision found
        // again from there undoes it.
        GridEntry* entry = o->collider;
        o->collided = 0;
        if (entry) entry->Collide(*o, false);
      }
      if (barrier) {
        o->RestorePosition();
        // A barrier throws a climber back: its position is restored, and its speed is reversed to
        // at least 40.
        o->speed = -std::max(std::abs(o->speed), 40);
      } else if (blocked && o->collided && !groundVehicle(o->type)) {
        o->RestorePosition();
      }
    } else {
      o->position.y = o->collisionTop;
    }
    return;
  }
  if (o->collisionTop < o->position.y) {
    o->RestorePosition();
  } else {
    o->position.y = o->collisionTop;
  }
  o->moving = 0;
}

void PhysicalObject::OnWallHit(PhysicalObject* other) {
  // Non-followers wander: they are put back, with speed 20 on the first bump and then +1 per bump.
  // They get a new wander heading on every eighth bump, the first included.
  if (!(motionFlags & kFlagFollower)) {
    RestorePosition();
    speed = bumpCount == 0 ? 20 : sat(int64_t{speed} + 1);
    if (bumpCount % 8 == 0) wanderHeading = ::wanderHeading(randomNext());
    ++bumpCount;
    heading = wanderHeading;
    velocity[0] = roundToInt32(static_cast<double>(TableSin(heading)) * speed);
    velocity[2] = roundToInt32(static_cast<double>(TableCos(heading)) * speed);
    return;
  }
  groundState = 1;
  if (!other) return;
  // Ground vehicles push tanks, or in single player send 10000 damage for the listed types,
  // instead of side-stepping.
  if (groundVehicle(type)) {
    if (other->type == E_HTANK) {
      VehicleBump(other);
    } else if (!clientServices().Multiplayer() &&
               ((other->type >= 7 && other->type <= 10) || other->type == E_TOWER)) {
      IdRegistry::SendDamage(other->id, id, type, 10000, 0, 0, 0, false);
    }
    return;
  }
  if (other->type == E_SHIELDBARRIER) speed = 0;
  const auto side = [&](int32_t angle) {
    return WorldPoint{sat(int64_t{saved.x} + roundToInt32(static_cast<double>(TableSin(angle)) * speed)),
                      saved.y,
                      sat(int64_t{saved.z} + roundToInt32(static_cast<double>(TableCos(angle)) * speed))};
  };
  // Side-steps a quarter turn left or right of saved by the speed, to whichever spot lies farther
  // from the other. Equal distances, as at speed 0, pick right.
  const WorldPoint left = side(heading - 1024), right = side(heading + 1024);
  auto dist2 = [&](const WorldPoint& p) {
    const int64_t dx = int64_t{p.x} - other->position.x, dz = int64_t{p.z} - other->position.z;
    return dx * dx + dz * dz;
  };
  position = dist2(left) > dist2(right) ? left : right;
  velocity[1] = 0;
  jump = 0;
}

void PhysicalObject::VehicleBump(PhysicalObject* other) {
  if (!other || pushTicks != 0 || other->pushTicks != 0 || !other->alive) return;
  const int32_t bearing = BearingTo(other, nullptr) & 4095;
  // The other is pushed when it lies within 512 either side of straight ahead, else this one is. A
  // push lasts 30 ticks, at 40 when the pusher stood still, else at 0.
  PhysicalObject* pushed = (bearing < 512 || bearing > 3584) ? other : this;
  PhysicalObject* pusher = pushed == other ? this : other;
  pushed->pushTicks = 30;
  pushed->pushSpeed = pusher->speed == 0 ? 40 : 0;
}
