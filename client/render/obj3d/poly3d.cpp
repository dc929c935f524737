/*
 * Fills and moves one free-standing polygon and hands it to the render pipe, which draws it in the
 * opaque mode through Draw or the translucent mode through DrawTinted. The eight shared white
 * records are built by the first Poly3D constructed, so White() returns unset records until one
 * exists. Corners are set either from explicit corners or as a textured quad, and Transform and
 * Translate change them in place before drawing.
 */
#include "client/render/obj3d/poly3d.h"

#include "client/render/sin_cos_tables.h"
#include "client/render/pipe/render_pipe.h"

namespace {
ColourRecord gWhite[8];
bool gWhiteBuilt = false;
// The pipe's modes for the main and alpha buckets.
constexpr int32_t kMainBucket = RenderPipe::kModeOpaque;
constexpr int32_t kAlphaBucket = RenderPipe::kModeTranslucent;
}  // namespace

Poly3D::Poly3D() {
  if (!gWhiteBuilt) {
    for (ColourRecord& c : gWhite) c = {255, 255, 255, 255, 0xFFFFFFFF};
    gWhiteBuilt = true;
  }
}

const ColourRecord* Poly3D::White() {
  return gWhite;
}

void Poly3D::SetVertices(const ColourRecord* c, const Poly3DCorner& a, const Poly3DCorner& b,
                         const Poly3DCorner& cc, const Poly3DCorner* d) {
  colour = c;
  corners[0] = a;
  corners[1] = b;
  corners[2] = cc;
  // The flag decides whether the fourth corner is drawn; without d the previous fourth corner
  // stays in the array.
  four = d ? 1 : 0;
  if (d) corners[3] = *d;
}

void Poly3D::SetQuad(const float a[3], const float b[3], const float c[3]) {
  corners[0] = {a[0], a[1], a[2], 0, 0};
  corners[1] = {b[0], b[1], b[2], 1, 0};
  corners[2] = {c[0], c[1], c[2], 1, 1};
  // Completes the parallelogram: for a=(0,0,0), b=(1,0,0), c=(1,1,0) the fourth corner is (0,1,0).
  corners[3] = {a[0] + c[0] - b[0], a[1] + c[1] - b[1], a[2] + c[2] - b[2], 0, 1};
  four = 1;
}

void Poly3D::Draw(const ColourRecord* c) {
  // A null colour draws with the shared white records.
  colour = c ? c : gWhite;
  RenderPipe::DrawPoly3D(*this, kMainBucket);
}

void Poly3D::DrawTinted(int32_t t, const ColourRecord* c) {
  texture = t;
  colour = c;
  RenderPipe::DrawPoly3D(*this, kAlphaBucket);
}

void Poly3D::Centroid(float out[3]) const {
  out[0] = (corners[0].x + corners[1].x + corners[2].x) / 3.0f;
  out[1] = (corners[0].y + corners[1].y + corners[2].y) / 3.0f;
  out[2] = (corners[0].z + corners[1].z + corners[2].z) / 3.0f;
}

void Poly3D::Translate(const float p[3]) {
  for (Poly3DCorner& c : corners) {
    c.x -= p[0];
    c.y -= p[1];
    c.z -= p[2];
  }
}

void Poly3D::Transform(int32_t angle, const float offset[3], int32_t axis) {
  const float co = TableCos(angle), si = TableSin(angle);
  // Triangles leave the unused fourth corner unturned.
  const int32_t n = four ? 4 : 3;
  for (int32_t i = 0; i < n; ++i) {
    Poly3DCorner& c = corners[i];
    float x = c.x, y = c.y, z = c.z;
    if (axis == 0) {
      // Axis 0 turns x and y, axis 1 turns y and z, any other value turns z and x, so every axis
      // outside 0 and 1 acts as 2.
      x = c.x * co - c.y * si;
      y = c.x * si + c.y * co;
    } else if (axis == 1) {
      y = c.y * co - c.z * si;
      z = c.y * si + c.z * co;
    } else {
      z = c.z * co - c.x * si;
      x = c.z * si + c.x * co;
    }
    c.x = x + offset[0];
    c.y = y + offset[1];
    c.z = z + offset[2];
  }
}
