// Stand-in for the DirectDraw display drivers until they are built: it
// offers the 16-bit modes a window can show, so the front end runs in a
// window; setting one of them full screen fails with "mode not supported".
#pragma once

#include <cstdint>

// Registers the stand-in in the DDRAW16 row when DirectDraw is allowed and
// no real driver holds that row.
void GF_registerStandInDrivers(int32_t useDirectDraw);
