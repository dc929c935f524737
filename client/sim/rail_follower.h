// Moves a rail car along the city's rail path ("rail.pth"). The path and
// its walker come from the navigation library, which installs a loader; a
// missing or empty path leaves the car without one (it does not move).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/sim/angle_math.h"

struct RailPoint {
  WorldPoint position{0, 0, 0};
  // The kind of segment that starts here; the car waits where it changes.
  int32_t kind = 0;
};

// Fills the points of the named path; false when there is none.
using RailPathLoader = bool (*)(const char* name, std::vector<RailPoint>* points);
void setRailPathLoader(RailPathLoader loader);
bool RailPathLoaderSet();

class RailFollower {
 public:
  RailFollower();
  ~RailFollower();

  bool HasPath() const { return !points_.empty(); }
  // The heading turned toward the next target by at most 60; the target in
  // *out and whether a new segment kind begins there in *flag.
  int32_t Steer(int32_t heading, const WorldPoint& at, WorldPoint* out, bool* flag);
  // For tests: a path given directly.
  void SetPoints(std::vector<RailPoint> points);

 private:
  std::vector<RailPoint> points_;
  size_t next_ = 0;
};
