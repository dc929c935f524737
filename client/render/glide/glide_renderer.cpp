/*
 * Puts the Glide back end behind the renderer interface. State calls are passed on to the Glide
 * functions. Draws first convert DirectVertex to GlideVertex in a scratch vector, and texture
 * calls go to the Glide texture cache. The index last selected is remembered for TexelScale.
 * Instance is one function-static object, and GlideBackEndExports builds, once, the table the
 * core's Glide path calls through.
 */
#include "client/render/glide/glide_renderer.h"

#include <algorithm>
#include <cmath>

#include "client/render/glide/glide_textures.h"

void GlideRenderer::BeginFrame(bool) {
  GlideBeginFrame();
}
void GlideRenderer::EndFrame() {
  GlideEndFrame();
}
void GlideRenderer::SetTextureState(int32_t mode) {
  GlideSetCombine(mode);
}
void GlideRenderer::SetDepthMode(int32_t mode) {
  GlideSetDepthMode(mode);
}
void GlideRenderer::SetFilter(int32_t on) {
  GlideSetFilter(on);
}
void GlideRenderer::SetAlphaState(int32_t state) {
  GlideSetBlendState(state);
}
void GlideRenderer::SetColorKey(int32_t on) {
  GlideSetChromaKey(on);
}
void GlideRenderer::SetFog(uint32_t colour, float density) {
  GlideSetFog(colour, density);
}
void GlideRenderer::SetFogActive(bool on) {
  GlideSetFogMode(on);
}

void GlideRenderer::TexelScale(float* s, float* t) {
  float sScale = 256.0f, tScale = 256.0f;
  GlideTextureInfo info;
  // With no valid selection both scales stay at 256; a 128x32 texture gives s = 256 and t = 64.
  if (GlideTextureAt(selected_, &info))
    GlideTextureScale(info.width, info.height, &sScale, &tScale);
  if (s) *s = sScale;
  if (t) *t = tScale;
}

GlideVertex* GlideRenderer::convert(int32_t count, const DirectVertex* vertices) {
  // The scratch vector is reused, and resize may reallocate it, so the returned pointer is valid
  // only until the next convert. Snapping in the draws changes this copy and never the caller's
  // vertices.
  scratch_.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const DirectVertex& d = vertices[i];
    GlideVertex& g = scratch_[size_t(i)];
    g = {};
    g.x = d.x;
    g.y = d.y;
    g.r = float((d.diffuse >> 16) & 0xFF);
    g.g = float((d.diffuse >> 8) & 0xFF);
    g.b = float(d.diffuse & 0xFF);
    g.a = float(d.diffuse >> 24);
    // For example, z = 0.5 gives ooz = 32767.5, and any z outside 0..1 is clamped first.
    g.ooz = std::clamp(d.z, 0.0f, 1.0f) * 65535.0f;
    g.oow = d.rhw;
    // The caller gives texel units already (TexelScale).
    g.sow = d.u * d.rhw;
    g.tow = d.v * d.rhw;
  }
  return scratch_.data();
}

void GlideRenderer::DrawPolygon(int32_t count, DirectVertex* vertices) {
  if (count < 1 || !vertices) return;
  GlideDrawStrip(count, convert(count, vertices));
}
void GlideRenderer::DrawLineStrip(int32_t count, DirectVertex* vertices) {
  if (count < 1 || !vertices) return;
  GlideDrawLine(count, convert(count, vertices));
}
void GlideRenderer::DrawLine(uint32_t colour, float x0, float y0, float x1, float y1) {
  GlideDrawLine3D(colour, x0, y0, x1, y1);
}
void GlideRenderer::SetUntexturedMode(int32_t on) {
  GlideSetTransparency(on);
}
int32_t GlideRenderer::CreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                                     const uint8_t* palette, int32_t, bool, bool, const char*,
                                     int32_t) {
  // All other arguments are ignored. Null pixels make a record without a pixel copy, which
  // GlideLockTexture then refuses.
  return GlideCreateTexture(pixels, width, height, palette, pixels == nullptr);
}
void GlideRenderer::SelectTexture(int32_t texture) {
  // Stored even when GlideSelectTexture rejects the index; TexelScale then falls back to 256.
  selected_ = texture;
  GlideSelectTexture(texture);
}
bool GlideRenderer::LockTexture(int32_t texture, uint8_t** pixels, int32_t* pitch) {
  return GlideLockTexture(texture, pixels, pitch);
}
bool GlideRenderer::UnlockTexture(int32_t texture) {
  return GlideUnlockTexture(texture);
}

GlideRenderer& GlideRenderer::Instance() {
  static GlideRenderer renderer;
  return renderer;
}

const GlideExports& GlideBackEndExports() {
  static const GlideExports entries{&GlideRenderer::Instance(),
                                    &GlideSetWindow,
                                    &GlideSetResolution,
                                    &GlideUseVersion2,
                                    &GlideInit,
                                    &GlideShutdown,
                                    &GlideClear,
                                    &GlideSwap,
                                    &GlideClearColor};
  return entries;
}
