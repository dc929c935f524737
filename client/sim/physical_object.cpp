/*
 * Implements the behaviour every simulated object shares: identity and motion setup, teardown of
 * owned parts, geometry helpers, speed and turning, target tracking and the common message
 * handler. Init sets id, type and team, then derives the descriptor row and search flags from
 * them. Reset prepares a new life: hull, gravity and the ground probe. Remove frees the drive, the
 * tracker and optionally the probe, and can announce the departure. Across all objects, a
 * wander-heading table and an eight-entry rescue ring are filled or cleared by the first
 * construction. Other objects are reached by id through the registry, never by stored pointers.
 */
#include "client/sim/physical_object.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/render/random_table.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/in_range_receiver.h"
#include "client/sim/object_parts.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/rules.h"
#include "client/sim/sim_state.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

// Shared by all objects; each Reset takes the next heading from it, so objects set up together get
// different wander headings.
RandomTable gWanderTable;
// Read through RescueRingEntry, which wraps any index into its eight slots.
int32_t gRescueRing[8];
// Set by the first constructor so the table is filled and the ring cleared once per run;
// resetForTests clears it so the next construction does both again.
bool gSharedReady = false;

// A type that keeps its team when set up.
constexpr int32_t kTeamKeepingType = 105;
// The drive reports its heading as reached within this window; a driveless
// object turns by the same amount per call.
constexpr int32_t kTurnWindow = 140;
// Indestructible objects carry this maximum; it also marks an object whose
// destruction has been sent.
constexpr int32_t kNoMaximum = std::numeric_limits<int32_t>::max();

// Clamps a 64-bit sum into int32 range, so coordinate offsets pin at the limit instead of
// wrapping; for example INT32_MAX plus 1 stays INT32_MAX.
int32_t saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Keeps the low 32 bits of a message word as a signed value, so a word whose low half is all ones
// reads as -1.
int32_t word(MsgWord w) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(w)));
}

bool multiplayer() {
  return clientServices().Multiplayer();
}

// Reaches every script listener; callers with only two arguments send -1 as the third.
void sendToScript(int32_t kind, MsgWord a1, MsgWord a2, MsgWord a3 = -1) {
  MessageSystem::BroadcastToClass(MSG_SCRIPT, kind, a1, a2, a3);
}

// Joins the names of set bits 0..16 into one static buffer, each followed by a comma, so a mask of
// 0x101 gives "S_TEAM1,S_VORANPOD,". Every call overwrites the previous result, so print it before
// calling again.
const char* searchFlagNames(uint32_t mask) {
  static const char* const kNames[17] = {
      "S_TEAM1",  "S_TEAM2",  "S_TEAM3",    "S_TEAM4",  "S_TEAM1A", "S_TEAM2A",
      "S_TEAM3A", "S_TEAM4A", "S_VORANPOD", "S_MODULE", "S_MINE",   "S_HTANK",
      "S_BASED",  "S_TOWER",  "S_RAVEN",    "S_XMESH",  "S_STATICO"};
  static char buffer[256];
  buffer[0] = '\0';
  std::size_t used = 0;
  for (int32_t bit = 0; bit < 17; ++bit) {
    if ((mask & (1u << bit)) == 0) continue;
    const int n = std::snprintf(buffer + used, sizeof buffer - used, "%s,", kNames[bit]);
    // Stops at an encoding error or once the output reaches the end of the buffer, so `used` never
    // passes its size.
    if (n < 0 || used + static_cast<std::size_t>(n) >= sizeof buffer) break;
    used += static_cast<std::size_t>(n);
  }
  return buffer;
}

}  // namespace

namespace PhysicalShared {
int32_t NextWanderHeading() {
  return gWanderTable.Next();
}
// The mask maps any index, negative ones included, to a slot: 9 reads slot 1 and -1 reads slot 7.
int32_t RescueRingEntry(int32_t index) {
  return gRescueRing[index & 7];
}
void resetForTests() {
  gSharedReady = false;
}
}  // namespace PhysicalShared

namespace SearchFlags {
uint32_t For(int32_t type, int32_t team) {
  uint32_t flags = 0;
  switch (type) {
    case E_VORANPOD:
      flags = S_VORANPOD;
      break;
    case E_MODULE:
      flags = S_MODULE;
      break;
    case E_MINE1:
    case E_MINE2:
      flags = S_MINE;
      break;
    case E_HTANK:
    case E_TRANSPORT:
    case E_HFREIGHT:
      flags = S_HTANK;
      break;
    case E_BASED:
    case E_MONOD:
    case E_DUALD:
    case E_AIRD:
      flags = S_BASED;
      break;
    case E_TOWER:
      flags = S_TOWER;
      break;
    case E_RAVEN:
    case E_SPACESHIP:
    case E_AFREIGHT:
    case E_DROPSHIP:
    case E_FIGHTER:
    case E_UFO:
      flags = S_RAVEN;
      break;
    case E_OUTPOST:
    case E_JAMMER:
    case E_SHIELDGENERATOR:
    case E_ELEVATOR:
    case E_RADARSTATION:
    case E_NUKE:
      flags = S_STATICO;
      break;
    default:
      break;
  }
  if (team >= 0 && team <= 3) flags |= 1u << team;
  // Teams 4..6 and any other code add no team bit. For example, E_HTANK on team 8 gives S_HTANK |
  // 0x20, which is 0x820.
  if (team >= 7 && team <= 10) flags |= 0x10u << (team - 7);
  return flags;
}
}  // namespace SearchFlags

// Works in doubles and rounds each component before adding the origin with saturation, so a far
// origin cannot overflow a coordinate.
WorldPoint VectorFromAngles(const WorldPoint* origin, int32_t heading, int32_t pitch,
                            int32_t length) {
  const double len = length;
  const double cp = TableCos(pitch);
  WorldPoint v{roundToInt32(TableSin(heading) * cp * len), roundToInt32(-TableSin(pitch) * len),
               roundToInt32(TableCos(heading) * cp * len)};
  if (origin) {
    v.x = saturate(int64_t{v.x} + origin->x);
    v.y = saturate(int64_t{v.y} + origin->y);
    v.z = saturate(int64_t{v.z} + origin->z);
  }
  return v;
}

// Only the first construction fills the wander table and clears the rescue ring; later ones leave
// the shared state as it is.
PhysicalObject::PhysicalObject() {
  if (!gSharedReady) {
    RandomTable::Fill(gWanderTable, 0, 4096);
    std::memset(gRescueRing, 0, sizeof gRescueRing);
    gSharedReady = true;
  }
}

// Remove deletes these parts and nulls the pointers, so destroying a removed object deletes
// nothing twice.
PhysicalObject::~PhysicalObject() {
  delete drive;
  delete probe;
  delete tracker;
}

// Pods get no descriptor. A bullet is looked up by its subtype, the kind of shot, and hasTypeDesc
// records whether the lookup succeeded.
void PhysicalObject::lookUpTypeDesc() {
  hasTypeDesc = false;
  if (type == E_VORANPOD) return;
  hasTypeDesc = typeDesc.Fill(type == E_BULLET ? subtype : type, 0, 0);
}

void PhysicalObject::RecomputeSearchFlags() {
  searchFlags = SearchFlags::For(type, team);
}

// Type 105 keeps the team it already had. The descriptor and search flags are derived last,
// because both depend on the new type and team.
void PhysicalObject::Init(int32_t newId, int32_t newType, int32_t newSubtype, int32_t newTeam) {
  id = newId;
  type = newType;
  subtype = newSubtype;
  if (newType != kTeamKeepingType) team = newTeam;
  // A player's pod on team 4 marks the player as an observer; any other team clears that mark.
  if (type == E_VORANPOD && isPlayer) gPlayerIsObserver = team == 4;
  lookUpTypeDesc();
  RecomputeSearchFlags();
}

void PhysicalObject::Reset(int32_t verticalPush, uint32_t flags, int32_t a, int32_t b) {
  turretHeading = 0;
  turretPitch = 0;
  lastAttacker = 0;
  collider = nullptr;
  stuckCount = 0;
  wallStuckCount = 0;
  platform = nullptr;
  platformTop = 0;
  slideTimer = 0;
  std::memset(rescueWords, 0, sizeof rescueWords);
  std::memset(resetWords, 0, sizeof resetWords);
  resetParams[0] = a;
  resetParams[1] = b;
  maxHull = Rules::MaxHullForType(type);
  // In multiplayer HealthPercent returns damage unchanged, so a fresh object starts at 100 there
  // and at 0 lost hull otherwise.
  damage = multiplayer() ? 100 : 0;
  // This is minus half the span between extents[1] and extents[4]; with 0 and 200 the offset is
  // -100. Objects without extents get 0.
  heightOffset = extents ? saturate(-((int64_t{extents[4]} - extents[1]) / 2)) : 0;
  alive = 1;
  moving = 1;
  groundState = 0;
  wanderHeading = PhysicalShared::NextWanderHeading();
  motionFlags = flags;
  // The first matching bit wins: 0x1 uses the world's gravity, 0x10 uses a fixed 2 with a limit of
  // 160, 0x200 uses 4 plus a random step, and with none of these the object does not fall.
  if (flags & 0x1) {
    gravity = gValues.gravity;
    terminalVelocity = gValues.terminal_velocity;
  } else if (flags & 0x10) {
    gravity = 2;
    terminalVelocity = 160;
  } else if (flags & 0x200) {
    gravity = 4 + randomNext() % 2;
    terminalVelocity = gValues.terminal_velocity;
  } else {
    gravity = 0;
    terminalVelocity = 0;
  }
  // A reused element may still hold the probe of its previous life.
  delete probe;
  probe = nullptr;
  // A ground follower gets a probe and reports its destruction to scripts. Every other object
  // takes its full velocity from heading, pitch and speed. The nothrow allocation can leave probe
  // null, and the code that uses the probe checks for that first.
  if (flags & kMotionGroundFollower) {
    probe = new (std::nothrow) GroundProbe(type, isPlayer != 0);
    destroyNotify = 1;
    damageNotify = 0;
  } else {
    damageNotify = 0;
    destroyNotify = 0;
    SetVelocityFromAngles();
  }
  // The starting point is kept for EmitAreaEvent, which centres its blast there.
  saved = position;
  // The push is added after the angle-derived velocity, so it adds to any climb that the pitch
  // gives.
  velocity[1] = saturate(int64_t{velocity[1]} + verticalPush);
  word40 = 40;
  lookUpTypeDesc();
}

// The probe is freed first, then the departure is announced with the id, the object's address, its
// position's address and its handle. Announcing while the object is still whole lets listeners
// drop their references, such as trackers following this id. The tracker is stopped before it is
// deleted.
void PhysicalObject::Remove(bool broadcast, bool freeProbe) {
  if (freeProbe) {
    delete probe;
    probe = nullptr;
  }
  if (broadcast) {
    MessageSystem::BroadcastAll(MSG_OBJECTGONE, id, reinterpret_cast<MsgWord>(this),
                                reinterpret_cast<MsgWord>(&position), handle);
  }
  if (tracker) {
    tracker->Stop();
    delete tracker;
    tracker = nullptr;
  }
  delete drive;
  drive = nullptr;
}

void PhysicalObject::SetVelocityFromAngles() {
  const WorldPoint v = VectorFromAngles(nullptr, heading, pitch, speed);
  velocity[0] = v.x;
  velocity[1] = v.y;
  velocity[2] = v.z;
}

// With a vector only x and z are copied and the vertical speed is kept; setting the probe's cached
// speed to its maximum makes the probe recompute. Without a vector, a probe whose Update returns 0
// leaves the velocity as it was.
void PhysicalObject::SetVelocity(const int32_t* vector) {
  if (vector) {
    velocity[0] = vector[0];
    velocity[2] = vector[2];
    if (probe) probe->cachedSpeed = 0x7FFFFFFF;
    return;
  }
  if (probe && probe->Update(speed, heading) == 0) return;
  velocity[0] = roundToInt32(static_cast<double>(TableSin(heading)) * speed);
  velocity[2] = roundToInt32(static_cast<double>(TableCos(heading)) * speed);
}

// The player's team is mirrored globally, and the search flags are rebuilt because their team bits
// follow the team.
void PhysicalObject::SetTeam(int32_t t) {
  team = t;
  if (isPlayer) gPlayerTeam = t;
  RecomputeSearchFlags();
}

// The point lies `distance` ahead along the aim heading turned by `angle`, level with the object's
// own height.
void PhysicalObject::PointAhead(WorldPoint* out, int32_t angle, int32_t distance) const {
  if (!out) return;
  const WorldPoint v = VectorFromAngles(&position, AimHeading() + angle, 0, distance);
  *out = {v.x, position.y, v.z};
}

// Uses the body's pitch, not the turret's, plus the offset, and lifts the result by heightOffset
// to the object's aim height.
void PhysicalObject::PointAheadPitched(WorldPoint* out, int32_t angle, int32_t pitchOffset,
                                       int32_t distance) const {
  if (!out) return;
  WorldPoint v = VectorFromAngles(&position, AimHeading() + angle, pitch + pitchOffset, distance);
  v.y = saturate(int64_t{v.y} + heightOffset);
  *out = v;
}

// Squares are taken in double so large separations cannot overflow; objects 3 apart in x and 4 in
// z give 5. A null target gives 0.
int32_t PhysicalObject::DistanceTo(const PhysicalObject* other) const {
  if (!other) return 0;
  const double dx = static_cast<double>(other->position.x) - position.x;
  const double dy = static_cast<double>(other->position.y) - position.y;
  const double dz = static_cast<double>(other->position.z) - position.z;
  return roundToInt32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Zeroing both heights measures only the ground-plane distance.
int32_t PhysicalObject::DistanceXZTo(const PhysicalObject* other) const {
  if (!other) return 0;
  const WorldPoint a{position.x, 0, position.z};
  const WorldPoint b{other->position.x, 0, other->position.z};
  return IntDistance(a, b);
}

bool PhysicalObject::HasSpeedLevel() const {
  return isPlayer && !multiplayer() && gSpeedLevel != 0;
}

int32_t PhysicalObject::pitchTo(const PhysicalObject& other) const {
  const double dx = static_cast<double>(other.position.x) - position.x;
  const double dz = static_cast<double>(other.position.z) - position.z;
  const double dy = static_cast<double>(position.y) - other.position.y;  // y grows downward
  // The scale is 4096 / 2π, so a full turn is 4096 units and 45 degrees up gives 512. The mask
  // wraps angles below the horizon.
  return roundToInt32(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 651.8984) & kAngleMask;
}

// Returns the signed turn from the current heading to the target's direction. When the target is
// null, the result is 0 and pitchDelta is left unwritten.
int32_t PhysicalObject::BearingTo(const PhysicalObject* other, int32_t* pitchDelta) const {
  if (!other) return 0;
  if (pitchDelta) *pitchDelta = AngleDelta(pitch, pitchTo(*other));
  return AngleDelta(heading, HeadingTo(position, other->position));
}

bool PhysicalObject::IsFacing(const PhysicalObject* other, int32_t limit) const {
  if (!other) return false;
  // The heading first: the pitch needs a square root and an arc tangent.
  if (std::abs(AngleDelta(heading, HeadingTo(position, other->position))) >= limit) return false;
  return std::abs(AngleDelta(pitch, pitchTo(*other))) < limit;
}

// Codes 7..10 fold onto sides 0..3 and every other code passes through unchanged: 9 gives 2 and 5
// stays 5.
int32_t PhysicalObject::TeamIndex(int32_t t) {
  return (t >= 7 && t <= 10) ? t - 7 : t;
}

bool PhysicalObject::SameSide(int32_t a, int32_t b) {
  const int32_t side = TeamIndex(a);
  // For example, SameSide(1, 8) is true, while SameSide(5, 5) is false because 5 is no side.
  return side >= 0 && side <= 3 && TeamIndex(b) == side;
}

// Takes the raw code without TeamIndex, so codes 7..10 get the default colour.
uint32_t PhysicalObject::TeamColour(int32_t t) {
  switch (t) {
    case 0:
      return 0xFFFF00FF;
    case 1:
      return 0xFFFF0000;
    case 2:
      return 0xFF00FF00;
    case 3:
      return 0xFF0000FF;
    default:
      return 0xFFFFFFFF;
  }
}

int32_t PhysicalObject::HealthPercent() const {
  if (multiplayer()) return damage;
  if (maxHull == 0) return 100;
  // Done in 64 bits and clamped to 0..100. For example, damage 30 against maxHull 120 loses 25,
  // leaving 75. After destruction has been sent, maxHull is the int32 maximum and the loss rounds
  // to 0.
  int64_t lost = int64_t{damage} * 100 / maxHull;
  if (lost < 0) lost = 0;
  if (lost > 100) lost = 100;
  return static_cast<int32_t>(100 - lost);
}

int32_t PhysicalObject::MaxSpeed() const {
  return drive ? drive->MaxSpeed() : speedLimit;
}

int32_t PhysicalObject::MaxReverseSpeed() const {
  return drive ? drive->MaxReverseSpeed() : speedLimit;
}

void PhysicalObject::SetSpeed(int32_t v) {
  if (drive) {
    drive->SetSpeed(v);
    return;
  }
  // Without a drive the speed is clamped to plus or minus speedLimit; with a limit of 200, a
  // request of -350 gives -200.
  speed = v > speedLimit ? speedLimit : (v < -speedLimit ? -speedLimit : v);
}

// Moves speed toward 0 by `step` without crossing it, so -5 slowed by 8 becomes 0; a step of 0 or
// less does nothing.
void PhysicalObject::SlowBy(int32_t step) {
  if (step <= 0) return;
  if (speed > 0) {
    speed = speed > step ? speed - step : 0;
  } else if (speed < 0) {
    speed = speed < -step ? speed + step : 0;
  }
}

// With a drive, only the target is handed over, and the result reports whether the current heading
// is already within the window. Without one, the heading turns by at most the window per call and
// reports exact arrival.
bool PhysicalObject::TurnToward(int32_t target) {
  if (drive) {
    drive->SetHeading(target);
    return std::abs(AngleDelta(heading, target)) < kTurnWindow;
  }
  uint8_t flag = 1;
  heading = ::TurnToward(heading, target, kTurnWindow, &flag, 0);
  return heading == (target & kAngleMask);
}

bool PhysicalObject::TurnPitchToward(int32_t target) {
  uint8_t flag = 1;
  pitch = ::TurnToward(pitch, target, kTurnWindow, &flag, 0);
  return pitch == (target & kAngleMask);
}

void PhysicalObject::SendAction(int32_t code) {
  MessageSystem::Send(handle, MSG_ACTION, code);
}

// The target is looked up by id on every update. If it is gone, the last copied point stays the
// aim.
void PhysicalObject::UpdateTracker() {
  if (!tracker) return;
  const auto* target =
      reinterpret_cast<const PhysicalObject*>(IdRegistry::SendToId(trackedId, MSG_RPHYSICS));
  if (target) trackPoint = target->position;
  tracker->Update(false);
}

namespace {
// The tracker turns the body at 40 units a tick in mode 2, recomputing
// every tick, with the target's range as the aim's height offset.
void startTracker(PhysicalObject& self) {
  self.tracker->Start(&self.trackPoint, &self.position, &self.heading, nullptr, 40, 1,
                      self.trackRange, 0, 2, nullptr, 1024);
}
}  // namespace

// The tracker is made on first use; if that allocation fails, tracking does not start. It is
// reinitialised before the target is read.
void PhysicalObject::StartTracking(int32_t targetId) {
  if (!tracker) tracker = new (std::nothrow) TargetTracker();
  if (!tracker) return;
  tracker->Init();
  // The range is the target's descriptor value; a target that is gone, or
  // has no descriptor (a pod), gives 0. The descriptor has no range field of
  // its own: its weight is the one value every row carries (its link, else
  // W_DEFAULT).
  const auto* target =
      reinterpret_cast<const PhysicalObject*>(IdRegistry::SendToId(targetId, MSG_RPHYSICS));
  trackedId = targetId;
  trackRange = target && target->hasTypeDesc ? target->typeDesc.weight : 0;
  trackPoint = target ? target->position : position;
  startTracker(*this);
}

// Restarts with the stored range and point without looking the target up again.
void PhysicalObject::RestartTracking() {
  if (tracker) startTracker(*this);
}

// Pods ask their own handle for hull (49) and shield (48). With `focused`, the tracked target is
// dumped one level deep, passing false so the dump goes no further, and the object itself is
// skipped.
void PhysicalObject::DumpStatus(bool focused) {
  DebugPrint("[%s.%s][%d] Vel:[%d] [%s]", TypeCodeName(type), TypeCodeName(subtype), id, speed,
             searchFlagNames(searchFlags));
  if (type == E_VORANPOD) {
    const MsgWord hull = MessageSystem::Send(handle, MSG_QUERY, 49);
    const MsgWord shield = MessageSystem::Send(handle, MSG_QUERY, 48);
    DebugPrint("HULL: %d MAXHULL: %d SHIELD: %d ", word(hull), maxHull, word(shield));
  } else {
    DebugPrint("DMG: %d HLTH: %d ", damage, HealthPercent());
  }
  if (damageNotify) DebugPrint("(dmg_notify)");
  if (destroyNotify) DebugPrint("(dst_notify)");
  if (focused && tracker) {
    const IdEntry* entry = IdRegistry::Find(trackedId);
    auto* target =
        entry ? static_cast<PhysicalObject*>(MessageSystem::objectOf(entry->handle)) : nullptr;
    if (target && target != this) {
      DebugPrint("\n[ FOCUSED ON ] ");
      target->DumpStatus(false);
      return;
    }
  }
  DebugPrint("\n");
}

void PhysicalObject::EmitAreaEvent() {
  // Mines raise no blast in multiplayer.
  if (multiplayer() && (type == E_MINE1 || type == E_MINE2)) return;
  // The blast is the object's own kind: a charge is a module and a shell a
  // bullet, each named by its subtype.
  const int32_t kind = (type == E_MODULE || type == E_BULLET) ? subtype : type;
  // The blast centre is the saved point 400 units higher, since y grows downward.
  PodExplosionForce(owner, kind, saved.x, saturate(int64_t{saved.y} - 400), saved.z);
}

// Moves only horizontally, by speed along the heading; the height is unchanged and both sums
// saturate.
void PhysicalObject::StepAlongHeading() {
  position.x =
      saturate(int64_t{position.x} + roundToInt32(static_cast<double>(TableSin(heading)) * speed));
  position.z =
      saturate(int64_t{position.z} + roundToInt32(static_cast<double>(TableCos(heading)) * speed));
}

// The x and z bounds are inclusive. The height is tested at two points, position plus heightOffset
// and 100 below the position in y, and either one inside counts. For example, with a box spanning
// y 0..50, position.y 120 and heightOffset -100, the first point is 20, so the object is
// destroyed. The destruction goes through the registry so the message handler runs.
bool PhysicalObject::DestroyIfInBox(const int32_t box[6]) {
  if (!box) return false;
  if (position.x < box[0] || position.x > box[3] || position.z < box[2] || position.z > box[5]) {
    return false;
  }
  const int64_t top = int64_t{position.y} + heightOffset;
  const int64_t low = int64_t{position.y} - 100;
  const bool inY = (top >= box[1] && top <= box[4]) || (low >= box[1] && low <= box[4]);
  if (!inY) return false;
  IdRegistry::SendToId(id, MSG_DESTROY);
  return true;
}

void PhysicalObject::AlertInBox(int32_t alertHandle, int64_t measure, int64_t maxSquare,
                                int32_t sourceId, uint32_t mask) {
  // The source never alerts itself, and a dead object is never alerted; a mask of 0 accepts every
  // class and team.
  if (id == sourceId || !alive) return;
  if (mask != 0 && (mask & searchFlags) == 0) return;
  // Alert measures in units of 16, so an object 160 away in x alone has a measure of 100, and a
  // radius of 0 gives 0, which is always in range. A matching registered receiver is called
  // directly instead of being sent a message.
  if (measure <= maxSquare) {
    const InRangeReceiver& direct = gInRangeReceiver;
    if (direct.object && direct.handle == alertHandle) {
      direct.call(direct.object, this, measure);
    } else {
      MessageSystem::Send(alertHandle, MSG_INRANGE, reinterpret_cast<MsgWord>(this), measure);
    }
  }
}

const char* PhysicalObject::PriorityFlagName(int32_t code) {
  static const char* const kNames[20] = {
      "P_FIXATION",       "P_PRIMARY_TARGET",   "P_ENEMY_STATICO",  nullptr,
      "P_ENEMY_VORANPOD", "P_ENEMY_BASED",      "P_ENEMY_HTANK",    "P_ENEMY_TOWER",
      "P_ENEMY_XMESH",    "P_ENEMY_MINE",       "P_ENEMY_RAVEN",    "P_FRIENDLY_VORANPOD",
      "P_FRIENDLY_BASED", "P_FRIENDLY_HTANK",   "P_FRIENDLY_TOWER", "P_FRIENDLY_RAVEN",
      "P_FRIENDLY_MINE",  "P_FRIENDLY_STATICO", "P_FRIENDLY_XMESH", "P_MODULE"};
  // Out-of-range codes and the empty slot 3 both read as "UNKNOWN?".
  if (code < 0 || code >= 20 || !kNames[code]) return "UNKNOWN?";
  return kNames[code];
}

// The first class bit found decides the code, checked in a fixed order, and the code indexes
// PriorityFlagName. For example, an enemy tank gives 6, P_ENEMY_HTANK. Sides are compared through
// TeamIndex, so teams 1 and 8 count as the same. A null target, or one with no class bit, gives
// 20.
int32_t PhysicalObject::TargetPriority(const PhysicalObject* other) const {
  if (!other) return 20;
  const uint32_t f = other->searchFlags;
  const bool same = TeamIndex(other->team) == TeamIndex(team);
  if (f & S_VORANPOD) return same ? 11 : 4;
  if (f & S_MODULE) return 19;
  if (f & S_MINE) return same ? 16 : 9;
  if (f & S_HTANK) return same ? 13 : 6;
  if (f & S_BASED) return same ? 12 : 5;
  if (f & S_TOWER) return same ? 14 : 7;
  if (f & S_RAVEN) {
    if (same) return 15;
    return (other->type == E_RAVEN && !isPlayer) ? 10 : 3;
  }
  if (f & S_STATICO) return same ? 17 : 2;
  if (f & S_XMESH) return same ? 18 : 8;
  return 20;
}

MsgWord PhysicalObject::OnMessage(int32_t kind, const MsgArgs& a) {
  switch (kind) {
    case MSG_DESTROY:
      // The script hears of the destruction at most once, because the flag is cleared after
      // sending. Pods stay alive here.
      if (destroyNotify) {
        sendToScript(MSG_DESTROY, id, a[0]);
        destroyNotify = 0;
      }
      if (type != E_VORANPOD) alive = 0;
      return 0;
    case MSG_QUERY:
      switch (word(a[0])) {
        // Answers whether this object lies strictly closer than a[2] to the point at a[1].
        case 40: {
          const auto* point = reinterpret_cast<const WorldPoint*>(a[1]);
          if (!point) return 0;
          return IntDistance(position, *point) < a[2] ? 1 : 0;
        }
        // Asks the object with id a[1] whether it lies within a[2] of this object.
        case 41:
          return IdRegistry::SendToId(word(a[1]), MSG_QUERY, 40,
                                      reinterpret_cast<MsgWord>(&position), word(a[2]));
        case 45:
          return alive;
        case 49:
          return type == E_VORANPOD ? 0 : maxHull;
        default:
          return 0;
      }
    case MSG_UPDATE:
      position = {word(a[0]), word(a[1]), word(a[2])};
      speed = word(a[3]);
      heading = word(a[4]);
      pitch = word(a[5]);
      value = static_cast<uint32_t>(word(a[6]));
      // Every type other than E_RAVEN stops counting as moving once it is updated this way.
      if (type != E_RAVEN) moving = 0;
      return 0;
    case MSG_DAMAGE:
    case MSG_EDAMAGE: {
      // Pods record the attacker but take no damage here. For example, with maxHull 100 and damage
      // 90, a hit of 15 reaches 105, so the maximum is raised and one destruction is sent naming
      // the attacker.
      if (multiplayer() || !alive || type == E_DROPSHIP) return 0;
      const int32_t attacker = word(a[0]);
      lastAttacker = attacker;
      if (type != E_VORANPOD) {
        damage = saturate(int64_t{damage} + word(a[2]));
        // The maximum is raised to "none" once the destruction is sent, so
        // later hits cannot send it again; objects built without a maximum
        // are never destroyed by damage.
        if (maxHull != kNoMaximum && damage >= maxHull && alive) {
          maxHull = kNoMaximum;
          IdRegistry::SendToId(id, MSG_DESTROY, attacker);
        }
      }
      if (damageNotify) sendToScript(MSG_DAMAGE, id, attacker, word(a[2]));
      return 0;
    }
    case MSG_RPHYSICS:
      return reinterpret_cast<MsgWord>(this);
    case MSG_TEAMREPORT:
      return team;
    case MSG_TEAMNAME:
      // The team is written through a[0] when it is given; the result is the descriptor's address,
      // or 0 without one.
      if (auto* out = reinterpret_cast<int32_t*>(a[0])) *out = team;
      return hasTypeDesc ? reinterpret_cast<MsgWord>(&typeDesc) : 0;
    case MSG_SCRIPTEVENT:
      switch (word(a[0])) {
        // Moving by script also moves the saved point, so a later EmitAreaEvent centres there.
        case 21:
          position = {word(a[1]), word(a[2]), word(a[3])};
          saved = position;
          break;
        case 28:
          heading = word(a[1]);
          break;
        case 32:
          damage = word(a[1]);
          break;
        case 39:
          // Setting 3 turns on damage notices and setting 2 turns on destroy notices; neither
          // turns anything off.
          if (word(a[1]) == 3) damageNotify = 1;
          if (word(a[1]) == 2) destroyNotify = 1;
          break;
        default:
          break;
      }
      return 0;
    case MSG_OBJECTGONE:
      // Trackers name their target by id.
      if (word(a[0]) != id && tracker && trackedId == word(a[0])) {
        // After this, UpdateTracker does nothing until StartTracking makes a new tracker.
        tracker->Stop();
        delete tracker;
        tracker = nullptr;
      }
      return 0;
    case MSG_TAKEADUMP:
      DumpStatus(false);
      return 0;
    case MSG_WHOHURT:
      return lastAttacker;
    case MSG_XMESHGONE: {
      const auto* record = static_cast<const GroundRecord*>(groundRecord);
      // A stationary object falls with its ground: for example, a record handle of 0x00050012
      // matches a[0] equal to 5.
      if (!moving && record &&
          ((static_cast<uint32_t>(record->handle) >> 16) == static_cast<uint32_t>(word(a[0])))) {
        if (type != E_VORANPOD) alive = 0;
      }
      return 0;
    }
    default:
      return 0;
  }
}
