/*
 * Holds one walker of the rail path, made by the installed loader when the follower is built, and
 * the direction it runs in, and turns a car toward the walker's heading of travel each step.
 * Without a walker Steer leaves the point and heading as they were.
 */
#include "client/sim/rail_follower.h"

#include <utility>

namespace {
RailPathLoader gLoader = nullptr;
constexpr int32_t kMaxTurn = 60;
}  // namespace

void setRailPathLoader(RailPathLoader loader) {
  gLoader = loader;
}
bool RailPathLoaderSet() {
  return gLoader != nullptr;
}

RailFollower::RailFollower() {
  if (gLoader) walker_ = gLoader("rail.pth");
}

RailFollower::~RailFollower() = default;

void RailFollower::SetWalker(std::unique_ptr<RailWalker> walker) {
  walker_ = std::move(walker);
  forward_ = true;
}

int32_t RailFollower::Steer(int32_t heading, const WorldPoint& at, int32_t distance,
                            WorldPoint* out, bool* turned) {
  if (turned) *turned = false;
  if (!walker_) {
    if (out) *out = at;
    return heading;
  }
  WorldPoint ahead = at;
  bool forward = forward_;
  // The walker runs the line's way and, at an open line's end, back again.
  const int32_t travel = walker_->Advance(distance, &ahead, &forward);
  // Turned is true only when Advance reversed the direction during this step.
  if (turned) *turned = forward != forward_;
  forward_ = forward;
  if (out) *out = ahead;
  uint8_t done = 1;
  return TurnToward(heading, travel, kMaxTurn, &done, 0);
}
