// The developer path editor: named paths laid out in the running world by
// console commands and point-entry keys, saved as ".PTH" files for mission
// scripts; and the view zoom ramp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/sim/angle_math.h"
#include "client/util/pooled_list.h"

class NavDrawSink;

struct EditorPath : ListNode {
  static constexpr int32_t kMaxPoints = 600;
  std::string name;  // upper case
  // At most kMaxPoints; grown as points come, so a file of many short
  // blocks costs only what it holds.
  std::vector<WorldPoint> points;
  int32_t Count() const { return static_cast<int32_t>(points.size()); }
  // The first point, (0, 0, 0) while there is none.
  WorldPoint First() const { return points.empty() ? WorldPoint{0, 0, 0} : points[0]; }
};

namespace PathEditor {
inline constexpr int32_t kListId = 14;
// File and path names are words of at most this many characters.
inline constexpr size_t kMaxName = 63;
// The list holds at most this many paths: lines from a mission script can
// make them in a loop, and every path is drawn each frame.
inline constexpr int32_t kMaxPaths = 1024;

// A console line: true when its first word is one of the editor's commands
// (also when only its usage text was shown).
bool Command(const char* line);
void AddPoint(int32_t x, int32_t y, int32_t z);
void RemoveLastPoint();
void AdjustNearestPoint(int32_t x, int32_t y, int32_t z);
bool IsActive();
// Appends the path blocks of ".PTH" text to the list, as "pload" does; the
// number of blocks kept.
int32_t LoadText(std::string_view text);
// Every frame: the paths as polygons through the sink (null: the installed
// debug drawing).
void Draw(NavDrawSink* sink = nullptr);

// The camera position the frame keeps; "pcircle" and "pnear" work around it.
void SetViewer(const WorldPoint& viewer);

// For tests.
PooledList<EditorPath>* Paths();
EditorPath* Selected();
bool DrawOnlySelected();
// A name that may become a file name: no separator, "..", drive or
// overlong word.
bool SafeFileName(std::string_view name);
void Reset();
}  // namespace PathEditor

// One value easing toward a target with a growing step: the view zoom.
class ValueRamp {
 public:
  void SetTarget(float target);
  void Update();
  // Update, then the renderer's distance scale = base + value; true while
  // the value is not 0.
  bool Step(float base);
  float Value() const { return value_; }
  float Target() const { return target_; }

 private:
  float value_ = 0.0f;
  float target_ = 0.0f;
  float growth_ = 0.04f;
  float step_ = 0.0f;
  bool up_ = true;
};

// The frame's zoom ramp.
ValueRamp& ZoomRamp();
