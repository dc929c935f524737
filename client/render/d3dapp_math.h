// The framework's own 4x4 matrix, vector and light kit, in Direct3D's
// conventions: row-major matrices for row vectors (a point is multiplied
// from the left, translation in the fourth row). The client's transforms
// are matrix.h and transform.h; nothing in the game frame uses this kit.
#pragma once

#include <cstdint>

struct D3DMatrix {
  float _11, _12, _13, _14;
  float _21, _22, _23, _24;
  float _31, _32, _33, _34;
  float _41, _42, _43, _44;
};

struct D3DVector {
  float x, y, z;
};

void MatrixZero(D3DMatrix& out);
void MatrixIdentity(D3DMatrix& out);
void MakeProjectionMatrix(D3DMatrix& out, float nearPlane, float farPlane, float fov);
void MatrixRotateX(D3DMatrix& out, float angle);
void MatrixRotateY(D3DMatrix& out, float angle);
void MatrixRotateZ(D3DMatrix& out, float angle);
void MatrixTranslate(D3DMatrix& out, float x, float y, float z);
void MatrixTranslate(D3DMatrix& out, const D3DVector& v);
void MatrixScale(D3DMatrix& out, float factor);
void MatrixScale(D3DMatrix& out, float sx, float sy, float sz);
void MatrixScale(D3DMatrix& out, const D3DVector& v);
// out = a x b; out may be a or b.
void MatrixMultiply(D3DMatrix& out, const D3DMatrix& a, const D3DMatrix& b);
// out may be m.
void MatrixTranspose(D3DMatrix& out, const D3DMatrix& m);
// LU decomposition with partial pivoting; false (out untouched) when m is
// singular.
bool MatrixInverse(D3DMatrix& out, const D3DMatrix& m);
// (x, y, z, 1) x m, divided by the fourth component (left undivided when it
// is 0).
void MatrixTransformPoint(D3DVector& out, const D3DVector& v, const D3DMatrix& m);
// The point through the transpose of m's inverse; false for a singular m.
bool MatrixUntransformPoint(D3DVector& out, const D3DVector& v, const D3DMatrix& m);
// A left-handed view matrix looking from eye toward at.
void MakeViewMatrix(D3DMatrix& out, const D3DVector& eye, const D3DVector& at,
                    const D3DVector& up);
// v divided by its length; a zero vector stays zero.
void VectorNormalize(D3DVector& out, const D3DVector& v);
void VectorCross(D3DVector& out, const D3DVector& a, const D3DVector& b);
// 0.0 .. 1.0 from the game's random generator.
float RandomUnit();

// Direct3D 5's light description.
enum D3DLightType : int32_t {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
  D3DLIGHT_PARALLELPOINT = 4,
};
inline constexpr uint32_t D3DLIGHT_ACTIVE = 1;

struct D3DColorValue {
  float r, g, b, a;
};

struct D3DLight2 {
  uint32_t dwSize;
  int32_t dltType;
  D3DColorValue dcvColor;
  D3DVector dvPosition;
  D3DVector dvDirection;
  float dvRange;
  float dvFalloff;
  float dvAttenuation0;
  float dvAttenuation1;
  float dvAttenuation2;
  float dvTheta;
  float dvPhi;
  uint32_t dwFlags;
};

// The device's light objects are the framework's business; the kit only
// hands out and takes back their handles.
struct D3DLightOwner {
  uint32_t (*create)(void* context) = nullptr;
  void (*remove)(void* context, uint32_t light) = nullptr;
  void* context = nullptr;
};

struct FrameworkLight {
  D3DLight2 desc;
  uint32_t object;
  bool changed;
  bool attached;
};

void LightInit(FrameworkLight& light, const D3DLightOwner& owner);
void LightPoint(FrameworkLight& light, const D3DLightOwner& owner, const D3DColorValue& colour,
                const D3DVector& position);
void LightSpot(FrameworkLight& light, const D3DLightOwner& owner, const D3DColorValue& colour,
               const D3DVector& position, const D3DVector& direction, float theta, float phi);
void LightDirectional(FrameworkLight& light, const D3DLightOwner& owner,
                      const D3DColorValue& colour, const D3DVector& direction);
void LightParallelPoint(FrameworkLight& light, const D3DLightOwner& owner,
                        const D3DColorValue& colour, const D3DVector& position);
void LightRelease(FrameworkLight& light, const D3DLightOwner& owner);
