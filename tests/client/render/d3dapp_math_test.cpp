/*
 * Checks the framework's matrix, vector, random and light helpers one behavior at a time. The
 * cases cover multiplying into an argument and the 90-degree projection. They also cover inversion
 * and its failure on a singular matrix, the divide by w, the view matrix, the range of the random
 * unit value, and spot lights made and released through owner callbacks.
 */
#include "client/render/d3dapp_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "client/util/random.h"

namespace {

// Reads the matrix as 16 consecutive floats starting at _11, in row order.
const float* entries(const D3DMatrix& m) {
  return &m._11;
}

void expectNear(const D3DMatrix& a, const D3DMatrix& b, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(entries(a)[i], entries(b)[i], tolerance) << i;
}

// Setting _14 leaves the last column different from 0,0,0,1, so inversion is also tested on a
// non-affine matrix.
D3DMatrix sample() {
  D3DMatrix r, t, m;
  MatrixRotateY(r, 0.7f);
  MatrixTranslate(t, 3.0f, -2.0f, 5.0f);
  MatrixMultiply(m, r, t);
  m._14 = 0.25f;
  return m;
}

TEST(D3DMathTest, MultiplyIntoItsOwnInput) {
  const D3DMatrix a = sample();
  D3DMatrix b;
  MatrixRotateX(b, -0.4f);
  D3DMatrix separate;
  MatrixMultiply(separate, a, b);
  D3DMatrix inPlace = a;
  MatrixMultiply(inPlace, inPlace, b);
  // A tolerance of zero requires writing into an input to give exactly the same result as a
  // separate output.
  expectNear(inPlace, separate, 0.0f);
}

TEST(D3DMathTest, ProjectionOfANinetyDegreeView) {
  D3DMatrix p;
  MakeProjectionMatrix(p, 1.0f, 1000.0f, static_cast<float>(M_PI / 2));
  const float c = std::cos(static_cast<float>(M_PI / 4));
  const float s = std::sin(static_cast<float>(M_PI / 4));
  EXPECT_FLOAT_EQ(p._11, c);
  EXPECT_FLOAT_EQ(p._22, c);
  EXPECT_FLOAT_EQ(p._34, s);
  // Worked values: half the field of view is 45 degrees, so c = s = cos 45. With near 1 and far
  // 1000, s / (1 - 1/1000) = s / 0.999, and _43 is the same value negated.
  EXPECT_FLOAT_EQ(p._33, s / 0.999f);
  EXPECT_FLOAT_EQ(p._43, -s / 0.999f);
  EXPECT_EQ(p._44, 0.0f);
}

TEST(D3DMathTest, InverseUndoesAndSingularFails) {
  const D3DMatrix m = sample();
  D3DMatrix inverse, product, identity;
  ASSERT_TRUE(MatrixInverse(inverse, m));
  MatrixMultiply(product, m, inverse);
  MatrixIdentity(identity);
  expectNear(product, identity, 1e-5f);

  D3DMatrix singular;
  // A zero y scale makes the matrix singular.
  MatrixScale(singular, 1.0f, 0.0f, 1.0f);
  D3DMatrix untouched;
  MatrixIdentity(untouched);
  EXPECT_FALSE(MatrixInverse(untouched, singular));
  // After a failed inversion the output keeps its earlier identity contents.
  expectNear(untouched, identity, 0.0f);
  D3DVector out{};
  EXPECT_FALSE(MatrixUntransformPoint(out, {1, 2, 3}, singular));
}

TEST(D3DMathTest, TransformDividesByW) {
  D3DMatrix m;
  MatrixTranslate(m, 1.0f, 2.0f, 3.0f);
  // The translated point is (2, 3, 4); dividing by w = 2 gives (1, 1.5, 2).
  m._44 = 2.0f;
  D3DVector out;
  MatrixTransformPoint(out, {1.0f, 1.0f, 1.0f}, m);
  EXPECT_FLOAT_EQ(out.x, 1.0f);
  EXPECT_FLOAT_EQ(out.y, 1.5f);
  EXPECT_FLOAT_EQ(out.z, 2.0f);
}

TEST(D3DMathTest, ViewMatrixPutsTheTargetOnTheAxis) {
  D3DMatrix view;
  // The eye sits at z = -10 looking at the origin, so the origin ends up 10 units ahead on the
  // view axis.
  MakeViewMatrix(view, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
  D3DVector out;
  MatrixTransformPoint(out, {0, 0, 0}, view);
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  EXPECT_NEAR(out.y, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(out.z, 10.0f);
  D3DVector zero;
  // A zero vector normalizes to zero rather than being divided by zero.
  VectorNormalize(zero, {0, 0, 0});
  EXPECT_EQ(zero.x, 0.0f);
  D3DVector cross;
  VectorCross(cross, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(cross.z, 1.0f);
}

TEST(D3DMathTest, RandomUnitSpansZeroToOne) {
  // Seed 0 gives 38 first; find the seed-independent top by scaling.
  EXPECT_FLOAT_EQ(32767 * 3.051851e-5f, 1.0f);
  randomSeed(1);
  const float first = RandomUnit();
  EXPECT_GE(first, 0.0f);
  EXPECT_LE(first, 1.0f);
}

TEST(D3DMathTest, LightsFromTheirDescriptions) {
  int created = 0;
  uint32_t removed = 0;
  struct Ctx {
    int* created;
    uint32_t* removed;
  } ctx{&created, &removed};
  D3DLightOwner owner;
  // Each create returns the next count, so the first light object is 1.
  owner.create = [](void* c) -> uint32_t { return static_cast<uint32_t>(++*static_cast<Ctx*>(c)->created); };
  owner.remove = [](void* c, uint32_t light) { *static_cast<Ctx*>(c)->removed = light; };
  owner.context = &ctx;
  FrameworkLight light;
  LightSpot(light, owner, {1, 1, 1, 1}, {0, 5, 0}, {0, -1, 0}, 0.5f, 1.0f);
  EXPECT_EQ(light.desc.dwSize, 80u);
  EXPECT_EQ(light.desc.dltType, D3DLIGHT_SPOT);
  EXPECT_FLOAT_EQ(light.desc.dvRange, std::sqrt(FLT_MAX));
  EXPECT_EQ(light.desc.dvAttenuation0, 1.0f);
  EXPECT_EQ(light.desc.dwFlags, D3DLIGHT_ACTIVE);
  EXPECT_EQ(light.object, 1u);
  // This light was never attached, so release does not call remove.
  LightRelease(light, owner);
  EXPECT_EQ(removed, 0u);  // never attached
  light.attached = true;
  // Once attached, release passes object 1 to remove and clears the attached flag.
  LightRelease(light, owner);
  EXPECT_EQ(removed, 1u);
  EXPECT_FALSE(light.attached);
}

}  // namespace
