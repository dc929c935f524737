/*
 * Registers a driver header named DDRAW16.DRV when useDirectDraw is nonzero and that table slot is
 * not yet registered. Its detect accepts only 16-bit 640x480, 800x600 and 1024x768 modes, and only
 * when leastLayerCall for ZVG_ddDetect returns nonzero. Its init calls leastLayerCall and always
 * fails with ZVG_RESULT_MODE_NOT_SUPPORTED.
 */
#include "frontend/ui/display_drivers_least.h"

#include "client/util/least_layer.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/startup.h"

namespace {

int32_t standInDetect(int32_t driverId, int32_t, int32_t* driverClass, int32_t*,
                      ZVGModeRow* modes) {
  if (leastLayerCall("ZVG_ddDetect", 1) == 0) return 0;
  int32_t added = 0;
  for (int32_t m = 11; m <= 85; m++) {
    int32_t x, y, bits;
    if (!ZVG_modeResolution(m, &x, &y, &bits) || bits != 16) continue;
    if (!((x == 640 && y == 480) || (x == 800 && y == 600) || (x == 1024 && y == 768))) continue;
    // Each accepted mode's row records this driver's id; detect returns 1 and reports the DDraw
    // class once any mode is found.
    modes[m] = {static_cast<uint8_t>(driverId), 1, 0};
    added = 1;
  }
  if (added && driverClass) *driverClass = ZVG_CLASS_DDRAW;
  return added;
}

int32_t standInInit(ZVGDC*, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                    int32_t) {
  leastLayerCall("ZVG_ddStartFullscreen");
  ZVG_setResult(ZVG_RESULT_MODE_NOT_SUPPORTED);
  return 0;
}

const ZVGDriverHeader kStandIn =
    ZVG_makeDriverHeader("DDRAW16.DRV", ZVG_CLASS_DDRAW, standInDetect, standInInit);

}  // namespace

void GF_registerStandInDrivers(int32_t useDirectDraw) {
  if (!useDirectDraw) return;
  if (ZVG_driverTable()[ZVG_DRV_DDRAW16].registered) return;
  ZVG_registerDriver("DDRAW16.DRV", &kStandIn);
}
