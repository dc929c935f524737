// The city as the client core loads and draws it: the renderer's city
// environment with the core's settings, the back end's fog, and the ground,
// the glows, the AI's visibility and navigation and the world's per-city
// objects behind their seams.
#pragma once

#include <cstdint>

class Transform;

namespace CityLink {
// The city's world art.
void LoadArt(const char* cityName);
void Load(int32_t cityNumber);
void Draw(const Transform& camera, bool drawSky);
}  // namespace CityLink
