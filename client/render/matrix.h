// The 17-word matrix of the 3D code and its helpers. A matrix is a row-major
// 4x4 float matrix (rotation in elements 0-2, 4-6, 8-10, translation in 3, 7
// and 11, bottom row 0 0 0 1) plus a flag word set when the matrix is made.
// Products use the upper 3x4 part only; the bottom row and the flag word of
// the destination are left as they are.
#pragma once

#include <cstdint>

inline constexpr uint32_t kMatrixMadeFlag = 65535;

struct Matrix34 {
  float m[16];
  uint32_t flag;
};

// Upper 4x4 = identity; the flag word is untouched.
void Mat34Identity(Matrix34& m);
// Identity and the made flag.
void Mat34Init(Matrix34& m);
// out = a x b over the 3x4 parts; out may be a or b.
void Mat34Multiply(const Matrix34& a, const Matrix34& b, Matrix34& out);
// m = the rotation by a 12-bit angle about axis 0 (x), 1 (y) or 2 (z); any
// other axis leaves the identity.
void Mat34AxisRotation(Matrix34& m, int32_t axis, int32_t angle);
// m = m x diag(sx, sy, sz).
void Mat34Scale(Matrix34& m, float sx, float sy, float sz);
// The transposed rotation of m with m's translation negated. This is not the
// inverse of a rigid transform (the translation is not rotated); callers that
// need the inverse use Transform::Invert.
Matrix34 Mat34TransposeRotation(const Matrix34& m);
// out = rotation part of m x v; out may be v.
void Mat34RotateVector(const float v[3], float out[3], const Matrix34& m);
// out = the 3x4 part of m x (in, 1); out may be in.
void TransformPoint(const float in[3], float out[3], const Matrix34& m);
