// What the client core takes of the renderer by a table rather than by a
// direct call: the Glide back end, which `direct` installs at start-up
// (InstallRender) and tests of the core leave out. Without it there is no
// Glide library: Init fails for both versions and the rest does nothing.
#pragma once

#include <cstdint>

#include "client/render/glide/glide_renderer.h"

// Null puts the absent back end back.
void InstallGlide(const GlideExports* glide);

namespace GlideLink {
void SetWindow(void* window);
void SetResolution(int32_t device, int32_t width, int32_t height);
void UseVersion2(int32_t on);
bool Init(int32_t windowed, int32_t width, int32_t height);
void Shutdown();
void Clear(uint32_t rgb);
void Swap();
uint32_t ClearColor();
}  // namespace GlideLink

// Everything the core takes of the renderer by a table.
struct RenderExports {
  const GlideExports* glide;
};
// Installs the Glide back end, and hands the settings to the Direct3D
// renderer (ApplySettings reaches its chipset and filter).
void InstallRender(const RenderExports& render);
// The renderer's table: the renderer sits below the core, so the core
// gathers it itself.
const RenderExports& RenderLibraryExports();
// The first seam of the renderer still empty (its name), or null.
const char* MissingRenderSeam();
