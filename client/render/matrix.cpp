/*
 * Builds and applies 3x4 affine transforms kept in 4x4 row-major arrays; products and point
 * transforms treat the bottom row as 0 0 0 1 without reading it.
 */
#include "client/render/matrix.h"

#include "client/render/sin_cos_tables.h"

void Mat34Identity(Matrix34& m) {
  // i % 5 == 0 hits 0, 5, 10 and 15, the diagonal of a row-major 4x4.
  for (int i = 0; i < 16; ++i) m.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Mat34Init(Matrix34& m) {
  Mat34Identity(m);
  m.flag = kMatrixMadeFlag;
}

void Mat34Multiply(const Matrix34& a, const Matrix34& b, Matrix34& out) {
  // Results go to a temporary first, so out may alias a or b.
  float r[12];
  for (int row = 0; row < 3; ++row) {
    const float* ar = &a.m[row * 4];
    for (int col = 0; col < 4; ++col) {
      r[row * 4 + col] = ar[0] * b.m[col] + ar[1] * b.m[4 + col] + ar[2] * b.m[8 + col];
    }
    // b's implied bottom row 0 0 0 1 adds a's own translation into column 3.
    r[row * 4 + 3] += ar[3];
  }
  for (int i = 0; i < 12; ++i) out.m[i] = r[i];
}

void Mat34AxisRotation(Matrix34& m, int32_t axis, int32_t angle) {
  Mat34Identity(m);
  const float c = TableCos(angle);
  const float s = TableSin(angle);
  switch (axis) {
    case 0:
      m.m[5] = c;
      m.m[6] = -s;
      m.m[9] = s;
      m.m[10] = c;
      break;
    case 1:
      // The y rotation puts +sin at element 2 and -sin at 8, the reverse of the x and z patterns.
      m.m[0] = c;
      m.m[8] = -s;
      m.m[2] = s;
      m.m[10] = c;
      break;
    case 2:
      m.m[0] = c;
      m.m[1] = -s;
      m.m[4] = s;
      m.m[5] = c;
      break;
    default:
      break;
  }
}

void Mat34Scale(Matrix34& m, float sx, float sy, float sz) {
  for (int row = 0; row < 3; ++row) {
    m.m[row * 4 + 0] *= sx;
    m.m[row * 4 + 1] *= sy;
    m.m[row * 4 + 2] *= sz;
  }
}

Matrix34 Mat34TransposeRotation(const Matrix34& m) {
  Matrix34 t;
  // Init rather than Identity, so the result also carries the made flag.
  Mat34Init(t);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) t.m[row * 4 + col] = m.m[col * 4 + row];
  }
  t.m[3] = -m.m[3];
  t.m[7] = -m.m[7];
  t.m[11] = -m.m[11];
  return t;
}

void Mat34RotateVector(const float v[3], float out[3], const Matrix34& m) {
  // Components are copied first, so out may be v.
  const float x = v[0], y = v[1], z = v[2];
  out[0] = m.m[0] * x + m.m[1] * y + m.m[2] * z;
  out[1] = m.m[4] * x + m.m[5] * y + m.m[6] * z;
  out[2] = m.m[8] * x + m.m[9] * y + m.m[10] * z;
}

void TransformPoint(const float in[3], float out[3], const Matrix34& m) {
  const float x = in[0], y = in[1], z = in[2];
  out[0] = m.m[0] * x + m.m[1] * y + m.m[2] * z + m.m[3];
  out[1] = m.m[4] * x + m.m[5] * y + m.m[6] * z + m.m[7];
  out[2] = m.m[8] * x + m.m[9] * y + m.m[10] * z + m.m[11];
}
