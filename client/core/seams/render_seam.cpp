/*
 * Keeps the renderer's table and its Glide back-end table. GlideLink forwards to the back end,
 * doing nothing or returning false or 0 while it is absent. InstallRender also points the settings
 * at the Direct3D settings renderer, and RenderLibraryExports builds the renderer's table once
 * from the Glide back end.
 */
#include "client/core/seams/render_seam.h"

#include "client/core/direct_settings.h"
#include "client/core/seams/seam_check.h"
#include "client/util/debug_log.h"

namespace {
const GlideExports* gGlide = nullptr;
const RenderExports* gRender = nullptr;
}  // namespace

void InstallGlide(const GlideExports* glide) {
  gGlide = glide;
}

namespace GlideLink {
void SetWindow(void* window) {
  if (gGlide) gGlide->setWindow(window);
}
void SetResolution(int32_t device, int32_t width, int32_t height) {
  if (gGlide) gGlide->setResolution(device, width, height);
}
void UseVersion2(int32_t on) {
  if (gGlide) gGlide->useVersion2(on);
}
bool Init(int32_t windowed, int32_t width, int32_t height) {
  return gGlide && gGlide->init(windowed, width, height);
}
void Shutdown() {
  if (gGlide) gGlide->shutdown();
}
void Clear(uint32_t rgb) {
  if (gGlide) gGlide->clear(rgb);
}
void Swap() {
  if (gGlide) gGlide->swap();
}
uint32_t ClearColor() {
  return gGlide ? gGlide->clearColor() : 0;
}
}  // namespace GlideLink

void InstallRender(const RenderExports& render) {
  gRender = &render;
  InstallGlide(render.glide);
  // The settings get the Direct3D settings renderer whatever table was passed in.
  SetSettingsRenderer(&DirectSettingsRenderer());
}

const char* MissingRenderSeam() {
  SeamCheck check;
  check.Present("renderer", gRender != nullptr)
      .Table("Glide back end", gGlide)
      .Table("renderer", gRender);
  return check.missing();
}

const RenderExports& RenderLibraryExports() {
  // A function-local static is built on the first call and keeps a stable address that
  // InstallRender can store.
  static const RenderExports table{&GlideBackEndExports()};
  return table;
}
