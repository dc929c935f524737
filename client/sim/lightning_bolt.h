// Jagged lines: the lightning bolt between two points, split at random
// until every piece is short, and the subdivision of a triangle into small
// pieces for the effects that break a face apart.
#pragma once

#include <cstdint>

namespace LightningBolt {
// Longer pieces split at most this deep; a piece that reaches it is drawn
// as it stands.
inline constexpr int32_t kMaxDepth = 16;
// Adds the display lines of a bolt from a to b with the two end widths.
// Non-finite input draws nothing.
void Draw(const float a[3], const float b[3], float startWidth, float endWidth);
// The bolt's table of random fractions starts afresh (tests).
void ResetTable();
}  // namespace LightningBolt

struct TriangleVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
};

struct Triangle {
  TriangleVertex v[3];
  int32_t owner = 0;

  class Visitor {
   public:
    virtual ~Visitor() = default;
    virtual int32_t Visit(const Triangle& piece) = 0;
  };

  // Splitting stops at this depth; the piece goes to the visitor as it is.
  static constexpr int32_t kMaxDepth = 20;

  // Splits the triangle along its longest edge until every edge's square is
  // below the limit and hands each piece to the visitor; the last piece's
  // result. A triangle with a non-finite value is refused (0).
  static int32_t Subdivide(Visitor& visitor, const Triangle& triangle, float limit);
};
