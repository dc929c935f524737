// The Glide demo's scene: a fogged, textured floor running into the
// distance, chroma-keyed textured panels turning above it with their closed
// outlines, additive glows in front and coloured 3D lines, drawn with the
// renderer's operations, so either back end can draw it. It uses more textures of one size than the
// texture memory it asks for holds, so textures are evicted every frame.
#pragma once

#include <cstdint>

#include "client/render/renderer.h"

namespace glide_scene {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
// Texture memory the scene wants from the device (bytes).
inline constexpr uint32_t kTextureMemory = 3 * 4096 + 1024;

// Creates the textures and sets fog; the back end must be open.
bool Setup(Renderer& r);
// Draws frame `frame` (begin, the scene, end); the caller clears before and
// swaps after.
void DrawFrame(Renderer& r, int frame);

}  // namespace glide_scene
