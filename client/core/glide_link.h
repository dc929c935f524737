// The Glide back end as the core's Glide path reaches it: the program
// installs the back end's entry points at start-up, as it installs the
// world. Without them there is no Glide library: Init fails for both
// versions and the rest does nothing.
#pragma once

#include <cstdint>

#include "client/render/glide/glide_renderer.h"

// Null puts the absent back end back.
void InstallGlide(const GlideEntryPoints* glide);
const GlideEntryPoints* InstalledGlide();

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
