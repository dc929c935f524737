// The navigation graph's generator, run from the developer console on a
// city without a node file: raw candidate points scattered over the
// walkable ground, AI circles (a node with a clearance radius and a height
// band) made from them, links found by test-driving a pod between circles,
// and the node file written.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "client/sim/angle_math.h"

// One generated node before it becomes a NavNode: world position, height
// band (low <= high, y grows downward), clearance radius, jump bits and
// link run.
struct AiCircle {
  int32_t x = 0, y = 0, z = 0;
  int32_t bandLow = 0, bandHigh = 0;
  int16_t radius = 0;
  uint16_t second = 0;
  uint8_t linkCount = 0;
  uint32_t firstLink = 0;

  void Widen(int32_t height);
  // The point lies in the height band and within radius + 400 horizontally.
  bool Contains(const WorldPoint& p) const;

  // Walks from the circle's centre toward `end` and answers the horizontal
  // distance reached; widens the band on the way.
  using Sampler = std::function<int32_t(AiCircle& circle, const WorldPoint& end, int32_t length)>;
  // Makes the circle of a candidate: centred in the narrowest passage
  // through it, radius the smallest free distance less 128. False when the
  // point is boxed in (a first side below 64) or the radius is below 400.
  static bool Build(const WorldPoint& candidate, AiCircle* out, const Sampler& sample);
  static bool Build(const WorldPoint& candidate, AiCircle* out);
};

namespace AiGrid {
inline constexpr int64_t kEdgeLimitSquared = 3240000;  // 1800 units
// Splits the triangle at its longest edge until no edge is longer than 1800
// and appends the centre of each piece.
void SubdivideTriangle(const WorldPoint& a, const WorldPoint& b, const WorldPoint& c,
                       std::vector<WorldPoint>* out, size_t limit);
int32_t SampleSegment(AiCircle& circle, const WorldPoint& end, int32_t length);
}  // namespace AiGrid

// How a link between two circles is tried: the game drives a test pod.
class AiConnectionTester {
 public:
  virtual ~AiConnectionTester() = default;
  virtual bool Walk(const WorldPoint& from, const WorldPoint& to) = 0;
  virtual bool Jump(const WorldPoint& from, const WorldPoint& to) = 0;
};

// The game's tester: the player's pod driven by the pod code's walking and
// jumping connection tests.
AiConnectionTester& PodConnectionTester();

namespace AiPoints {
inline constexpr int32_t kMaxRecords = 90000;
inline constexpr int32_t kMaxCandidates = 512;
inline constexpr int32_t kMaxDisplayed = 600;
inline constexpr int32_t kMaxRawPoints = 1000000;

// A triangle wholly outside +-110000 on x or z.
bool OutOfBounds(const WorldPoint& a, const WorldPoint& b, const WorldPoint& c);
// The world takes the point and a surface lies within 100 of its height.
bool TestCandidate(const WorldPoint& p);
// True when the point is open: fewer than 8 of 64 traces end behind a wall.
bool DeathBlossom(const WorldPoint& from);

void AllocBuffers();
std::span<const AiCircle> Circles();
// "aipoint": circles from the raw points, the node file written, the graph
// attached. False, with the graph and its file as they were, when the map
// read its node file, when no circle came out, or when the file cannot be
// written.
bool Generate();
// The pass over the raw points; the number of circles.
int32_t AddPoint();
bool WriteFile();
// "connect": links between the graph's nodes, the node file written again.
// False with nothing written when there are no nodes, or when no link came
// out (the links the graph had are kept), or when the file cannot be
// written.
bool Connect();
void SetConnectionTester(AiConnectionTester* tester);

// "circles": the circle display; DrawCircles runs every frame while it is on.
void ToggleDisplay();
bool DisplayAllLinks();
void DrawCircles(const WorldPoint& viewer);
int32_t Closest();
int32_t DisplayedCount();

void Reset();
}  // namespace AiPoints
