// A display driver and platform layer that record what the library asks of
// them, for start-up, mode and suspend/restore tests.
#pragma once
#include <string>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/platform_layer.h"

namespace gfxtest {

// Offers mode 19 (640x480x8) with two pages; its DCs are 8-bit display DCs of
// type 0 that share one device record.
const ZVGDriverHeader& fakeDisplayHeader();
// The shared record of the fake driver, or null when no DC is open on it.
ZVGDeviceRecord* fakeDisplayRecord();
inline int32_t gFakeMaxColor = 255;

class FakeLayer : public ZVGPlatformLayer {
 public:
  std::vector<std::string> calls;
  int inactiveChecks = 0;  // fullScreenWindowIsActive answers false this often
  int restoreOnPump = -1;  // pump number at which a restore message arrives
  int pumps = 0;

  void pumpMessages() override;
  void sleep(uint32_t ms) override { calls.push_back("sleep " + std::to_string(ms)); }
  bool fullScreenWindowIsActive() override {
    if (inactiveChecks > 0) {
      inactiveChecks--;
      return false;
    }
    return true;
  }
  bool restoreSurfaces() override {
    calls.push_back("restoreSurfaces");
    return true;
  }
  void rebuildSurfaceState() override { calls.push_back("rebuildSurfaceState"); }
  bool setDibDisplayMode(ZVGDC*) override {
    calls.push_back("setDibDisplayMode");
    return true;
  }
  void restoreDesktopDisplayMode() override { calls.push_back("restoreDesktopDisplayMode"); }
  void setScreenSaverRunning(bool on) override {
    calls.push_back(on ? "screenSaver on" : "screenSaver off");
  }
  void setSystemPaletteStatic(bool on) override {
    calls.push_back(on ? "palette static" : "palette nostatic");
  }
  void disableAutoPlay() override { calls.push_back("disableAutoPlay"); }
  void restoreAutoPlay() override { calls.push_back("restoreAutoPlay"); }
  void stopEventCapture() override { calls.push_back("stopEvents"); }
  void resumeEventCapture() override { calls.push_back("resumeEvents"); }
};

}  // namespace gfxtest
