/*
 * Implements the Renderer interface for Glide. Frame, combine, depth and filter calls go to the
 * Glide functions of render_least.h. Every other operation reports its Glide name through
 * leastLayerCall and does nothing else. Results come from that call: CreateTexture passes -1 as
 * the default handle, and locking and unlocking succeed only on a non-zero result.
 * GlideRendererLeast returns one instance, built on first use.
 */
#include "client/core/glide_renderer_least.h"

#include "client/core/least_layer.h"
#include "client/core/render_least.h"

namespace {

class GlideLeast final : public Renderer {
 public:
  // The Glide frame has no scene dump.
  void BeginFrame(bool) override { GlideBeginFrame(); }
  void EndFrame() override { GlideEndFrame(); }
  void SetTextureState(int32_t mode) override { GlideSetCombine(mode); }
  void SetDepthMode(int32_t mode) override { GlideSetDepthMode(mode); }
  void SetFilter(int32_t on) override { GlideSetFilter(on); }
  void SetAlphaState(int32_t) override { leastLayerCall("GlideSetBlendState"); }
  void SetColorKey(int32_t) override { leastLayerCall("GlideSetChromaKey"); }
  void SetFog(uint32_t, float) override { leastLayerCall("GlideSetFog"); }
  void SetFogActive(bool) override { leastLayerCall("GlideSetFogMode"); }
  void DrawPolygon(int32_t, DirectVertex*) override { leastLayerCall("GlideDrawStrip"); }
  void DrawLineStrip(int32_t, DirectVertex*) override { leastLayerCall("GlideDrawLine"); }
  void DrawLine(uint32_t, float, float, float, float) override {
    leastLayerCall("GlideDrawLine3D");
  }
  void SetUntexturedMode(int32_t) override { leastLayerCall("GlideSetTransparency"); }
  int32_t CreateTexture(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, bool, bool,
                        const char*, int32_t) override {
    return leastLayerCall("GlideCreateTexture", -1);
  }
  void SelectTexture(int32_t) override { leastLayerCall("GlideSelectTexture"); }
  // The output pointers are not written.
  bool LockTexture(int32_t, uint8_t**, int32_t*) override {
    return leastLayerCall("GlideLockTexture", 0) != 0;
  }
  bool UnlockTexture(int32_t) override { return leastLayerCall("GlideUnlockTexture", 0) != 0; }
};

}  // namespace

Renderer& GlideRendererLeast() {
  static GlideLeast renderer;
  return renderer;
}
