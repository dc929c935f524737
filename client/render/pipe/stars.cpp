/*
 * Places the 200 stars once from the shared random sequence and draws them each frame as grey
 * points. Init must run before Draw. Each star takes four random values in a fixed order, so the
 * field depends on the generator's state when Init runs. Draw widens the depth range and turns off
 * the depth test, then sets fixed values back afterwards.
 */
#include "client/render/pipe/stars.h"

#include "client/render/matrix.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/renderer.h"
#include "client/util/random.h"

namespace Stars {
namespace {
Star gStars[kCount];
}

void Init() {
  for (Star& s : gStars) {
    // Three random 12-bit angles, applied in the transform's rotation order.
    const int32_t ax = randomNext() & 4095;
    const int32_t az = randomNext() & 4095;
    const int32_t ay = randomNext() & 4095;
    Matrix34 r, axis;
    Mat34Init(r);
    Mat34Init(axis);
    Mat34AxisRotation(axis, 1, ay);
    Mat34Multiply(r, axis, r);
    Mat34AxisRotation(axis, 0, ax);
    Mat34Multiply(r, axis, r);
    Mat34AxisRotation(axis, 2, az);
    Mat34Multiply(r, axis, r);
    // A point 8388608 (2^23) units out along x, which r turns to a random direction on that
    // sphere.
    const float v[3] = {8388608.0f, 0.0f, 0.0f};
    Mat34RotateVector(v, s.point, r);
    // Stars with positive y are mirrored and then all are shifted, so every star ends with y at or
    // below -60000.
    if (s.point[1] > 0.0f) s.point[1] = -s.point[1];
    s.point[1] -= 60000.0f;
    // randomNext is 0..0x7FFF, so level is 30..157; times 0x010101 it fills all three bytes, e.g.
    // 100 gives 0x646464.
    const uint32_t level = uint32_t(randomNext() % 128 + 30);
    s.colour = level * 0x010101u;
  }
}

void Draw() {
  if (GlideRendererChosen()) return;
  Renderer& r = ActiveRenderer();
  // The far plane is pushed to 1e30 so stars millions of units away still project; the last line
  // sets it back to ViewRange.
  RenderPipe::SetDepthRange(RenderPipe::kNearDistance, 1.0e30f);
  r.SetDepthMode(0);
  r.SetUntexturedMode(1);
  for (const Star& s : gStars) {
    RenderPipe::ScreenPoint p;
    if (!RenderPipe::ProjectPoint(s.point, &p, false) || !RenderPipe::InViewport(p)) continue;
    // Each star is drawn as a horizontal line one pixel long.
    r.DrawLine(s.colour, p.x, p.y, p.x + 1.0f, p.y);
  }
  r.SetUntexturedMode(0);
  r.SetDepthMode(1);
  RenderPipe::SetDepthRange(RenderPipe::kNearDistance, float(RenderPipe::ViewRange()));
}

const Star& Get(int32_t i) {
  // Indices out of range are clamped: -5 reads star 0 and 250 reads star 199.
  return gStars[i < 0 ? 0 : (i >= kCount ? kCount - 1 : i)];
}
}  // namespace Stars
