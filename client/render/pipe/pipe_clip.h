// The pipe's view-volume classification, perspective projection and the two
// clipping stages (camera space against the near and far planes, then screen
// space against the viewport rectangle).
#pragma once

#include <cstdint>

namespace RenderPipe {

// Clip code bits of a camera-space point.
inline constexpr uint32_t kClipNear = 1;
inline constexpr uint32_t kClipFar = 2;
inline constexpr uint32_t kClipTop = 4;     // y <= -k z
inline constexpr uint32_t kClipBottom = 8;  // y >= k z
inline constexpr uint32_t kClipLeft = 16;   // x <= -k z
inline constexpr uint32_t kClipRight = 32;  // x >= k z
// A coordinate that is not finite: the polygon carrying it is rejected
// whatever its other vertices say (a NaN compares as "inside" every plane).
inline constexpr uint32_t kClipInvalid = 0x40;

// Screen code bits against the viewport rectangle.
inline constexpr uint32_t kScreenRight = 1;
inline constexpr uint32_t kScreenTop = 2;
inline constexpr uint32_t kScreenLeft = 4;
inline constexpr uint32_t kScreenBottom = 8;

// The most vertices one submission may make while clipping; a polygon that
// would need more is dropped.
inline constexpr int kMaxClipVertices = 200;

// Projection and view volume: viewport bounds, projection factor f (its
// reciprocal k is the frustum slope) and the depth range.
struct ViewVolume {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  float halfWidth = 0.0f, halfHeight = 0.0f, centreX = 0.0f, centreY = 0.0f;
  float f = 1.8f, k = 1.0f / 1.8f;
  float nearZ = 20.0f, farZ = 160000.0f;

  // Integer viewport bounds; right and bottom reach to the last pixel's edge.
  void SetViewport(int32_t l, int32_t t, int32_t r, int32_t b);
  void SetDistanceScale(float factor);
};

// One vertex on its way through the clipper. Camera-space x, y, z; after
// projection rhw = f / z, screen sx, sy, and u, v pre-multiplied by rhw.
struct ClipVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float rhw = 0.0f, sx = 0.0f, sy = 0.0f;
  float u = 0.0f, v = 0.0f;
  float colour[4] = {};  // b, g, r, a as 0..255 floats
  // 0x00RRGGBB added by flickering lights (LightVertex); 0 otherwise.
  uint32_t specular = 0;
};

uint32_t ClipCode(const ViewVolume& view, float x, float y, float z);
// Fills rhw, sx, sy and scales u, v by rhw. z must be positive.
void Project(const ViewVolume& view, ClipVertex& vertex);
uint32_t ScreenCode(const ViewVolume& view, float sx, float sy);

// The clip work area of one submission: two ping-pong vertex arrays.
struct ClipWork {
  ClipVertex a[kMaxClipVertices];
  ClipVertex b[kMaxClipVertices];
};

// Clips an n-gon (camera-space vertices, u and v not yet scaled) whose OR of
// clip codes is orCode, and projects it. Returns the projected vertices (in
// work) and their count through count; nullptr with count 0 when nothing is
// left or the clipped polygon would exceed kMaxClipVertices.
const ClipVertex* ClipPolygon(const ViewVolume& view, uint32_t orCode, const ClipVertex* in, int n,
                              ClipWork& work, int& count);

}  // namespace RenderPipe
