/*
 * Checks Poly3D geometry: completing a quad from three corners, the centroid and translation, and
 * turns about each axis using the sin/cos tables, which must be built first.
 */
#include "client/render/obj3d/poly3d.h"

#include <gtest/gtest.h>

#include "client/render/sin_cos_tables.h"

namespace {

TEST(Poly3D, QuadCentroidAndTurns) {
  SinCosTables::Build();
  Poly3D p;
  EXPECT_EQ(Poly3D::White()[7].packed, 0xFFFFFFFFu);
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 10, 0};
  // The fourth corner is a + c - b: (0, 0) + (10, 10) - (10, 0) = (0, 10), with texture
  // coordinates set to the unit square.
  p.SetQuad(a, b, c);
  EXPECT_TRUE(p.four);
  EXPECT_EQ(p.corners[3].x, 0.0f);
  EXPECT_EQ(p.corners[3].y, 10.0f);
  EXPECT_EQ(p.corners[2].u, 1.0f);
  EXPECT_EQ(p.corners[3].v, 1.0f);
  float m[3];
  // The centroid averages the three given corners only: x = (0 + 10 + 10) / 3.
  p.Centroid(m);
  EXPECT_FLOAT_EQ(m[0], 20.0f / 3);
  p.Translate(m);
  p.Centroid(m);
  EXPECT_NEAR(m[0], 0.0f, 1e-5);
  // A quarter turn about z takes (10, 0) to (0, 10), then the offset.
  Poly3D q;
  q.SetVertices(nullptr, {10, 0, 0, 0, 0}, {0, 0, 5, 0, 0}, {0, 3, 0, 0, 0}, nullptr);
  const float up[3] = {0, 0, 1};
  // The arguments are the angle, an offset added after the turn, and the axis index (0 z, 1 x, 2
  // y); here 1024 is a quarter turn.
  q.Transform(1024, up, 0);
  EXPECT_NEAR(q.corners[0].x, 0.0f, 1e-4);
  EXPECT_NEAR(q.corners[0].y, 10.0f, 1e-4);
  EXPECT_NEAR(q.corners[0].z, 1.0f, 1e-4);
  // About x: (0, 3, 0) to (0, 0, 3); about y the z axis turns into x.
  const float none[3] = {0, 0, 0};
  Poly3D r;
  r.SetVertices(nullptr, {0, 3, 0, 0, 0}, {0, 0, 5, 0, 0}, {1, 1, 1, 0, 0}, nullptr);
  r.Transform(1024, none, 1);
  EXPECT_NEAR(r.corners[0].z, 3.0f, 1e-4);
  r.SetVertices(nullptr, {0, 3, 0, 0, 0}, {0, 0, 5, 0, 0}, {1, 1, 1, 0, 0}, nullptr);
  r.Transform(1024, none, 2);
  EXPECT_NEAR(r.corners[1].x, 5.0f, 1e-4);
  // Drawing with no target leaves colour pointing at the white table.
  q.Draw(nullptr);
  EXPECT_EQ(q.colour, Poly3D::White());
}

}  // namespace
