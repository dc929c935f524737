/*
 * Classifies camera-space points against a pyramid view volume, projects them onto the viewport
 * and clips polygons in two stages. ClipPolygon first cuts against the near and far planes in
 * camera space, so that Project never divides by a z below nearZ. It then projects every surviving
 * vertex and cuts only against the screen edges that some projected vertex lies outside. Each cut
 * is a ClipAgainst pass that writes into the other array of ClipWork. The two arrays swap roles
 * after every pass, so the returned pointer can be either one.
 */
#include "client/render/pipe/pipe_clip.h"

#include <cmath>
#include <utility>

namespace RenderPipe {

// Right and bottom gain 0.9 so that they reach the far edge of the last pixel. For (0,0,639,479):
// right 639.9, halfWidth 639.9*0.499 = 319.31, centreX 319.31.
void ViewVolume::SetViewport(int32_t l, int32_t t, int32_t r, int32_t b) {
  left = static_cast<float>(l);
  top = static_cast<float>(t);
  right = static_cast<float>(r) + 0.9f;
  bottom = static_cast<float>(b) + 0.9f;
  halfWidth = (right - left) * 0.499f;
  halfHeight = (bottom - top) * 0.499f;
  centreX = left + halfWidth;
  centreY = top + halfHeight;
}

// Keeps k equal to 1/f, because ClipCode uses k as the frustum slope and Project uses f as the
// scale.
void ViewVolume::SetDistanceScale(float factor) {
  f = factor;
  k = 1.0f / factor;
}

// A point in front of nearZ returns kClipNear alone, with no side bits. The side planes are
// re-tested in screen space after the near cut.
uint32_t ClipCode(const ViewVolume& view, float x, float y, float z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return kClipInvalid;
  if (z < view.nearZ) return kClipNear;
  uint32_t code = 0;
  if (z > view.farZ) code |= kClipFar;
  // With k = 1/1.8 and z = 180, edge = 100, so y = -100 already sets kClipTop.
  const float edge = view.k * z;
  if (y <= -edge) code |= kClipTop;
  if (y >= edge) code |= kClipBottom;
  if (x <= -edge) code |= kClipLeft;
  if (x >= edge) code |= kClipRight;
  return code;
}

// With f = 1.8 and z = 180, rhw = 0.01. Then x = 100, which lies on the frustum's right plane,
// lands at centreX + halfWidth. u and v are scaled by rhw so that linear interpolation in screen
// space stays perspective-correct.
void Project(const ViewVolume& view, ClipVertex& vertex) {
  vertex.rhw = view.f / vertex.z;
  vertex.sx = view.centreX + vertex.x * vertex.rhw * view.halfWidth;
  vertex.sy = view.centreY + vertex.y * vertex.rhw * view.halfHeight;
  vertex.u *= vertex.rhw;
  vertex.v *= vertex.rhw;
}

// The comparisons are strict, so a point exactly on an edge counts as inside.
uint32_t ScreenCode(const ViewVolume& view, float sx, float sy) {
  uint32_t code = 0;
  if (sx < view.left) code |= kScreenLeft;
  if (sx > view.right) code |= kScreenRight;
  if (sy < view.top) code |= kScreenTop;
  if (sy > view.bottom) code |= kScreenBottom;
  return code;
}

namespace {

// Interpolates every float field. specular stays at its default of 0 on vertices made here.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  auto mix = [t](float p, float q) { return p + (q - p) * t; };
  ClipVertex r;
  r.x = mix(a.x, b.x);
  r.y = mix(a.y, b.y);
  r.z = mix(a.z, b.z);
  r.rhw = mix(a.rhw, b.rhw);
  r.sx = mix(a.sx, b.sx);
  r.sy = mix(a.sy, b.sy);
  r.u = mix(a.u, b.u);
  r.v = mix(a.v, b.v);
  for (int i = 0; i < 4; ++i) r.colour[i] = mix(a.colour[i], b.colour[i]);
  return r;
}

// One Sutherland-Hodgman pass: keeps the side where distance(v) >= 0.
// Returns the output count, or -1 when the output would not fit. Snap puts a
// made vertex exactly on the plane (interpolation may land a hair outside).
template <typename Distance, typename Snap>
int ClipAgainst(const ClipVertex* in, int n, ClipVertex* out, Distance distance, Snap snap) {
  // Each edge a→b emits a when a is kept, plus the crossing point when a and b lie on opposite
  // sides. A convex polygon can grow by one vertex per pass.
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % n];
    const float da = distance(a);
    const float db = distance(b);
    if (da >= 0.0f) {
      // Fails rather than overflowing out; the caller treats -1 like fewer than 3 vertices and
      // drops the polygon.
      if (m == kMaxClipVertices) return -1;
      out[m++] = a;
    }
    if ((da >= 0.0f) != (db >= 0.0f)) {
      if (m == kMaxClipVertices) return -1;
      // With da = 5 and db = -15, t = 5/20 = 0.25, so the new vertex is a quarter of the way from
      // a to b.
      out[m] = Lerp(a, b, da / (da - db));
      snap(out[m++]);
    }
  }
  return m;
}

}  // namespace

const ClipVertex* ClipPolygon(const ViewVolume& view, uint32_t orCode, const ClipVertex* in, int n,
                              ClipWork& work, int& count) {
  count = 0;
  // Also refuses n above kMaxClipVertices, because the input is copied into a work array of that
  // size.
  if (n < 3 || n > kMaxClipVertices || (orCode & kClipInvalid) != 0) return nullptr;
  ClipVertex* cur = work.a;
  ClipVertex* spare = work.b;
  for (int i = 0; i < n; ++i) cur[i] = in[i];

  // Stage 1: camera space, near and far planes.
  if ((orCode & kClipNear) != 0) {
    // The near cut must come before projection, which divides by z.
    n = ClipAgainst(cur, n, spare, [&](const ClipVertex& v) { return v.z - view.nearZ; },
                    [&](ClipVertex& v) { v.z = view.nearZ; });
    if (n < 3) return nullptr;
    // The output of this pass becomes the input of the next.
    std::swap(cur, spare);
  }
  if ((orCode & kClipFar) != 0) {
    n = ClipAgainst(cur, n, spare, [&](const ClipVertex& v) { return view.farZ - v.z; },
                    [&](ClipVertex& v) { v.z = view.farZ; });
    if (n < 3) return nullptr;
    std::swap(cur, spare);
  }

  // Stage 2: project, then screen space against the edges crossed.
  uint32_t screen = 0;
  for (int i = 0; i < n; ++i) {
    Project(view, cur[i]);
    // Drops the polygon if projection gave a non-finite screen position.
    if (!std::isfinite(cur[i].sx) || !std::isfinite(cur[i].sy)) return nullptr;
    screen |= ScreenCode(view, cur[i].sx, cur[i].sy);
  }
  struct Edge {
    uint32_t bit;
    float ClipVertex::*field;
    float sign;
    float bound;
  };
  // Each distance is sign*(coordinate - bound), which is non-negative on the viewport side. For
  // example, left keeps sx >= left, and right keeps sx <= right.
  const Edge edges[] = {{kScreenLeft, &ClipVertex::sx, 1.0f, view.left},
                        {kScreenRight, &ClipVertex::sx, -1.0f, view.right},
                        {kScreenTop, &ClipVertex::sy, 1.0f, view.top},
                        {kScreenBottom, &ClipVertex::sy, -1.0f, view.bottom}};
  for (const Edge& e : edges) {
    if ((screen & e.bit) == 0) continue;
    n = ClipAgainst(cur, n, spare,
                    [&](const ClipVertex& v) { return e.sign * (v.*e.field - e.bound); },
                    [&](ClipVertex& v) { v.*e.field = e.bound; });
    if (n < 3) return nullptr;
    std::swap(cur, spare);
  }
  count = n;
  // Points into work, so it stays valid only until work is next used.
  return cur;
}

}  // namespace RenderPipe
