// The Glide back end behind the renderer interface, and the entry points
// the client core's Glide path calls (installed at start-up).
#pragma once

#include <cstdint>
#include <vector>

#include "client/render/glide/glide.h"
#include "client/render/renderer.h"

// Until the render pipe builds Glide vertices, the interface's draws of
// transformed-and-lit vertices are converted here. Their u and v are texel
// units already (the larger side of the texture spans 0..256): every caller
// scales its coordinates once, with TexelScale where it holds 0..1.
class GlideRenderer final : public Renderer {
 public:
  void BeginFrame(bool dump) override;
  void EndFrame() override;
  void SetTextureState(int32_t mode) override;
  void SetDepthMode(int32_t mode) override;
  void SetFilter(int32_t on) override;
  void SetAlphaState(int32_t state) override;
  void SetColorKey(int32_t on) override;
  void SetFog(uint32_t colour, float density) override;
  void SetFogActive(bool on) override;
  void DrawPolygon(int32_t count, DirectVertex* vertices) override;
  void DrawLineStrip(int32_t count, DirectVertex* vertices) override;
  void DrawLine(uint32_t colour, float x0, float y0, float x1, float y1) override;
  void SetUntexturedMode(int32_t on) override;
  int32_t CreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                        const uint8_t* palette, int32_t alpha, bool discardSource, bool opaque,
                        const char* sourceFile, int32_t sourceLine) override;
  void SelectTexture(int32_t texture) override;
  bool LockTexture(int32_t texture, uint8_t** pixels, int32_t* pitch) override;
  bool UnlockTexture(int32_t texture) override;
  void TexelScale(float* s, float* t) override;

  static GlideRenderer& Instance();

 private:
  GlideVertex* convert(int32_t count, const DirectVertex* vertices);
  std::vector<GlideVertex> scratch_;
  int32_t selected_ = -1;
};

// What the core's Glide path calls; the program installs it.
struct GlideExports {
  Renderer* renderer;
  void (*setWindow)(void* window);
  void (*setResolution)(int32_t device, int32_t width, int32_t height);
  void (*useVersion2)(int32_t on);
  bool (*init)(int32_t windowed, int32_t width, int32_t height);
  void (*shutdown)();
  void (*clear)(uint32_t rgb);
  void (*swap)();
  uint32_t (*clearColor)();
};
const GlideExports& GlideBackEndExports();
