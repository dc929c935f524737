// What the Glide path calls of the Glide back end until it is built. No
// Glide library is found, so GlideInit fails for both versions.
#pragma once

#include <cstdint>

void GlideSetResolution(int32_t device, int32_t width, int32_t height);
void GlideUseVersion2(int32_t on);
bool GlideInit(int32_t windowed, int32_t width, int32_t height);
void GlideSetClearColor(uint32_t rgb);
void GlideClear(uint32_t rgb);
void GlideSwap();
uint32_t GlideClearColor();
