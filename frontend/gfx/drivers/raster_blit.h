// Transfer entries of the packed-pixel drivers at 8, 15/16, 24 and 32 bits:
// doubled, stretched and keyed scanlines, images, save areas, stretch blits,
// translation of 24-bit images, same-DC copies, colour scans, the styled line
// and the pixmap span.
#pragma once
#include "frontend/gfx/types.h"

void ZVG_packBlitVectors(ZVGDC* dc);
