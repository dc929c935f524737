// How an AI unit drives to a point, and how it walks a path point by point.
//
// Steering turns the unit toward a point and picks its speed: it backs up to
// a point close behind it, slows for a final heading, stops on arrival and
// counts the steps the unit's motion reports it blocked, so the caller can
// fall back on a route search. A path follower is a steering that announces
// each waypoint to its owner (MSG_REACHED with the index, MSG_COMPLETE at the
// end) and, for units that move themselves, hands them each waypoint
// (MSG_NEXTDEST) instead of steering them.
#pragma once

#include <cstdint>
#include <vector>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"

class IMotion;
class Path;
class PhysicalObject;

// The "no heading" value of headings handed to steering and followers.
inline constexpr int32_t kNoHeading = 0x7FFFFFFF;

// Debug switches: smoke puffs on the points steered to and on formation
// slots. Both start off.
extern bool RouteMarkers;
extern bool FormationMarkers;

struct Steering {
  int32_t markerCounter = 0;
  int32_t distance = 0;
  uint8_t turned = 0;
  int8_t direction = 1;
  uint8_t stuck = 0;
  int32_t stuckCount = 0;
  int32_t turnStuckCount = 0;

  // Turns the entity toward the point and picks a speed; true on arrival
  // (horizontally within `reach`, and within 401 in height with the check).
  // A precise step only creeps while it still turns; a loose step with a
  // final heading keeps its speed through the point. Sets `stuck` when the
  // entity's motion reports it blocked for long enough.
  bool MoveToward(PhysicalObject* entity, const WorldPoint& point, int32_t finalHeading,
                  int32_t* distanceOut, int32_t reach, bool precise, bool heightCheck);
  // Turns toward the point (away from it for a negative speed) and drives at
  // the speed once facing it; true when within reach.
  static bool Drive(PhysicalObject* entity, const WorldPoint& point, int32_t* distanceOut,
                    int32_t reach, int32_t speed);
  void ClearStuck() {
    stuck = 0;
    stuckCount = 0;
  }
};

// Tests drive route logic without geometry: a hook answers in place of the
// steering (arrival) while installed.
class SteeringHook {
 public:
  virtual ~SteeringHook() = default;
  virtual bool MoveToward(Steering& steering, PhysicalObject* entity, const WorldPoint& point) = 0;
};
// Null removes the hook. The caller keeps it alive.
void setSteeringHook(SteeringHook* hook);

class PathFollower : public Steering {
 public:
  // `precise`: waypoints are reached within 200 rather than 400.
  PathFollower(int32_t ownerHandle, PhysicalObject* entity, bool precise);
  ~PathFollower();
  PathFollower(const PathFollower&) = delete;
  PathFollower& operator=(const PathFollower&) = delete;

  // Takes a copy of the path and of the optional per-point headings
  // (kNoHeading for none) and speeds, and heads for the first point. With a
  // notify handle the unit moves itself: each waypoint goes to that handle
  // as MSG_NEXTDEST and the follower never steers.
  void SetPath(const Path& path, const int32_t* headings, int32_t notifyHandle,
               const int32_t* speeds);
  // The route executor's form: headings (kNoHeading for none) and the
  // clearance of each point, kept for the executor.
  void SetRoute(const Path& path, const std::vector<int32_t>& headings,
                const std::vector<int32_t>& clearances);
  // One step toward the current waypoint. When steering gets stuck and an
  // executor is given, the executor searches a route to the waypoint.
  void Update(IMotion* executor = nullptr);
  // Moves on to the next waypoint; past the last one the owner hears
  // MSG_COMPLETE and the follower has no current point. False when the
  // report's receiver dropped this follower (it must not be touched then).
  bool NextWaypoint();
  // The path point nearest the entity becomes current.
  void Nearest();
  // Waypoint `index` becomes current (and is announced to the notify
  // handle, as every new waypoint is); an index off the path does nothing.
  void Select(int32_t index);
  // The current waypoint counts as reached.
  void StopGoal() { NextWaypoint(); }
  void Report() const;

  // Null before the first and after the last waypoint.
  const WorldPoint* Current() const;
  int32_t Index() const { return index_; }
  int32_t Count() const { return static_cast<int32_t>(points_.size()); }
  int32_t Reach() const { return reach_; }
  int32_t FinalHeading() const { return finalHeading_; }
  bool TurningOnSpot() const { return turningOnSpot_; }
  bool RouteSearch() const { return routeSearch_; }
  int32_t ownerHandle() const { return ownerHandle_; }
  int32_t notifyHandle() const { return notifyHandle_; }
  const std::vector<WorldPoint>& points() const { return points_; }
  const std::vector<int32_t>& headings() const { return headings_; }
  const std::vector<int32_t>& speeds() const { return speeds_; }
  const std::vector<int32_t>& clearances() const { return clearances_; }

 private:
  class Watch;
  void Aim();
  int32_t HeadingAt(int32_t index) const;
  // Sends a report; false when its receiver destroyed this follower.
  bool Tell(int32_t handle, int32_t kind, MsgWord a = -1, MsgWord b = -1, MsgWord c = -1,
            MsgWord d = -1);

  // Set while a report is out: the receivers (the unit's AI, and through
  // it a mission script) may give the unit a new path or stop it, which
  // destroys this follower before the send returns.
  bool* gone_ = nullptr;

  int32_t ownerHandle_;
  std::vector<WorldPoint> points_;
  PhysicalObject* entity_;
  int32_t index_ = -1;
  bool hasCurrent_ = false;
  int32_t notifyHandle_ = 0;
  std::vector<int32_t> headings_;
  std::vector<int32_t> speeds_;
  std::vector<int32_t> clearances_;
  int32_t wantedHeading_ = 0;
  bool turningOnSpot_ = false;
  int32_t reach_ = 400;
  bool routeSearch_ = false;
  bool precise_;
  bool preciseNow_ = false;
  int32_t finalHeading_ = kNoHeading;
};
