/*
 * Gives Steering::MoveToward and PathFollower minimal bodies that only report each call through
 * leastCall. SetRoute still keeps copies of the route points, headings and clearances, so tests
 * can read them back.
 */
#include "client/ai/steering_least.h"

#include "client/ai/path.h"
#include "client/sim/least_calls.h"

bool Steering::MoveToward(PhysicalObject* entity, const WorldPoint&, int32_t, int32_t* distanceOut,
                          int32_t, bool, bool) {
  // Hands back the distance stored from earlier instead of measuring; arrival is whatever
  // leastCall answers.
  if (distanceOut) *distanceOut = distance;
  return leastCall("Steering::MoveToward", entity, false);
}

PathFollower::PathFollower(int32_t ownerHandle, PhysicalObject* entity, bool closeReach)
    : ownerHandle_(ownerHandle), entity_(entity), closeReach_(closeReach) {}

void PathFollower::SetRoute(const Path& path, const std::vector<int32_t>& headings,
                            const std::vector<int32_t>& clearances) {
  points_.clear();
  for (int32_t i = 0; i < path.Count(); ++i) points_.push_back(path.Point(i));
  headings_ = headings;
  clearances_ = clearances;
  leastCall("PathFollower::SetPath", entity_);
}

void PathFollower::Update() {
  (void)closeReach_;
  leastCall("PathFollower::Update", entity_);
}
