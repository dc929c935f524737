/*
 * Tests Transform and the matrix helpers against reference maths. Each test first builds the sine
 * and cosine tables, which every 12-bit angle function reads. Transform keeps a local matrix and a
 * working matrix that starts as a copy of local, plus a world matrix filled by Invert or Compose.
 * The tests cover the rotation order, when working is rebuilt, inversion, parent composition,
 * scaling, transposition and SetFacing.
 */
#include "client/render/transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "client/render/matrix.h"
#include "client/render/sin_cos_tables.h"

namespace {

class TransformTest : public ::testing::Test {
 protected:
  // Every TableSin/TableCos lookup reads these global tables, so they must be filled before any
  // transform is built.
  void SetUp() override { SinCosTables::Build(); }
};

using Mat3 = std::array<std::array<double, 3>, 3>;

// Rotations built straight from the maths, not from the tables. The tables
// step by 2pi/4096 as a float, which is a little more than the true step.
Mat3 axisRotation(int axis, int angle) {
  // Masking keeps the low 12 bits, so -200 becomes 3896 and 4113 becomes 17. This matches the
  // wrapping the tables use.
  const double a = (angle & 4095) * 0.0015339814126491547;
  const double c = std::cos(a), s = std::sin(a);
  // Axis 0 is x, 1 is y and anything else is z, each as a right-handed rotation matrix.
  switch (axis) {
    case 0:
      return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    case 1:
      return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    default:
      return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
  }
}

// Plain 3x3 product r = a * b, summing over k.
Mat3 product(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

TEST_F(TransformTest, TablesWrapTwelveBitAngles) {
  // Table angles wrap modulo 4096: -1 reads slot 4095 and -12281 reads slot 7.
  EXPECT_EQ(TableCos(4096), TableCos(0));
  EXPECT_EQ(TableSin(-1), TableSin(4095));
  EXPECT_EQ(TableCos(-4096 * 3 + 7), TableCos(7));
  EXPECT_EQ(gCosTable[0], 1.0f);
  EXPECT_EQ(gSinTable[0], 0.0f);
  EXPECT_EQ(gSinTable[1024], 1.0f);
  EXPECT_EQ(gCosTable[2048], -1.0f);
  // The results match base plus table value times scale, truncated to an integer: 10 + 1 * 100 =
  // 110 and 0 + (-1) * 50 = -50.
  EXPECT_EQ(TableCosScale(0, 10.0f, 100.0f), 110);
  EXPECT_EQ(TableSinScale(3072, 0.0f, 50.0f), -50);
}

TEST_F(TransformTest, SetRotationIsYThenXThenZ) {
  const int cases[][3] = {{0, 0, 0},         {100, 0, 0},        {0, 300, 0},          {0, 0, 1024},
                          {512, 1000, 3000}, {-200, 4095, 2048}, {4096 + 17, -33, 777}};
  for (const auto& c : cases) {
    // The arguments are passed as (x, z, y), so the second value is the z angle and the third the
    // y angle.
    const int ax = c[0], az = c[1], ay = c[2];
    Transform t;
    t.SetPosition(16, -32, 48);
    t.SetRotation(ax, az, ay);
    // Expected rotation is Ry * Rx * Rz, which is the order SetRotation must reproduce.
    const Mat3 want =
        product(product(axisRotation(1, ay), axisRotation(0, ax)), axisRotation(2, az));
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // The matrix is 3 rows of 4 floats, so row i, column j sits at i * 4 + j. The 2e-6
        // tolerance absorbs the float table step.
        EXPECT_NEAR(t.local.m[i * 4 + j], want[i][j], 2e-6) << ax << " " << az << " " << ay;
      }
    }
    // The translation survives, and working follows local.
    EXPECT_EQ(t.local.m[3], 16.0f);
    EXPECT_EQ(t.local.m[7], -32.0f);
    EXPECT_EQ(t.local.m[11], 48.0f);
    // Straight after SetRotation, working is a byte-for-byte copy of local.
    EXPECT_EQ(0, std::memcmp(&t.local, &t.working, sizeof(Matrix34)));
  }
}

TEST_F(TransformTest, UnchangedPositionOrRotationKeepsACombinedWorkingMatrix) {
  Transform parent;
  parent.SetPosition(1000, 0, 0);
  Transform t;
  t.SetPosition(5, 6, 7);
  t.SetRotation(10, 20, 30);
  // Combines the parent into working, so working now differs from local by the parent's 1000 in x.
  t.MultiplyLocal(parent);
  const Matrix34 combined = t.working;
  // Setting the same position and rotation again is treated as no change, so the combined working
  // matrix is kept.
  t.SetPosition(5, 6, 7);
  t.SetRotation(10, 20, 30);
  EXPECT_EQ(0, std::memcmp(&combined, &t.working, sizeof(Matrix34)));
  // A real change starts again from local.
  EXPECT_EQ(t.SetPosition(5, 6, 8)[2], 8);
  EXPECT_EQ(t.working.m[3], 5.0f);
}

TEST_F(TransformTest, InvertOfRigidTransformIsItsInverse) {
  Transform t;
  t.SetRotation(300, 1200, 2500);
  t.SetPosition(1600, -4800, 320);
  // Invert writes the inverse of working into world.
  t.Invert();
  float p[3] = {1600.0f, -4800.0f, 320.0f}, out[3];
  TransformPoint(p, out, t.world);
  // The transform's own position maps to the origin. The 1e-2 tolerance allows for float error at
  // coordinates in the thousands.
  for (float v : out) EXPECT_NEAR(v, 0.0f, 1e-2f);
  Matrix34 back;
  Mat34Init(back);
  Mat34Multiply(t.world, t.working, back);
  // In the 3x4 layout, indices 0, 5 and 10 (i % 5 == 0) are the diagonal, so world * working must
  // give the identity with zero translation.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(back.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-3f) << i;
}

TEST_F(TransformTest, ComposeAppliesParentWorldAfterOwnWorking) {
  Transform parent;
  parent.SetRotation(0, 0, 1024);  // a quarter turn about y: +z goes to +x
  parent.SetPosition(100, 0, 0);
  // Compose reads the parent's world matrix, which nothing else sets here, so it is copied from
  // working by hand.
  parent.world = parent.working;
  Transform child;
  child.SetPosition(0, 0, 10);
  child.Compose(parent);
  // The child's (0, 0, 10) turns to (10, 0, 0) under the parent's rotation, then the parent's x of
  // 100 is added, giving 110.
  EXPECT_NEAR(child.world.m[3], 110.0f, 1e-4f);
  EXPECT_NEAR(child.world.m[7], 0.0f, 1e-4f);
  EXPECT_NEAR(child.world.m[11], 0.0f, 1e-4f);
}

TEST_F(TransformTest, ScaleAndTransposeHelpers) {
  Transform t;
  t.SetScale(2.0f, 3.0f, 4.0f);
  float p[3] = {1.0f, 1.0f, 1.0f}, out[3];
  // Scale multiplies each axis separately, so (1, 1, 1) becomes (2, 3, 4).
  t.TransformPoint(p, out);
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[1], 3.0f);
  EXPECT_EQ(out[2], 4.0f);

  Matrix34 m;
  Mat34Init(m);
  // A quarter turn about z, with a translation of 5 in x added after.
  Mat34AxisRotation(m, 2, 1024);
  m.m[3] = 5.0f;
  // Transposing swaps the off-diagonal rotation entries. The expected result negates the
  // translation, 5 becoming -5, and marks the matrix as made.
  const Matrix34 tr = Mat34TransposeRotation(m);
  EXPECT_EQ(tr.m[1], m.m[4]);
  EXPECT_EQ(tr.m[4], m.m[1]);
  EXPECT_EQ(tr.m[3], -5.0f);
  EXPECT_EQ(tr.flag, kMatrixMadeFlag);
}

TEST_F(TransformTest, SetFacingBuildsARotationAroundTheDirection) {
  const float directions[][3] = {{0, 0, 5}, {1, 2, 3}, {-3, 0.5f, -2}, {0.25f, -7, 0}};
  for (const auto& d : directions) {
    Transform t;
    t.SetPosition(10, 20, 30);
    // The returned length covers only the y and z parts of the direction, not its full length.
    const float length = t.SetFacing(d);
    EXPECT_FLOAT_EQ(length, std::hypot(d[1], d[2]));
    const float* m = t.local.m;
    // Row 0 is the side axis: no x part, square to the direction.
    EXPECT_EQ(m[0], 0.0f);
    // The side axis must be perpendicular to the direction's y-z projection.
    EXPECT_NEAR(m[1] * d[1] + m[2] * d[2], 0.0f, 1e-6f);
    // Row 2 is the direction itself.
    const double n = std::sqrt(double{d[0]} * d[0] + double{d[1]} * d[1] + double{d[2]} * d[2]);
    // The direction is normalised in double so the reference is not limited by float rounding.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[8 + c], d[c] / n, 1e-6);
    // Orthonormal and right-handed: a rotation, nothing else.
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        const float dot =
            m[a * 4] * m[b * 4] + m[a * 4 + 1] * m[b * 4 + 1] + m[a * 4 + 2] * m[b * 4 + 2];
        EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-6f) << a << b;
      }
    }
    // A determinant of 1 rules out a mirror image, which would also be orthonormal.
    const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                      m[2] * (m[4] * m[9] - m[5] * m[8]);
    EXPECT_NEAR(det, 1.0f, 1e-6f);
    EXPECT_EQ(m[3], 10.0f);
    EXPECT_EQ(m[7], 20.0f);
    EXPECT_EQ(m[11], 30.0f);
    // SetFacing keeps the position and leaves working equal to local.
    EXPECT_EQ(std::memcmp(t.working.m, t.local.m, sizeof t.local.m), 0);
  }
}

TEST_F(TransformTest, SetFacingWithoutASideAxisKeepsTheRotation) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each direction lacks a usable side axis: y and z are both zero, or a component is NaN or
  // infinite.
  const float directions[][3] = {{4, 0, 0},   {-1, 0, 0},  {0, 0, 0},
                                 {nan, 1, 1}, {inf, 0, 1}, {0, nan, 1}};
  for (const auto& d : directions) {
    Transform t;
    t.SetRotation(100, 200, 300);
    const Matrix34 before = t.local;
    // These directions return 0 and leave the rotation set earlier untouched.
    EXPECT_EQ(t.SetFacing(d), 0.0f);
    EXPECT_EQ(std::memcmp(t.local.m, before.m, sizeof before.m), 0);
  }
}

}  // namespace
