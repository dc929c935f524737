// What the navigation and visibility builders ask of the city's ground. The
// game answers from the ground hash; tests put a ground of their own in its
// place so that heights and spans are exact.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

class AiGround {
 public:
  virtual ~AiGround() = default;
  // Spans as (top, bottom) pairs, top down, at most 32 pairs; returns the
  // number of pairs. The bottom of a span is a surface height.
  virtual int32_t SurfacesAt(int32_t* out, int32_t x, int32_t z) = 0;
  virtual int32_t HeightAt(int32_t x, int32_t z) = 0;
  // 1 floor (height set; `found` false when no floor lies near), 3 ceiling,
  // 4 wall or floor-like surface.
  virtual int32_t Probe(int32_t x, int32_t y, int32_t z, int32_t* height, bool* found) = 0;
  // True when the first polygon the segment crosses is met from its back.
  virtual bool TraceSegment(const WorldPoint& a, const WorldPoint& b) = 0;
  // The world's test of a point before the generator keeps it.
  virtual bool WorldAccepts(int32_t x, int32_t y, int32_t z) = 0;
};

inline constexpr int32_t kMaxGroundSpans = 32;

// The ground hash of the running game.
AiGround& GameGround();
// The ground the builders use; null puts the game's back.
void SetAiGround(AiGround* ground);
AiGround& CurrentAiGround();
