// The full-screen picture shown while the game loads: one texture of a
// texture database, drawn as a single screen quad.
#pragma once

#include <cstdint>

namespace ScreenImage {
// Loads the texture database and finds the named texture in it; remembers
// whether that worked. A database that is not there leaves no picture.
void Load(const char* database, const char* texture);
// When loaded, the texture (its slot plus the offset) as one white quad
// with corners (x0, y0) and (x1, y1).
void Draw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t textureOffset = 0);
bool Loaded();
int32_t Slot();
// Forgets the picture (a new game, tests).
void Reset();
}  // namespace ScreenImage
