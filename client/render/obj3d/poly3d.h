// A free-standing world polygon of three or four corners (debris, shards
// and other effects), drawn through the render pipe without a mesh.
#pragma once

#include <cstdint>

#include "client/render/obj3d/mesh.h"

struct Poly3DCorner {
  float x = 0, y = 0, z = 0, u = 0, v = 0;
};

class Poly3D {
 public:
  // The first one made builds the shared white colours.
  Poly3D();

  // Corners a, b, c and, when given, d; the colour records, or null.
  void SetVertices(const ColourRecord* colour, const Poly3DCorner& a, const Poly3DCorner& b,
                   const Poly3DCorner& c, const Poly3DCorner* d);
  // Four corners a, b, c and a + c - b, with texture coordinates (0,0),
  // (1,0), (1,1), (0,1).
  void SetQuad(const float a[3], const float b[3], const float c[3]);
  // Into the main bucket with the colours (white when null).
  void Draw(const ColourRecord* colour);
  // Into the alpha bucket with a texture and a colour.
  void DrawTinted(int32_t texture, const ColourRecord* colour);
  // Mean of the first three corners.
  void Centroid(float out[3]) const;
  // Moves every corner by minus the point.
  void Translate(const float point[3]);
  // Turns every corner by a 12-bit angle about z (axis 0), x (1) or y (2),
  // then adds the offset.
  void Transform(int32_t angle, const float offset[3], int32_t axis);

  // Eight white colour records shared by every polygon drawn without its own.
  static const ColourRecord* White();

  const ColourRecord* colour = nullptr;
  Poly3DCorner corners[4];
  uint8_t four = 0;
  int32_t texture = -1;
};

// The render pipe's free-standing polygon submission (render_pipe.cpp).
namespace RenderPipe {
void DrawPoly3D(const Poly3D& polygon, int32_t mode);
}
