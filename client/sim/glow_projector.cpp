// The glows drawn through the render pipe: projected with the camera's
// matrix, their sprites filed with the frame's translucent polygons and the
// flare's ghosts laid over the view.
#include <cmath>

#include "client/core/app_frame.h"
#include "client/render/pipe/debug_shapes.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/transform.h"
#include "client/sim/glows.h"
#include "client/sim/render_assets.h"

namespace {

// Sprite kinds of the pipe: a screen-sized quad at a world point, and the
// same beyond the far plane.
constexpr int32_t kScreenSized = 3;
constexpr int32_t kBeyondFar = 4;

class PipeGlowProjector : public GlowProjector {
 public:
  void Begin() override {
    RenderPipe::LoadMatrix(AppCamera().world);
    // Bound once the glow pictures are there; without them nothing draws.
    if (!glow_ && RenderAssetsReal() && TextureExists("glow01")) {
      glow_ = BindSprite("glow01");
      flare_ = BindSprite("glow01");
    }
  }
  bool Project(const WorldPoint& p, float* x, float* y, float* depth, float* size) override {
    if (!RenderPipe::Initialised()) return false;
    const float at[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    RenderPipe::ScreenPoint s;
    if (!RenderPipe::ProjectPoint(at, &s, false) || !(s.rhw > 0.0f)) return false;
    const RenderPipe::ViewVolume& v = RenderPipe::View();
    *x = s.x;
    *y = s.y;
    *depth = v.f / s.rhw;
    // A glow's size is given for a 640-wide view.
    *size = v.halfWidth / 320.0f / *depth;
    return std::isfinite(*x) && std::isfinite(*y) && std::isfinite(*size);
  }
  bool OnScreen(float x, float y) override {
    return RenderPipe::InViewport(RenderPipe::ScreenPoint{x, y, 0.0f});
  }
  bool Occluded(const Glow& g) override {
    if (!(g.depth > 0.0f)) return false;
    const RenderPipe::ViewVolume& v = RenderPipe::View();
    return RenderPipe::IsOccluded(RenderPipe::ScreenPoint{g.screenX, g.screenY, v.f / g.depth});
  }
  void DrawSprite(float x, float y, float, float size, uint32_t colour, int32_t frame) override {
    if (!flare_) return;
    flare_->SelectFrame(frame, 1, 0);
    flare_->SetColour(colour);
    RenderPipe::DrawScreenSprite(flare_, x - size * 0.5f, y - size * 0.5f, size, size);
  }
  void DrawGlow(const WorldPoint& at, float, float, float, float size, uint32_t colour,
                int32_t frame, bool sun) override {
    if (!glow_) return;
    glow_->SelectFrame(frame, 1, 0);
    glow_->SetColour(colour);
    const float p[3] = {static_cast<float>(at.x), static_cast<float>(at.y),
                        static_cast<float>(at.z)};
    RenderPipe::DrawSprite(p, glow_, size, sun ? kBeyondFar : kScreenSized, 0);
  }
  void DrawLine(const WorldPoint& a, const WorldPoint& b, uint32_t colour) override {
    const int32_t from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    DebugShapes::AddSegment(from, to, colour & 0xFFFFFFu, 0, 1);
  }
  float CentreX() override { return RenderPipe::View().centreX; }
  float CentreY() override { return RenderPipe::View().centreY; }

 private:
  Sprite* glow_ = nullptr;
  Sprite* flare_ = nullptr;
};

}  // namespace

GlowProjector& Glows::PipeProjector() {
  static PipeGlowProjector projector;
  return projector;
}
