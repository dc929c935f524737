// A clean graphics library for each test, with allocation counting.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/startup.h"

namespace gfxtest {

// Net count of blocks obtained through countingAlloc and not yet given to countingFree.
inline int gLiveBlocks = 0;
inline long gFailAfter = -1;  // allocations to let through before failing; -1 never

// Once gFailAfter reaches 0, every later request fails. A zero size is allocated as one byte, so
// it still counts as a live block.
inline void* countingAlloc(size_t size) {
  if (gFailAfter == 0) return nullptr;
  if (gFailAfter > 0) gFailAfter--;
  void* p = std::malloc(size ? size : 1);
  if (p) gLiveBlocks++;
  return p;
}

// Null is passed to free but is not counted.
inline void countingFree(void* p) {
  if (p) gLiveBlocks--;
  std::free(p);
}

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // Undoes the same global state reset() sets up, so the next test starts from scratch.
  void TearDown() override {
    ZVG_exit();
    ZVG_unregisterAllDrivers();
    ZVG_resetModeTable();
    ZVG_setPlatformLayer(nullptr);
    ZVG_resetMemoryHooks();
  }

  // The library is shut down before its drivers and mode table are dropped. The counters are
  // zeroed before the counting hooks go in, so only this test's allocations count.
  static void reset() {
    ZVG_exit();
    ZVG_unregisterAllDrivers();
    ZVG_resetModeTable();
    ZVG_setPlatformLayer(nullptr);
    ZVG_state.curMode = 0;
    ZVG_state.curDriver = 0;
    ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DDRAW;
    ZVG_state.appActive = 1;
    ZVG_state.restoreEnabled = 1;
    ZVG_state.suspended = 0;
    ZVG_state.waiting = 0;
    ZVG_result();
    gLiveBlocks = 0;
    gFailAfter = -1;
    ZVG_setMemoryHooks(countingAlloc, countingFree);
  }
};

}  // namespace gfxtest
