/*
 * Drives AI units to points and walks them along paths. MoveToward measures the horizontal
 * distance, picks a heading (reversed when backing up) and a speed from the heading error and the
 * distance, and adds each contact report to stuckCount until `stuck` is raised; a hook installed
 * through setSteeringHook replaces it whole. PathFollower builds on it: SetPath copies the path
 * and calls NextWaypoint, Aim sets reach and final heading per waypoint, and Update turns on the
 * spot, hands a stuck leg to an executor, or steers. Every report goes out through Tell, whose
 * Watch notices a receiver destroying the follower during the send.
 */
#include "client/ai/steering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "client/ai/imotion.h"
#include "client/ai/path.h"
#include "client/core/message_system.h"
#include "client/sim/ground/drive.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/world.h"
#include "client/sim/physical_object.h"
#include "client/util/debug_log.h"

bool RouteMarkers = false;
bool FormationMarkers = false;

namespace {

SteeringHook* gHook = nullptr;

constexpr int32_t kHeightLimit = 401;
constexpr int32_t kStuckAbove = 16;
constexpr int32_t kBackUpAngle = 1025;
constexpr int32_t kBackUpDistance = 300;
constexpr int32_t kTurnStuckAbove = 50;
constexpr int32_t kMinSpeed = 5;
constexpr int32_t kCreepAngle = 256;
constexpr int32_t kOwnHeadingReach = 40;
constexpr int32_t kActionTurned = 4;

int32_t HorizontalDistance(const WorldPoint& a, const WorldPoint& b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dz = static_cast<double>(a.z) - b.z;
  // Computed in double and capped at INT32_MAX, so points far apart cannot overflow the int
  // result.
  return static_cast<int32_t>(std::min(std::sqrt(dx * dx + dz * dz), 2147483647.0));
}

// The motion's blocked flag of the last step, read and cleared: 1 for a
// glancing contact, anything else for a head-on one.
uint8_t TakeBlocked(PhysicalObject* entity) {
  const uint8_t blocked = entity->collided;
  entity->collided = 0;
  return blocked;
}

// The route-marker debug switch: a puff of exhaust smoke at the point
// steered for and another 4000 units along the final heading.
void markRoute(const WorldPoint& point, int32_t finalHeading) {
  if (!World::initialised()) return;
  World::SpawnSmoke(E_EXHAUST1, point.x, point.y, point.z, 0);
  if (finalHeading == kNoHeading) return;
  // Added in 64 bits and clamped, so a point near the edge of the int range cannot wrap when 4000
  // units are added.
  const auto along = [](int32_t base, float unit) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{base} + std::lround(4000.0f * unit), INT32_MIN, INT32_MAX));
  };
  World::SpawnSmoke(E_EXHAUST1, along(point.x, TableSin(finalHeading)), point.y,
                    along(point.z, TableCos(finalHeading)), 0);
}

}  // namespace

void setSteeringHook(SteeringHook* hook) { gHook = hook; }

bool Steering::MoveToward(PhysicalObject* entity, const WorldPoint& point, int32_t finalHeading,
                          int32_t* distanceOut, int32_t reach, bool precise, bool heightCheck) {
  // With a hook installed, none of the distance, speed or stuck bookkeeping below runs.
  if (gHook) return gHook->MoveToward(*this, entity, point);
  if (!entity) return false;
  const int32_t d = HorizontalDistance(entity->position, point);
  distance = d;
  if (distanceOut) *distanceOut = d;
  if (d < reach) {
    // A point reached horizontally but 401 or more away in height counts as a head-on block of 16;
    // from zero, the second such call raises `stuck` instead of reporting arrival.
    if (heightCheck && std::llabs(int64_t{entity->position.y} - point.y) >= kHeightLimit) {
      stuckCount += 16;
      if (stuckCount > kStuckAbove) stuck = 1;
      return false;
    }
    // A point with a final heading is driven through at speed unless the step is precise.
    if (precise || finalHeading == kNoHeading) entity->SetSpeed(0);
    return true;
  }
  int32_t full = std::min(entity->speedLimit, entity->MaxSpeed());
  int32_t h = HeadingTo(entity->position, point);
  if (entity->drive) {
    // Counts the steps in a row where the heading error is at least the drive's turn rate. Past 50
    // such steps, full speed drops by one for every ten extra steps, never below 5: after 80 steps
    // it is 3 lower.
    if (std::abs(AngleDelta(entity->heading, h)) >= entity->drive->TurnRate()) {
      ++turnStuckCount;
    } else {
      turnStuckCount = 0;
    }
    if (turnStuckCount > kTurnStuckAbove)
      full = std::max(kMinSpeed, full - (turnStuckCount - kTurnStuckAbove) / 10);
  }
  // A point 1025 or more off the heading (just over a quarter of the 4096-unit turn) and less than
  // 300 away is approached in reverse: the heading flips by half a turn and `direction` negates
  // the speed.
  if (std::abs(AngleDelta(entity->heading, h)) >= kBackUpAngle && d < kBackUpDistance) {
    direction = -1;
    h = (h + 2048) & 0xFFF;
  } else {
    direction = 1;
  }
  const bool facing = entity->TurnToward(h);
  turned = facing ? 1 : 0;
  // Every eleventh call of this steering, while route markers are on.
  if (RouteMarkers && ++markerCounter % 11 == 0) markRoute(point, finalHeading);
  // Creep speed is a twentieth of the distance, capped at full speed: 600 away gives 30.
  const int32_t creep = std::min(d / 20, full);
  int32_t speed;
  if (!facing) {
    // While still turning, a loose step creeps; a precise step creeps only within 256 of the
    // heading and otherwise turns in place at speed 0.
    speed = (!precise || std::abs(AngleDelta(entity->heading, h)) <= kCreepAngle) ? creep : 0;
  } else if (finalHeading == kNoHeading) {
    // With no final heading, the unit goes at full speed until within twice the reach, then at 30.
    speed = d >= 2 * reach ? full : 30;
  } else if (d < 4 * reach) {
    const int32_t off = std::abs(AngleDelta(entity->heading, finalHeading));
    // Within four reaches of a point whose onward heading is 341 or more off, the unit slows to a
    // twentieth of the distance. When that heading is 512 or more off and the unit is within two
    // reaches, it slows to 10, so it can make the bend.
    if (off >= 341) {
      speed = (off >= 512 && d < 2 * reach) ? 10 : d / 20;
    } else {
      speed = full;
    }
  } else {
    speed = full;
  }
  entity->SetSpeed(speed * direction);
  const uint8_t blocked = TakeBlocked(entity);
  // A glancing contact adds 1 and a head-on one 16, so from zero `stuck` rises after 17 glancing
  // steps or two head-on ones.
  if (blocked == 1) {
    ++stuckCount;
  } else if (blocked) {
    stuckCount += 16;
  }
  if (stuckCount > kStuckAbove) stuck = 1;
  // Only arrival returns true; lack of progress is reported through the `stuck` field.
  return false;
}

bool Steering::Drive(PhysicalObject* entity, const WorldPoint& point, int32_t* distanceOut,
                     int32_t reach, int32_t speed) {
  if (!entity) return false;
  const int32_t d = HorizontalDistance(entity->position, point);
  if (distanceOut) *distanceOut = d;
  int32_t h = HeadingTo(entity->position, point);
  // A negative speed drives in reverse with the unit facing away from the point; SetSpeed gets the
  // signed speed only once TurnToward reports facing.
  if (speed < 0) h = (h + 2048) & 0xFFF;
  entity->SetSpeed(entity->TurnToward(h) ? speed : 0);
  return d < reach;
}

// Path follower ---------------------------------------------------------------

PathFollower::PathFollower(int32_t ownerHandle, PhysicalObject* entity, bool precise)
    : ownerHandle_(ownerHandle), entity_(entity), precise_(precise) {}

PathFollower::~PathFollower() {
  // Sets the innermost Watch's flag, so the report in progress knows not to touch the follower
  // after the send returns.
  if (gone_) *gone_ = true;
}

// Notes for the length of one report whether the follower was destroyed;
// nested reports pass the news outward.
class PathFollower::Watch {
 public:
  // Each Watch keeps the previous flag pointer, so nested reports (a receiver causing another
  // report) each learn of the destruction.
  explicit Watch(PathFollower& follower) : follower_(follower), outer_(follower.gone_) {
    follower_.gone_ = &gone_;
  }
  ~Watch() {
    // The follower's pointer is restored only while the follower lives. After destruction its
    // memory is left alone and the news is passed on to the outer Watch.
    if (!gone_) {
      follower_.gone_ = outer_;
    } else if (outer_) {
      *outer_ = true;
    }
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  bool gone() const { return gone_; }

 private:
  PathFollower& follower_;
  bool* outer_;
  bool gone_ = false;
};

bool PathFollower::Tell(int32_t handle, int32_t kind, MsgWord a, MsgWord b, MsgWord c, MsgWord d) {
  Watch watch(*this);
  MessageSystem::Send(handle, kind, a, b, c, d);
  // True unless the destructor set this Watch's flag during the send.
  return !watch.gone();
}

const WorldPoint* PathFollower::Current() const {
  return hasCurrent_ ? &points_[static_cast<size_t>(index_)] : nullptr;
}

int32_t PathFollower::HeadingAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= headings_.size()) return kNoHeading;
  return headings_[static_cast<size_t>(index)];
}

void PathFollower::SetPath(const Path& path, const int32_t* headings, int32_t notifyHandle,
                           const int32_t* speeds) {
  const size_t n = static_cast<size_t>(path.Count());
  points_.resize(n);
  for (size_t i = 0; i < n; ++i) points_[i] = path.Point(static_cast<int32_t>(i));
  // Without headings or speeds the vectors end up empty, so HeadingAt answers kNoHeading for every
  // index.
  headings_.assign(headings ? headings : nullptr, headings ? headings + n : nullptr);
  speeds_.assign(speeds ? speeds : nullptr, speeds ? speeds + n : nullptr);
  notifyHandle_ = notifyHandle;
  // Starting at -1 lets NextWaypoint's increment land on the first point.
  index_ = -1;
  hasCurrent_ = false;
  turningOnSpot_ = false;
  routeSearch_ = false;
  NextWaypoint();
}

void PathFollower::SetRoute(const Path& path, const std::vector<int32_t>& headings,
                            const std::vector<int32_t>& clearances) {
  clearances_ = clearances;
  // Headings whose count differs from the path's are dropped as a whole.
  const bool fits = headings.size() == static_cast<size_t>(path.Count());
  SetPath(path, fits ? headings.data() : nullptr, 0, nullptr);
}

bool PathFollower::NextWaypoint() {
  ClearStuck();
  preciseNow_ = false;
  ++index_;
  if (index_ >= Count()) {
    // Also the end of an empty path: there is no point to head for.
    index_ = 0;
    hasCurrent_ = false;
    // The owner may destroy the follower on completion, so Tell's answer is passed back.
    return Tell(ownerHandle_, MSG_COMPLETE);
  }
  hasCurrent_ = true;
  Aim();
  if (notifyHandle_) {
    const WorldPoint& p = points_[static_cast<size_t>(index_)];
    return Tell(notifyHandle_, MSG_NEXTDEST, p.x, p.y, p.z, index_);
  }
  return true;
}

void PathFollower::Aim() {
  const size_t i = static_cast<size_t>(index_);
  // The final heading points from this waypoint to the next, so MoveToward slows for a sharp bend;
  // the last waypoint has none and is stopped at.
  finalHeading_ = i + 1 < points_.size() ? HeadingTo(points_[i], points_[i + 1]) : kNoHeading;
  reach_ = precise_ ? 200 : 400;
  // A waypoint with its own heading is approached to within 40 and with no final heading, so the
  // unit stops on it.
  if (HeadingAt(index_) != kNoHeading) {
    reach_ = kOwnHeadingReach;
    finalHeading_ = kNoHeading;
  }
}

void PathFollower::Select(int32_t index) {
  if (index < 0 || index >= Count()) return;
  // One before the index, because NextWaypoint increments; that call also clears stuck and
  // announces the waypoint.
  index_ = index - 1;
  NextWaypoint();
}

void PathFollower::Nearest() {
  if (points_.empty() || !entity_) return;
  int64_t best = INT64_MAX;
  int32_t at = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    // Squared distances in 64 bits need no square root and cannot overflow; on a tie the earlier
    // point is kept.
    const int64_t dx = int64_t{points_[i].x} - entity_->position.x;
    const int64_t dz = int64_t{points_[i].z} - entity_->position.z;
    const int64_t dsq = dx * dx + dz * dz;
    if (dsq < best) {
      best = dsq;
      at = static_cast<int32_t>(i);
    }
  }
  index_ = at;
  hasCurrent_ = true;
  turningOnSpot_ = false;
  routeSearch_ = false;
  ClearStuck();
  Aim();
}

void PathFollower::Update(IMotion* executor) {
  // A follower with a notify handle never steers, because the unit moves itself.
  if (!hasCurrent_ || !entity_ || notifyHandle_) return;
  if (turningOnSpot_) {
    entity_->SetSpeed(0);
    // Both sides are masked to 0..4095, so a heading stored outside that range still compares
    // equal once reached.
    const int32_t want = HeadingAt(index_) & 0xFFF;
    entity_->TurnToward(want);
    if ((entity_->heading & 0xFFF) == want) {
      turningOnSpot_ = false;
      entity_->SendAction(kActionTurned);
      // The unit then drives to this waypoint precisely, with a 200 reach in place of the 40 that
      // Aim set.
      reach_ = 200;
      preciseNow_ = true;
    }
    return;
  }
  if (routeSearch_ && executor) {
    // While searching, the executor drives toward the current waypoint until it sets
    // routeFinished; the stuck counts are then cleared and normal steering resumes on the next
    // Update.
    executor->GoTo(1, Current(), true);
    if (executor->routeFinished) {
      executor->routeFinished = 0;
      routeSearch_ = false;
      ClearStuck();
    }
    return;
  }
  const WorldPoint target = *Current();
  if (MoveToward(entity_, target, finalHeading_, nullptr, reach_, precise_ || preciseNow_,
                 false)) {
    ClearStuck();
    routeSearch_ = false;
    // The owner's handler may replace or drop this follower (a mission
    // script giving the unit a new path at this point, say).
    if (!Tell(ownerHandle_, MSG_REACHED, index_)) return;
    // Stops here if NextWaypoint's own report dropped the follower.
    if (!NextWaypoint()) return;
    // A new waypoint with its own heading starts with a turn on the spot to that heading before
    // the unit drives to it.
    if (hasCurrent_ && HeadingAt(index_) != kNoHeading) turningOnSpot_ = true;
    return;
  }
  // A stuck leg switches to route search on the next Update; without an executor the stuck flag
  // simply stays set.
  if (stuck && executor) routeSearch_ = true;
}

void PathFollower::Report() const {
  if (!hasCurrent_) {
    DebugPrint("No current path set.\n");
    return;
  }
  const WorldPoint& p = points_[static_cast<size_t>(index_)];
  DebugPrint("Current: %d of %d\n", index_, Count());
  DebugPrint("Dest: (%d,%d,%d)\n", p.x, p.y, p.z);
}
