// The full-screen display drivers: DDRAW8..DDRAW32 draw with the packed
// rasterizers into locked DirectDraw surfaces; FDIB8..FDIB32 change the
// desktop mode and show memory back buffers in a full-screen window.
#pragma once
#include "frontend/gfx/driver.h"

// The headers' class bytes follow the hardware at detection.
extern ZVGDriverHeader ZVG_ddraw8Header;
extern ZVGDriverHeader ZVG_ddraw16Header;
extern ZVGDriverHeader ZVG_ddraw24Header;
extern ZVGDriverHeader ZVG_ddraw32Header;
extern const ZVGDriverHeader ZVG_fdib8Header;
extern const ZVGDriverHeader ZVG_fdib16Header;
extern const ZVGDriverHeader ZVG_fdib24Header;
extern const ZVGDriverHeader ZVG_fdib32Header;

struct ZVGModeRecord;
// The static record of a mode of a DDRAW (fdib false) or FDIB driver, or
// null when no member of the family offers it.
ZVGModeRecord* ZVG_fullScreenModeRecord(bool fdib, int32_t mode);
