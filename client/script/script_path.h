// A path of world points that a script builds and hands to a unit with
// MSG_SETPATH: {count, points}. The unit's motion reads it while the script
// keeps it; the script owns every path it makes for the whole mission.
#pragma once

#include <cstdint>
#include <vector>

struct PathPoint {
  int32_t x = 0, y = 0, z = 0;
};

struct Path {
  explicit Path(uint32_t n) : count(n), points(n) {}
  void SetPoint(uint32_t index, const PathPoint& p) { points.at(index) = p; }
  uint32_t count;
  std::vector<PathPoint> points;
};
