// The default palettes of the VGA display: 16 colours, and the 256 colours
// of the VGA BIOS (components scaled from 6 to 8 bits).
#pragma once
#include "frontend/gfx/types.h"

const ZVGPaletteEntry* ZVG_vgaDefaultPalette16();
const ZVGPaletteEntry* ZVG_vgaDefaultPalette256();
// Render entry 1 of drivers that start from the 256-colour BIOS palette.
ZVGPaletteEntry* ZVG_vgaDefaultPalette(ZVGDC* dc);
