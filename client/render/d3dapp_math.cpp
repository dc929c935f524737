/*
 * A 4x4 matrix, vector and light kit: builders fill a matrix starting from identity or zero,
 * MatrixMultiply, MatrixTranspose and MatrixInverse combine matrices, and the point transforms
 * apply them to row vectors. Access by row and column goes through at and get, which treat the
 * sixteen fields as one contiguous row-major array. The light builders share LightInit, which
 * resets the description and takes a handle from the owner's create callback. LightRelease hands
 * that handle back through remove.
 */
#include "client/render/d3dapp_math.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "client/util/random.h"

namespace {

// Index r * 4 + c relies on _11 to _44 lying back to back in row order, so (2, 3) reaches _34.
float* at(D3DMatrix& m, int r, int c) {
  return &m._11 + r * 4 + c;
}
float get(const D3DMatrix& m, int r, int c) {
  return (&m._11)[r * 4 + c];
}

}  // namespace

void MatrixZero(D3DMatrix& out) {
  std::memset(&out, 0, sizeof out);
}

void MatrixIdentity(D3DMatrix& out) {
  MatrixZero(out);
  out._11 = out._22 = out._33 = out._44 = 1.0f;
}

// x and y are scaled by cos(fov/2) and w takes z * sin(fov/2), so after the divide x and y scale
// by cot(fov/2). Example: fov pi/2, near 1, far 100 gives c = s = 0.7071 and q = 0.7142. Then z =
// 1 maps to (0.7142 - 0.7142) / 0.7071 = 0, and z = 100 maps to 70.71 / 70.71 = 1.
void MakeProjectionMatrix(D3DMatrix& out, float nearPlane, float farPlane, float fov) {
  float c = std::cos(fov * 0.5f);
  float s = std::sin(fov * 0.5f);
  float q = s / (1.0f - nearPlane / farPlane);
  MatrixZero(out);
  out._11 = c;
  out._22 = c;
  out._33 = q;
  out._34 = s;
  out._43 = -q * nearPlane;
}

// The sines sit at _23 (negated) and _32. With row vectors, (0, 1, 0) turned by pi/2 comes out as
// (0, 0, -1).
void MatrixRotateX(D3DMatrix& out, float angle) {
  MatrixIdentity(out);
  out._22 = std::cos(angle);
  out._23 = -std::sin(angle);
  out._32 = std::sin(angle);
  out._33 = std::cos(angle);
}

void MatrixRotateY(D3DMatrix& out, float angle) {
  MatrixIdentity(out);
  out._11 = std::cos(angle);
  out._13 = std::sin(angle);
  out._31 = -std::sin(angle);
  out._33 = std::cos(angle);
}

void MatrixRotateZ(D3DMatrix& out, float angle) {
  MatrixIdentity(out);
  out._11 = std::cos(angle);
  out._12 = -std::sin(angle);
  out._21 = std::sin(angle);
  out._22 = std::cos(angle);
}

void MatrixTranslate(D3DMatrix& out, float x, float y, float z) {
  MatrixIdentity(out);
  out._41 = x;
  out._42 = y;
  out._43 = z;
}

void MatrixTranslate(D3DMatrix& out, const D3DVector& v) {
  MatrixTranslate(out, v.x, v.y, v.z);
}

void MatrixScale(D3DMatrix& out, float factor) {
  MatrixScale(out, factor, factor, factor);
}

void MatrixScale(D3DMatrix& out, float sx, float sy, float sz) {
  MatrixIdentity(out);
  out._11 = sx;
  out._22 = sy;
  out._33 = sz;
}

void MatrixScale(D3DMatrix& out, const D3DVector& v) {
  MatrixScale(out, v.x, v.y, v.z);
}

void MatrixMultiply(D3DMatrix& out, const D3DMatrix& a, const D3DMatrix& b) {
  // Products go into t first, so out may alias a or b without reading half-written entries.
  D3DMatrix t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += get(a, r, k) * get(b, k, c);
      *at(t, r, c) = sum;
    }
  }
  out = t;
}

void MatrixTranspose(D3DMatrix& out, const D3DMatrix& m) {
  D3DMatrix t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) *at(t, r, c) = get(m, c, r);
  }
  out = t;
}

bool MatrixInverse(D3DMatrix& out, const D3DMatrix& m) {
  // LU decomposition of m in doubles with row pivoting, then one
  // back-substitution per unit vector.
  double lu[4][4];
  // perm[k] records which original row sits in row k after the pivot swaps.
  int perm[4] = {0, 1, 2, 3};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) lu[r][c] = get(m, r, c);
  }
  for (int k = 0; k < 4; ++k) {
    int pivot = k;
    for (int r = k + 1; r < 4; ++r) {
      if (std::fabs(lu[r][k]) > std::fabs(lu[pivot][k])) pivot = r;
    }
    // The negated test also rejects a NaN pivot. A column whose largest remaining entry is at most
    // 1e-30 counts as singular and returns before out is touched.
    if (!(std::fabs(lu[pivot][k]) > 1e-30)) return false;
    if (pivot != k) {
      for (int c = 0; c < 4; ++c) std::swap(lu[k][c], lu[pivot][c]);
      std::swap(perm[k], perm[pivot]);
    }
    // Multipliers are stored below the diagonal (L, with an implied unit diagonal) and U on and
    // above it.
    for (int r = k + 1; r < 4; ++r) {
      lu[r][k] /= lu[k][k];
      for (int c = k + 1; c < 4; ++c) lu[r][c] -= lu[r][k] * lu[k][c];
    }
  }
  D3DMatrix result;
  for (int col = 0; col < 4; ++col) {
    double x[4];
    for (int r = 0; r < 4; ++r) {
      // Forward substitution against the permuted unit vector: row r gets 1 exactly when its
      // original row was col. L's diagonal is 1, so there is no divide.
      double sum = perm[r] == col ? 1.0 : 0.0;
      for (int c = 0; c < r; ++c) sum -= lu[r][c] * x[c];
      x[r] = sum;
    }
    // Back substitution through U fills column col of the inverse.
    for (int r = 3; r >= 0; --r) {
      double sum = x[r];
      for (int c = r + 1; c < 4; ++c) sum -= lu[r][c] * x[c];
      x[r] = sum / lu[r][r];
    }
    for (int r = 0; r < 4; ++r) *at(result, r, col) = static_cast<float>(x[r]);
  }
  out = result;
  return true;
}

void MatrixTransformPoint(D3DVector& out, const D3DVector& v, const D3DMatrix& m) {
  float x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
  float y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
  float z = v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43;
  float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
  // A zero w leaves x, y and z undivided rather than dividing by zero.
  if (w != 0.0f) {
    x /= w;
    y /= w;
    z /= w;
  }
  out = {x, y, z};
}

bool MatrixUntransformPoint(D3DVector& out, const D3DVector& v, const D3DMatrix& m) {
  D3DMatrix inverse;
  if (!MatrixInverse(inverse, m)) return false;
  // Transposing in place works because MatrixTranspose builds a temporary. The effect is the
  // inverse applied to (x, y, z, 1) as a column vector.
  MatrixTranspose(inverse, inverse);
  MatrixTransformPoint(out, v, inverse);
  return true;
}

void MakeViewMatrix(D3DMatrix& out, const D3DVector& eye, const D3DVector& at,
                    const D3DVector& up) {
  D3DVector view;
  // view is the unit direction toward at. When eye equals at it normalizes to zero, and when up is
  // parallel to view right does, leaving a degenerate rotation.
  VectorNormalize(view, {at.x - eye.x, at.y - eye.y, at.z - eye.z});
  D3DVector right;
  VectorCross(right, up, view);
  VectorNormalize(right, right);
  D3DVector realUp;
  VectorCross(realUp, view, right);
  // The three axes go into the columns, so a row-vector point is projected onto each axis. The
  // fourth row is minus each axis dotted with eye, which sends eye to the origin. Example: eye (0,
  // 0, -5) looking at the origin with up (0, 1, 0) gives view (0, 0, 1), right (1, 0, 0) and _43 =
  // 5.
  MatrixIdentity(out);
  out._11 = right.x;
  out._21 = right.y;
  out._31 = right.z;
  out._12 = realUp.x;
  out._22 = realUp.y;
  out._32 = realUp.z;
  out._13 = view.x;
  out._23 = view.y;
  out._33 = view.z;
  out._41 = -(right.x * eye.x + right.y * eye.y + right.z * eye.z);
  out._42 = -(realUp.x * eye.x + realUp.y * eye.y + realUp.z * eye.z);
  out._43 = -(view.x * eye.x + view.y * eye.y + view.z * eye.z);
}

void VectorNormalize(D3DVector& out, const D3DVector& v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The negated comparison sends both zero and NaN lengths to the zero vector.
  if (!(length > 0.0f)) {
    out = {0.0f, 0.0f, 0.0f};
    return;
  }
  out = {v.x / length, v.y / length, v.z / length};
}

void VectorCross(D3DVector& out, const D3DVector& a, const D3DVector& b) {
  out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float RandomUnit() {
  return static_cast<float>(randomNext()) * 3.051851e-5f;
}

void LightInit(FrameworkLight& light, const D3DLightOwner& owner) {
  // dwSize 80 is the byte size of D3DLight2's twenty four-byte fields.
  std::memset(&light.desc, 0, sizeof light.desc);
  light.desc.dwSize = 80;
  // Without a create callback the light gets object 0.
  light.object = owner.create != nullptr ? owner.create(owner.context) : 0;
  // sqrt(FLT_MAX) is the largest range whose square is still a finite float.
  light.desc.dvRange = std::sqrt(FLT_MAX);
  light.desc.dvFalloff = 1.0f;
  light.desc.dvAttenuation0 = 1.0f;
  light.desc.dvAttenuation1 = 0.0f;
  light.desc.dvAttenuation2 = 0.0f;
  light.desc.dwFlags = D3DLIGHT_ACTIVE;
  // changed starts true and attached starts false, so releasing a freshly built light makes no
  // remove call.
  light.changed = true;
  light.attached = false;
}

void LightPoint(FrameworkLight& light, const D3DLightOwner& owner, const D3DColorValue& colour,
                const D3DVector& position) {
  LightInit(light, owner);
  light.desc.dltType = D3DLIGHT_POINT;
  light.desc.dcvColor = colour;
  light.desc.dvPosition = position;
}

void LightSpot(FrameworkLight& light, const D3DLightOwner& owner, const D3DColorValue& colour,
               const D3DVector& position, const D3DVector& direction, float theta, float phi) {
  LightInit(light, owner);
  light.desc.dltType = D3DLIGHT_SPOT;
  light.desc.dcvColor = colour;
  light.desc.dvPosition = position;
  light.desc.dvDirection = direction;
  // theta and phi are stored exactly as given, without conversion.
  light.desc.dvTheta = theta;
  light.desc.dvPhi = phi;
}

void LightDirectional(FrameworkLight& light, const D3DLightOwner& owner,
                      const D3DColorValue& colour, const D3DVector& direction) {
  LightInit(light, owner);
  light.desc.dltType = D3DLIGHT_DIRECTIONAL;
  light.desc.dcvColor = colour;
  light.desc.dvDirection = direction;
}

void LightParallelPoint(FrameworkLight& light, const D3DLightOwner& owner,
                        const D3DColorValue& colour, const D3DVector& position) {
  LightInit(light, owner);
  light.desc.dltType = D3DLIGHT_PARALLELPOINT;
  light.desc.dcvColor = colour;
  light.desc.dvPosition = position;
}

void LightRelease(FrameworkLight& light, const D3DLightOwner& owner) {
  // Clearing attached before the callback makes a second release do nothing.
  if (!light.attached) return;
  light.attached = false;
  if (owner.remove != nullptr) owner.remove(owner.context, light.object);
}
