// The framework's mode list over the library's own full-screen drivers on
// the DirectDraw and desktop stand-ins.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/gfx/driver.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/ui/game_framework.h"
#include "platform/ddraw/ddraw.h"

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
    platform::resetDirectDraw();
  }
  void build(const char* adapter, int32_t mask) {
    platform::selectAdapterProfile(adapter);
    GFOptions o;
    o.words[1] = 1;  // DirectDraw
    o.words[7] = 1;  // full-screen DIB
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

}  // namespace
