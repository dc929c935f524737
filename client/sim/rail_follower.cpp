#include "client/sim/rail_follower.h"

#include <utility>

namespace {
RailPathLoader gLoader = nullptr;
// A target closer than this is passed and the next one taken.
constexpr int64_t kReach = 600;
}  // namespace

void setRailPathLoader(RailPathLoader loader) {
  gLoader = loader;
}
bool RailPathLoaderSet() {
  return gLoader != nullptr;
}

RailFollower::RailFollower() {
  std::vector<RailPoint> points;
  if (gLoader && gLoader("rail.pth", &points)) points_ = std::move(points);
}

RailFollower::~RailFollower() = default;

void RailFollower::SetPoints(std::vector<RailPoint> points) {
  points_ = std::move(points);
  next_ = 0;
}

int32_t RailFollower::Steer(int32_t heading, const WorldPoint& at, WorldPoint* out, bool* flag) {
  if (flag) *flag = false;
  if (points_.empty()) {
    if (out) *out = at;
    return heading;
  }
  const RailPoint& target = points_[next_];
  const int64_t dx = int64_t{target.position.x} - at.x;
  const int64_t dz = int64_t{target.position.z} - at.z;
  if (dx * dx + dz * dz < kReach * kReach) {
    const int32_t kind = target.kind;
    next_ = (next_ + 1) % points_.size();
    if (flag) *flag = points_[next_].kind != kind;
  }
  const WorldPoint& goal = points_[next_].position;
  if (out) *out = goal;
  uint8_t turned = 1;
  return TurnToward(heading, HeadingTo(at, goal), 60, &turned, 0);
}
