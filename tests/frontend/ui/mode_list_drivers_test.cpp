// The framework's mode list over the library's own full-screen drivers on
// the DirectDraw and desktop stand-ins.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/gfx/driver.h"
#include "frontend/gfx/gl_binding.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/ui/game_framework.h"
#include "platform/ddraw/ddraw.h"
#include "platform/gl/gl.h"

namespace {

class DriverModeListTest : public ::testing::Test {
 protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    GF_shutdown();
    ZVG_unregisterAllDrivers();
    ZVG_resetModeTable();
    ZVG_resetPlatform();
    ZVG_resetGLBinding();
    platform::resetDirectDraw();
    platform::selectAdapterProfile("default");
  }
  void build(const char* adapter, int32_t mask, bool openGL = false) {
    platform::selectAdapterProfile(adapter);
    GFOptions o;
    o.words[1] = 1;  // DirectDraw
    o.words[7] = 1;  // full-screen DIB
    o.words[8] = openGL ? 1 : 0;
    o.words[10] = mask;
    GF_state().options = o;
    GF_state().driversRegistered = false;
    GF_state().screenWidth = 1024;
    GF_state().screenHeight = 768;
    GF_state().desktopBits = 32;
    GF_buildModeList();
  }
  const GFModeEntry* find(int32_t x, int32_t y, int32_t bits) {
    static GFModeEntry e;
    return GF_findModeEntry(&e, x, y, bits) ? &e : nullptr;
  }
};

TEST_F(DriverModeListTest, TheDirectDrawModesFillTheList) {
  build("default", GF_ALLOW_15_16);
  const GFModeEntry* e = find(640, 480, 16);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, 49);
  EXPECT_STREQ(e->name, "DDRAW16.DRV");
  EXPECT_EQ(e->pages, 8);
  EXPECT_EQ(e->flags, 0x401u);
  EXPECT_EQ(e->stretch, 0);
  e = find(320, 200, 16);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, 41);
  EXPECT_EQ(e->zoom, 2);
  // 400x300 is shown on 800x600; 320x240 on 640x480.
  e = find(400, 300, 16);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, 50);
  EXPECT_EQ(e->stretch, 2);
  e = find(320, 240, 16);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->stretch, 2);
  // No DirectDraw mode and no double of it: no full-screen entry.
  EXPECT_EQ(find(640, 350, 16), nullptr);
  // Only 15 bits on 5-5-5 hardware (another machine: the list is read once
  // per process).
  clean();
  build("hw555", GF_ALLOW_15_16);
  e = find(640, 480, 15);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, 34);
  EXPECT_STREQ(e->name, "DDRAW16.DRV");
}

TEST_F(DriverModeListTest, WithoutHardwareTheDibDriversServe) {
  build("nohw", GF_ALLOW_32);
  const GFModeEntry* e = find(640, 480, 32);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, 79);
  EXPECT_STREQ(e->name, "FDIB32.DRV");
  EXPECT_EQ(e->pages, 1);
}

// Asked for OpenGL modes and windows: where the system OpenGL is
// accelerated, sizes the OpenGL driver has no mode for become OpenGL
// windows on the desktop; where it renders in software there are none, and
// the list falls back to the plain modes.
TEST_F(DriverModeListTest, OpenGLWindowsWhereNoOpenGLModeHasTheSize) {
  platform::gl::registerGlLibraries();
  if (!platform::gl::contextsAvailable()) {
    platform::gl::unregisterGlLibraries();
    GTEST_SKIP() << "no OpenGL contexts on this machine";
  }
  const int32_t mask = GF_ALLOW_32 | GF_REQUIRE_800 | GF_WINDOWED_ENTRIES;
  build("default", mask, true);
  EXPECT_TRUE(ZVG_detectOpenGL());
  int32_t openGLModes = 0, openGLWindows = 0;
  for (int32_t i = 0; i < GF_state().modeCount; i++) {
    const GFModeEntry& e = GF_state().modeList[i];
    SCOPED_TRACE(testing::Message() << e.xRes << "x" << e.yRes << " " << e.name);
    EXPECT_EQ(e.flags & 0x800, 0x800u);
    if (e.mode >= 0) {
      openGLModes++;
      EXPECT_STREQ(e.name, "OPENGL.DRV");
      continue;
    }
    openGLWindows++;
    EXPECT_STREQ(e.name, "windowed");
    EXPECT_EQ(e.flags, 0x800u);
    EXPECT_EQ(e.bits, 32);
    EXPECT_EQ(e.pages, 1);
    EXPECT_LT(e.xRes, 1024);
    EXPECT_LT(e.yRes, 768);
    for (int32_t j = 0; j < GF_state().modeCount; j++) {
      const GFModeEntry& o = GF_state().modeList[j];
      EXPECT_FALSE(j != i && o.xRes == e.xRes && o.yRes == e.yRes) << "one entry a size";
    }
  }
  EXPECT_GT(openGLModes, 0);
  EXPECT_GT(openGLWindows, 0);
  // The DirectDraw display has 640x480 but not 400x300 (nor its double).
  EXPECT_EQ(find(640, 480, 32)->mode, 79);
  const GFModeEntry* e = find(400, 300, -1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, -1);
  EXPECT_EQ(e->flags, 0x800u);
  EXPECT_EQ(e->zoom, 2);
  // No OpenGL mode either, but too large for the desktop: no window.
  EXPECT_EQ(find(1280, 960, -1), nullptr);

  // Software OpenGL: no OpenGL driver, no OpenGL windows.
  clean();
  build("nogl", mask, true);
  EXPECT_FALSE(ZVG_detectOpenGL());
  ASSERT_GT(GF_state().fullScreenCount, 0);
  for (int32_t i = 0; i < GF_state().modeCount; i++)
    EXPECT_EQ(GF_state().modeList[i].flags & 0x800, 0u) << GF_state().modeList[i].xRes;
  platform::gl::unregisterGlLibraries();
}

}  // namespace
