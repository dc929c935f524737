// The Glide texture cache: 8-bit palettized textures kept in system memory
// and placed into texture memory by a bump allocator that never crosses
// the 2 MB line; a texture that finds no room takes the memory of the least
// recently used resident texture of exactly its size. One cache per Glide
// version.
#pragma once

#include <cstdint>

inline constexpr int32_t kGlideMaxTextures = 2000;

// Texture index 0..1999, or -1: 2000 exist, the size is not a power of two
// from 1 to 256, or memory ran out.
int32_t GlideCreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                           const uint8_t* palette, bool noPixels);
void GlideSelectTexture(int32_t index);
bool GlideLockTexture(int32_t index, uint8_t** pixels, int32_t* pitch);
bool GlideUnlockTexture(int32_t index);

// What the cache knows of a texture (tests and the renderer interface):
// false for an unknown index.
struct GlideTextureInfo {
  int32_t width = 0, height = 0;
  int32_t address = -1;
  uint32_t lastUse = 0;
  int32_t largeLod = 0, aspectRatio = 0;
};
bool GlideTextureAt(int32_t index, GlideTextureInfo* out);
int32_t GlideTextureCount();
int32_t GlideCurrentTexture();
uint32_t GlideFrameCounter();
uint32_t GlideNextFreeAddress();

// Called by the back end.
void GlideTexturesInit();
void GlideTexturesNextFrame();
void GlideTexturesReset();
