/*
 * Tests the graphics library's error texts, start-up, shutdown and app-suspend paths against a
 * fake display driver and a platform layer that logs each call it gets. The error tests need no
 * fixture. GfxStartupTest registers the fake driver and the packed drivers before each test.
 * GfxSuspendTest then inits mode 19, makes a two-page display DC and a memory DC, makes the memory
 * DC current and installs a callback that records every suspend code. Suspend tests compare the
 * layer's ordered call log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/region.h"
#include "platform/os/system.h"
#include "tests/frontend/gfx/fake_display.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using gfxtest::FakeLayer;
using gfxtest::GfxTest;

TEST(GfxErrors, MessagesByCode) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "No error"},
      {-1, "Graphics driver has not been installed"},
      {-17, "Invalid device context"},
      {-29, "OffscreenDC's require hardware bitBlt support"},
      {-31, "Invalid pixel format for memory DC"},
      {1, "NONE"},
      {-32, "NONE"},
      {INT32_MIN, "NONE"},
  };
  // Positive codes, -32 and INT32_MIN all fall outside the table and get "NONE".
  for (const Case& c : cases) EXPECT_STREQ(ZVG_errorMsg(c.code), c.text) << c.code;
}

// Reading the result clears it: the second read gives 0.
TEST(GfxErrors, ReadingTheResultClearsIt) {
  ZVG_setResult(ZVG_RESULT_INVALID_DC);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DC);
  EXPECT_EQ(ZVG_result(), 0);
}

class GfxStartupTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_setPlatformLayer(&layer);
    // Registration returns 0 on success.
    ASSERT_EQ(ZVG_registerDriver("DDRAW8.DRV", &gfxtest::fakeDisplayHeader()), 0);
    ZVG_registerPackedDrivers();
  }
  FakeLayer layer;
};

TEST_F(GfxStartupTest, InitExitInitCycle) {
  // Two rounds show that exit leaves the state ready for a fresh init.
  for (int round = 0; round < 2; round++) {
    int32_t driver = -1, mode = -1;
    ASSERT_TRUE(ZVG_init(&driver, &mode, "c:\\game")) << round;
    EXPECT_EQ(driver, ZVG_CLASS_DDRAW);
    EXPECT_EQ(mode, -1);  // nothing suggested: started without a mode
    EXPECT_TRUE(ZVG_state.initDone);
    EXPECT_NE(ZVG_state.scratch, nullptr);
    EXPECT_STREQ(ZVG_state.path, "c:\\game");
    ZVG_exit();
    EXPECT_FALSE(ZVG_state.initDone);
    EXPECT_FALSE(ZVG_state.coreStarted);
    EXPECT_EQ(ZVG_state.scratch, nullptr);
  }
  ZVG_exit();  // twice in a row is harmless
}

// With no drivers registered, init fails, sets NOT_DETECTED and stays uninitialised.
TEST_F(GfxStartupTest, InitFailsWithoutDetectedHardware) {
  ZVG_unregisterAllDrivers();
  int32_t driver = -1, mode = -1;
  EXPECT_FALSE(ZVG_init(&driver, &mode, "."));
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_NOT_DETECTED);
  EXPECT_FALSE(ZVG_state.initDone);
}

TEST_F(GfxStartupTest, NestedInitIsFatal) {
  int32_t driver = -1, mode = 19;
  ASSERT_TRUE(ZVG_init(&driver, &mode, "."));
  // A live memory DC lets the check below show that the fatal path freed it.
  ASSERT_NE(ZVG_createMemoryDC(4, 4, 8, nullptr), nullptr);
  platform::ScopedExitThrows seam;
  testing::internal::CaptureStderr();
  try {
    ZVG_init(&driver, &mode, ".");
    ADD_FAILURE() << "nested init returned";
  } catch (const platform::ProcessExit& e) {
    // The fatal path exits with code 1 after printing its message on stderr.
    EXPECT_EQ(e.code, 1);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ZVG Fatal Error!: Nested call to ZVG_init!"), std::string::npos) << err;
  // The fatal path shut the library down first.
  EXPECT_FALSE(ZVG_state.initDone);
  EXPECT_EQ(ZVG_memoryList(), nullptr);
}

TEST_F(GfxStartupTest, SetModeChecksTheModeTable) {
  int32_t driver = -1, mode = 19;
  ASSERT_TRUE(ZVG_init(&driver, &mode, "."));
  EXPECT_EQ(ZVG_state.curMode, 19);
  ZVGDC* display = ZVG_createDisplayDC(1);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(ZVG_currentDC, display);

  // Mode 19 is set. 87, -1, 11 and 85 are rejected with INVALID_MODE, 86 is accepted and keeps the
  // display DCs, and going back to 19 drops them, the current DC and the fake device record.
  for (int32_t bad : {87, -1, 11, 85}) {
    EXPECT_FALSE(ZVG_setMode(bad)) << bad;
    EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_MODE);
  }
  EXPECT_NE(ZVG_displayList(), nullptr);  // a failed change leaves DCs alone
  EXPECT_TRUE(ZVG_setMode(86));
  EXPECT_NE(ZVG_displayList(), nullptr);
  EXPECT_TRUE(ZVG_setMode(19));
  EXPECT_EQ(ZVG_displayList(), nullptr);
  EXPECT_EQ(ZVG_currentDC, nullptr);
  EXPECT_EQ(gfxtest::fakeDisplayRecord(), nullptr);
}

TEST_F(GfxStartupTest, LongLibraryPathIsCutToFit) {
  std::string longPath(1000, 'p');
  int32_t driver = -1, mode = -1;
  ASSERT_TRUE(ZVG_init(&driver, &mode, longPath.c_str()));
  // The copy keeps ZVG_PATH_SIZE - 1 characters, leaving room for the terminator.
  EXPECT_EQ(std::string(ZVG_state.path), longPath.substr(0, ZVG_PATH_SIZE - 1));
}

TEST_F(GfxStartupTest, SecondDisplayDCSharesTheDeviceRecord) {
  // The palette is reset to 255 right after both DCs exist, so only their creation sees 15.
  gfxtest::gFakeMaxColor = 15;  // a 16-entry palette leaves most slots untouched
  int32_t driver = -1, mode = 19;
  ASSERT_TRUE(ZVG_init(&driver, &mode, "."));
  ZVGDC* first = ZVG_createDisplayDC(1);
  ZVGDC* second = ZVG_createDisplayDC(1);
  gfxtest::gFakeMaxColor = 255;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both display DCs point at one device record, whose use count becomes 2; each DC still gets its
  // own palette.
  EXPECT_EQ(second->v, first->v);
  EXPECT_EQ(first->v->useCount, 2u);
  EXPECT_NE(second->palette, first->palette);
  for (int i = 0; i < 256; i++) EXPECT_EQ(ZVG_paletteWord(second, i), 0u) << i;
  EXPECT_EQ(ZVG_displayList()->count, 2);

  // Destroying one DC lowers the record's use count to 1 and leaves the other usable; maxX 639
  // means a 640-pixel width.
  EXPECT_TRUE(ZVG_destroyDC(second));
  EXPECT_EQ(ZVG_displayList()->count, 1);
  EXPECT_EQ(gfxtest::fakeDisplayRecord()->useCount, 1u);
  EXPECT_EQ(ZVG_getMaxX(first), 639);
}

std::vector<void*> gStartupFreed;
// Logs only non-null frees, so the last entry is the last real block freed.
void loggedFree(void* p) {
  if (p) gStartupFreed.push_back(p);
  std::free(p);
}

// The region pools' blocks go before the scratch buffer they were made after.
TEST_F(GfxStartupTest, ExitFreesTheBlockPoolsBeforeTheScratchBuffer) {
  ASSERT_TRUE(ZVG_initCore(nullptr));
  ZVGRegion* r = ZVG_newRegion();  // the pools have blocks
  ZVG_freeRegion(r);
  ASSERT_GT(ZVG_regionPool().blocks, 0);
  void* scratch = ZVG_state.scratch;
  gStartupFreed.clear();
  // The hooks go in after init, so only the frees made by exit are logged; the scratch buffer must
  // be the final one.
  ZVG_setMemoryHooks(std::malloc, loggedFree);
  ZVG_exit();
  ZVG_resetMemoryHooks();
  ASSERT_GE(gStartupFreed.size(), 2u);
  EXPECT_EQ(gStartupFreed.back(), scratch);
}

int32_t gAnswer = 1;
std::vector<int32_t> gCodes;
// Records each code the library reports and answers with gAnswer.
int32_t suspendCallback(ZVGDC*, int32_t code) {
  gCodes.push_back(code);
  return gAnswer;
}

class GfxSuspendTest : public GfxStartupTest {
 protected:
  void SetUp() override {
    GfxStartupTest::SetUp();
    int32_t driver = -1, mode = 19;
    ASSERT_TRUE(ZVG_init(&driver, &mode, "."));
    display = ZVG_createDisplayDC(2);
    ASSERT_NE(display, nullptr);
    memory = ZVG_createMemoryDC(8, 8, 8, nullptr);
    // Page 1 and the memory DC as current give the suspend tests something to check comes back.
    ZVG_setActivePage(display, 1);
    ZVG_makeCurrentDC(memory);
    ZVG_setSuspendAppCallback(suspendCallback);
    gCodes.clear();
    gAnswer = 1;
    // Clears the logs left by setup so each test sees only its own calls.
    layer.calls.clear();
  }
  bool called(const std::string& what) const {
    return std::find(layer.calls.begin(), layer.calls.end(), what) != layer.calls.end();
  }
  ZVGDC* display = nullptr;
  ZVGDC* memory = nullptr;
};

TEST_F(GfxSuspendTest, SuspendBlocksUntilRestored) {
  // These fake-layer settings make the restore message arrive on the second pump and the first
  // restore check find the window inactive.
  layer.restoreOnPump = 2;
  layer.inactiveChecks = 1;  // the first restore pass finds the window inactive
  ZVG_suspendApp();
  EXPECT_EQ(gCodes, (std::vector<int32_t>{ZVG_DEACTIVATE, ZVG_REACTIVATE}));
  EXPECT_FALSE(ZVG_state.suspended);
  EXPECT_FALSE(ZVG_state.waiting);
  EXPECT_TRUE(ZVG_state.restoreEnabled);
  EXPECT_EQ(ZVG_currentDC, memory);  // the remembered DC is current again
  EXPECT_EQ(ZVG_getActivePage(display), 1);
  const std::vector<std::string> expected = {
      "stopEvents",   "palette static",  "restoreAutoPlay",  "pump",
      "sleep 200",                  // waiting
      "pump",                       // restore message arrives
      "pump",         "sleep 200",  // restore: window not active yet
      "pump",         "restoreSurfaces", "palette nostatic", "rebuildSurfaceState",
      "resumeEvents", "disableAutoPlay",
  };
  EXPECT_EQ(layer.calls, expected);
}

TEST_F(GfxSuspendTest, CallbackAnswersRefuseOrDoNotBlock) {
  // A refusal returns at once: nothing is suspended and the layer is never called.
  gAnswer = ZVG_SUSPEND_REFUSE;
  ZVG_suspendApp();
  EXPECT_FALSE(ZVG_state.suspended);
  EXPECT_TRUE(layer.calls.empty());

  gAnswer = ZVG_NO_SUSPEND_BLOCK;
  ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DIB;
  // The non-blocking answer under DIB full screen suspends and returns without pumping, after
  // turning off the screen saver and restoring the desktop mode.
  ZVG_suspendApp();
  EXPECT_TRUE(ZVG_state.suspended);
  EXPECT_TRUE(ZVG_state.waiting);
  EXPECT_FALSE(called("pump"));
  EXPECT_TRUE(called("screenSaver off"));
  EXPECT_TRUE(called("restoreDesktopDisplayMode"));

  ZVG_suspendApp();  // already suspended: nothing
  // The refused and non-blocking attempts each asked once; the call made while already suspended
  // asked nothing, so the count stays 2.
  EXPECT_EQ(gCodes.size(), 2u);

  // Restoring puts the DIB display mode back and reports REACTIVATE to the callback.
  ZVG_restoreSuspendedApp();
  EXPECT_TRUE(called("setDibDisplayMode"));
  EXPECT_FALSE(ZVG_state.suspended);
  EXPECT_EQ(gCodes.back(), ZVG_REACTIVATE);
}

TEST_F(GfxSuspendTest, LostSurfaceSuspendsAndRestores) {
  // The lost-surface path runs the whole deactivate and reactivate cycle and restores the
  // surfaces.
  ZVG_suspendUntilRestored();
  EXPECT_EQ(gCodes, (std::vector<int32_t>{ZVG_DEACTIVATE, ZVG_REACTIVATE}));
  EXPECT_TRUE(ZVG_state.appActive);
  EXPECT_FALSE(ZVG_state.suspended);
  EXPECT_TRUE(called("restoreSurfaces"));
}

}  // namespace
