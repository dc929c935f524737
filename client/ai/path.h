// An ordered list of world points: built from a route, filled by a mission
// script, or read from one "path PATH_NAME = // N" block of a ".PTH" file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "client/sim/angle_math.h"

class Path {
 public:
  Path() = default;
  // Room for n points, all at the origin until set.
  explicit Path(int32_t n) : points_(static_cast<size_t>(n > 0 ? n : 0)) {}

  int32_t Count() const { return static_cast<int32_t>(points_.size()); }
  const WorldPoint& Point(int32_t i) const { return points_[static_cast<size_t>(i)]; }
  void SetPoint(int32_t i, int32_t x, int32_t y, int32_t z) {
    points_[static_cast<size_t>(i)] = {x, y, z};
  }
  Path Clone() const { return *this; }

  // Reads the path through the resource manager; an empty path when the
  // file is missing or does not parse.
  static Path Load(std::string_view fileName);
  // The text of a path file: it must begin with a "path PATH_NAME = // N"
  // line followed by N "(x,y,z)" points. Points are read one at a time
  // against the text, so the announced count never sizes an allocation; any
  // mismatch, or fewer than N points, gives an empty path.
  static Path Parse(std::string_view text);

 private:
  std::vector<WorldPoint> points_;
};

// Moves a point back and forth along a path (first to last, back to the
// first, ...) in the x-z plane; the height stays the first point's. On a
// path of 1 or 2 points it approaches the last point; on an empty path it
// stays at the origin.
class PathWalker {
 public:
  explicit PathWalker(const Path& path);

  // Moves `distance` in 32 sub-steps (below 32 it does not move), taking the
  // next target within 40 units of the current one. Returns the heading of
  // travel, reversed while walking backward.
  int32_t Advance(int32_t distance, WorldPoint* position, bool* forward);

  const WorldPoint& Target() const { return target_; }
  int32_t Index() const { return index_; }

 private:
  void NextTarget();
  void Aim(int32_t subStep);

  const Path& path_;
  int32_t index_ = 0;
  bool forward_ = true;
  WorldPoint position_{};
  WorldPoint target_{};
  int32_t dx_ = 0;
  int32_t dz_ = 0;
  int32_t heading_ = 0;
  int32_t distance_ = 0;
};
