// The renderer's operations that both back ends offer. The back end is
// chosen once at start-up from the back-end flag; callers draw through
// ActiveRenderer() instead of testing the flag at every call. Each method
// names the twins it stands for (Direct3D side / Glide side).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/render/direct.h"

class Renderer {
 public:
  virtual ~Renderer() = default;
  // DirectBeginScene / GlideBeginFrame
  virtual void BeginFrame(bool dump) = 0;
  // DirectEndScene / GlideEndFrame
  virtual void EndFrame() = 0;
  // DirectSetTextureState / GlideSetCombine
  virtual void SetTextureState(int32_t mode) = 0;
  // DirectSetZMode / GlideSetDepthMode
  virtual void SetDepthMode(int32_t mode) = 0;
  // DirectSetFilter / GlideSetFilter
  virtual void SetFilter(int32_t on) = 0;
  // DirectSetAlphaState / GlideSetBlendState
  virtual void SetAlphaState(int32_t state) = 0;
  // DirectSetColorKey / GlideSetChromaKey
  virtual void SetColorKey(int32_t on) = 0;
  // DirectSetFog / GlideSetFog
  virtual void SetFog(uint32_t colour, float density) = 0;
  // DirectSetFogActive / GlideSetFogMode
  virtual void SetFogActive(bool on) = 0;
  // DirectDrawPolygon / GlideDrawStrip
  virtual void DrawPolygon(int32_t count, DirectVertex* vertices) = 0;
  // DirectDrawLineStrip / GlideDrawLine
  virtual void DrawLineStrip(int32_t count, DirectVertex* vertices) = 0;
  // DirectDrawLine / GlideDrawLine3D
  virtual void DrawLine(uint32_t colour, float x0, float y0, float x1, float y1) = 0;
  // DirectSetUntexturedMode / GlideSetTransparency
  virtual void SetUntexturedMode(int32_t on) = 0;
  // DirectCreateTexture / GlideCreateTexture: the texture, or -1.
  virtual int32_t CreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                                const uint8_t* palette, int32_t alpha, bool discardSource,
                                bool opaque, const char* sourceFile, int32_t sourceLine) = 0;
  // DirectSetTexture / GlideSelectTexture
  virtual void SelectTexture(int32_t texture) = 0;
  // DirectLockTexture / GlideLockTexture
  virtual bool LockTexture(int32_t texture, uint8_t** pixels, int32_t* pitch) = 0;
  // DirectUnlockTexture / GlideUnlockTexture
  virtual bool UnlockTexture(int32_t texture) = 0;
  // DirectReleaseTexture: the slot is free for the next texture made. The
  // Glide side keeps its textures until it shuts down.
  virtual void ReleaseTexture(int32_t) {}
  // What u and v in 0..1 across the selected texture are multiplied by to
  // give the back end's units: 1 on Direct3D, GlideTextureScale of the
  // texture on Glide (256 along its larger side).
  virtual void TexelScale(float* s, float* t) {
    if (s) *s = 1.0f;
    if (t) *t = 1.0f;
  }
};

// The Direct3D back end behind the interface.
class Direct3DRenderer final : public Renderer {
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
  void ReleaseTexture(int32_t texture) override;
};

// Records every call as one line "<Operation> <arguments>" (tests of the
// callers).
class RecordingRenderer final : public Renderer {
 public:
  std::vector<std::string> calls;
  int32_t nextTexture = 0;
  // From this texture number on, creating a texture fails (-1); -1 never.
  int32_t failFrom = -1;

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
  void ReleaseTexture(int32_t texture) override;
};

// The screen size the game runs at: set once before the game starts by the
// chosen path's mode request (640x480 until then); HUD and screen-space code
// read it.
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;

// The Glide back end the client core chose to use, handed in before the
// choice. Null forgets it.
void SetGlideRenderer(Renderer* renderer);
// Chooses the back end from the back-end flag (non-zero: Glide). Without a
// Glide back end, asking for it fails and keeps Direct3D.
bool SelectRenderer(int32_t glideFlag);
Renderer& ActiveRenderer();
// Whether the chosen back end is Glide (colours then carry no alpha byte).
bool GlideRendererChosen();
// Tests put a renderer of their own in place; null restores the chosen one.
void SetRendererForTest(Renderer* renderer);
