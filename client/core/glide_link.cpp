/*
 * Forwards each GlideLink call to the installed entry-point table. With none installed, every call
 * does nothing, Init returns false and ClearColor returns 0.
 */
#include "client/core/glide_link.h"

#include "client/util/debug_log.h"

namespace {
const GlideEntryPoints* gGlide = nullptr;
}

// Stores only the pointer, so the table must outlive its installation.
void InstallGlide(const GlideEntryPoints* glide) {
  gGlide = glide;
}
const GlideEntryPoints* InstalledGlide() {
  return gGlide;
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
