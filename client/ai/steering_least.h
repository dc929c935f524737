// Steering and the route follower of an AI unit, in their least form until
// the AI's motion work builds them. Each call reports its name through the
// simulation's least seam (leastCall), so tests can watch the calls and
// steer what MoveToward answers.
#pragma once

#include <cstdint>
#include <vector>

#include "client/sim/angle_math.h"

class Path;
class PhysicalObject;

// The "no heading" value of headings handed to steering and followers.
inline constexpr int32_t kNoHeading = 0x7FFFFFFF;

struct Steering {
  int32_t markerCounter = 0;
  int32_t distance = 0;
  uint8_t turned = 0;
  int8_t direction = 1;
  uint8_t stuck = 0;
  int32_t stuckCount = 0;
  int32_t turnStuckCount = 0;

  // Turns the entity toward the point and picks a speed; true on arrival
  // (within `reach`). Sets `stuck` when the entity makes no headway.
  bool MoveToward(PhysicalObject* entity, const WorldPoint& point, int32_t finalHeading,
                  int32_t* distanceOut, int32_t reach, bool precise, bool heightCheck);
};

// Follows a route point by point, telling its owner handle MSG_REACHED
// (index) at each point and MSG_COMPLETE at the end.
class PathFollower {
 public:
  PathFollower(int32_t ownerHandle, PhysicalObject* entity, bool closeReach);

  // Takes a copy of the route with its per-point headings (kNoHeading for
  // none) and clearances.
  void SetRoute(const Path& path, const std::vector<int32_t>& headings,
                const std::vector<int32_t>& clearances);
  // One step along the route.
  void Update();

  int32_t ownerHandle() const { return ownerHandle_; }
  const std::vector<WorldPoint>& points() const { return points_; }
  const std::vector<int32_t>& headings() const { return headings_; }
  const std::vector<int32_t>& clearances() const { return clearances_; }

 private:
  int32_t ownerHandle_;
  PhysicalObject* entity_;
  bool closeReach_;
  std::vector<WorldPoint> points_;
  std::vector<int32_t> headings_;
  std::vector<int32_t> clearances_;
};
