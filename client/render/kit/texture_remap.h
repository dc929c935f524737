// Prepares an 8-bit texture for the card: near-black entries become the
// transparent index 0, and indices 254, 255 and a non-dark 0 move to the
// nearest ordinary colour, so that entry 0 and the top two keep fixed roles.
#pragma once

#include <cstdint>

// Remaps the width x height pixels in place; palette entry 0 becomes black.
void RemapTexturePalette(uint8_t* pixels, int32_t width, int32_t height, uint8_t palette[768]);
// The entry among 1..253 nearest to entry i (ties to the lower index).
int32_t NearestPaletteEntry(const uint8_t palette[768], int32_t i);
// The entry among all 256 nearest to a colour.
int32_t NearestPaletteColour(const uint8_t palette[768], int32_t r, int32_t g, int32_t b);
