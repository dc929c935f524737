/*
 * Tests the vector helpers on cases with known answers and on degenerate input. Normalising a zero
 * vector, the plane of a collapsed triangle and the facing of a triangle with repeated corners
 * must all return a defined result, with no NaN.
 */
#include "client/render/vec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Vec3Test, NormalizeLeavesZeroVectorAlone) {
  float v[3] = {3.0f, 0.0f, 4.0f};
  // Normalize returns the old length: (3, 0, 4) has length 5, so x becomes 3 / 5 = 0.6.
  EXPECT_EQ(Vec3::Normalize(v), 5.0f);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  float zero[3] = {0.0f, 0.0f, 0.0f};
  // A zero vector reports length 0 and stays zero instead of dividing by zero.
  EXPECT_EQ(Vec3::Normalize(zero), 0.0f);
  for (float c : zero) EXPECT_EQ(c, 0.0f);
}

TEST(Vec3Test, PlaneOfTriangleAndDegenerateTriangle) {
  const float p0[3] = {0, 5, 0}, p1[3] = {1, 5, 0}, p2[3] = {0, 5, 1};
  float n[3];
  const float d = PlaneFromTriangle(n, p0, p1, p2);
  // (p1 - p2) x (p0 - p1) = (1,0,-1) x (-1,0,0) = (0, 1, 0)
  EXPECT_EQ(n[0], 0.0f);
  EXPECT_FLOAT_EQ(n[1], 1.0f);
  EXPECT_EQ(n[2], 0.0f);
  // The returned d satisfies n . p + d = 0: with n = (0, 1, 0) and y = 5 for every point, d = -5.
  EXPECT_FLOAT_EQ(d, -5.0f);

  const float q[3] = {2, 2, 2};
  // Three equal points give d = 0, and the normal must still contain no NaN.
  EXPECT_EQ(PlaneFromTriangle(n, q, q, q), 0.0f);
  for (float c : n) EXPECT_FALSE(std::isnan(c));
}

TEST(Vec3Test, TriangleFacingFollowsWindingAndRejectsDegenerate) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  // (c - b) x (b - a) = (-1,1,0) x (1,0,0) = (0, 0, -1)
  const float towardMinusZ[3] = {0, 0, -1}, towardPlusZ[3] = {0, 0, 1};
  // A view along -z agrees with the winding's normal, so the triangle is not facing away. A view
  // along +z is.
  EXPECT_FALSE(TriangleFacesAway(towardMinusZ, a, b, c));
  EXPECT_TRUE(TriangleFacesAway(towardPlusZ, a, b, c));
  // A triangle with a repeated corner has no normal and is always reported as facing away.
  EXPECT_TRUE(TriangleFacesAway(towardMinusZ, a, a, c));
  EXPECT_TRUE(TriangleFacesAway(towardMinusZ, a, b, b));
}

}  // namespace
