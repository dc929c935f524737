// Moves a rail car along the city's rail path ("rail.pth"). The path and
// the walker that runs along it, back and forth, come from the navigation
// library, which installs a loader; a missing or empty path leaves the car
// without one (it does not move).
#pragma once

#include <cstdint>
#include <memory>

#include "client/sim/angle_math.h"

// Runs along a path and back at the distance asked each step.
class RailWalker {
 public:
  virtual ~RailWalker() = default;
  // Moves by the distance; the heading of travel, the walker's point and
  // whether it runs from the first point toward the last.
  virtual int32_t Advance(int32_t distance, WorldPoint* at, bool* forward) = 0;
};

// The walker of the named path; null when there is none.
using RailPathLoader = std::unique_ptr<RailWalker> (*)(const char* name);
void setRailPathLoader(RailPathLoader loader);
bool RailPathLoaderSet();

class RailFollower {
 public:
  RailFollower();
  ~RailFollower();

  bool HasPath() const { return walker_ != nullptr; }
  // Moves the walker on by the distance and turns the car's heading by at
  // most 60 toward the walker's heading of travel; the walker's point (where
  // the car now stands) in *out, and in *turned whether the walker has just
  // turned back at an end of the line.
  int32_t Steer(int32_t heading, const WorldPoint& at, int32_t distance, WorldPoint* out,
                bool* turned);
  // For tests: a walker given directly.
  void SetWalker(std::unique_ptr<RailWalker> walker);

 private:
  std::unique_ptr<RailWalker> walker_;
  bool forward_ = true;
};
