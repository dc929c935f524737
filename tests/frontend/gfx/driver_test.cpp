/*
 * Checks the driver registry, mode detection and mode queries through the library's C entry
 * points. Headers are registered under exact file names; detection then calls each registered
 * detect entry in driver-number order, and those entries fill rows of the mode table they are
 * handed. The detect stubs log the ids they are called with in gDetectCalls, and the init stub
 * only returns 0.
 */
#include <cstring>
#include <vector>

#include "frontend/gfx/driver.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using gfxtest::GfxTest;

// Driver ids in the order the detect stubs were called. It is cleared just before detection, so
// only that call's order is compared.
std::vector<int32_t> gDetectCalls;

// Offers mode 21 (640x480x8) and 25, suggests 21, raises the class to 7.
int32_t detectA(int32_t id, int32_t preferred, int32_t* driverClass, int32_t* suggested,
                ZVGModeRow* modes) {
  gDetectCalls.push_back(id);
  // Refuses, adding no modes, when the caller prefers a class below ZVG_CLASS_DDRAW. The second
  // detection in the order test relies on this to keep mode 25 out.
  if (preferred < ZVG_CLASS_DDRAW) return 0;
  // Each row is the driver id, then the page count and flags later read back through ZVG_modePages
  // and ZVG_modeFlags.
  modes[25] = {static_cast<uint8_t>(id), 2, 0x400};
  modes[19] = {static_cast<uint8_t>(id), 1, 0};
  *driverClass = ZVG_CLASS_DDRAW_ACCEL;
  *suggested = 19;
  return 1;
}

// Offers modes 19 and 11, nothing suggested.
int32_t detectB(int32_t id, int32_t, int32_t*, int32_t*, ZVGModeRow* modes) {
  gDetectCalls.push_back(id);
  // Mode 19 again, with 3 pages and flags 0x800. detectB runs after detectA, so this row replaces
  // detectA's.
  modes[19] = {static_cast<uint8_t>(id), 3, 0x800};
  modes[11] = {static_cast<uint8_t>(id), 1, 0};
  return 1;
}

int32_t detectNothing(int32_t id, int32_t, int32_t*, int32_t*, ZVGModeRow*) {
  gDetectCalls.push_back(id);
  return 0;
}

int32_t initNothing(ZVGDC*, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                    int32_t) {
  return 0;
}

TEST_F(GfxTest, RegisterDriverChecksNameMagicAndVersion) {
  // wrongFile is built for another file name, so registering it under PACK8.DRV is refused as
  // corrupt.
  ZVGDriverHeader good = ZVG_makeDriverHeader("PACK8.DRV", 0, nullptr, initNothing);
  ZVGDriverHeader wrongFile = ZVG_makeDriverHeader("PACK16.DRV", 0, nullptr, initNothing);
  ZVGDriverHeader badMagic = good;
  badMagic.magic[0] = 'X';
  ZVGDriverHeader minor1 = good;
  minor1.minorVersion = 1;
  ZVGDriverHeader major3 = good;
  major3.majorVersion = 3;
  struct Case {
    const char* name;
    const ZVGDriverHeader* header;
    int32_t result;
  } cases[] = {
      {"PACK8.DRV", &wrongFile, ZVG_RESULT_DRIVER_CORRUPT},
      {"PACK8.DRV", &badMagic, ZVG_RESULT_DRIVER_CORRUPT},
      {"PACK8.DRV", &minor1, ZVG_RESULT_DRIVER_VERSION},
      {"PACK8.DRV", &major3, ZVG_RESULT_DRIVER_VERSION},
      {"PACK8.DRV", nullptr, ZVG_RESULT_DRIVER_CORRUPT},
      {"NOSUCH.DRV", &good, ZVG_RESULT_INVALID_DRIVER_NAME},
      {"pack8.drv", &good, ZVG_RESULT_INVALID_DRIVER_NAME},  // exact bytes
      {"PACK8.DRV", &good, ZVG_RESULT_OK},
      {"PACK8.DRV", &good, ZVG_RESULT_OK},  // again: harmless
  };
  // Each case is registered in turn. A failing one must leave the PACK8 slot's registered flag as
  // it found it, and ZVG_result must report the code that was returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool wasRegistered = ZVG_driverTable()[ZVG_DRV_PACK8].registered;
    EXPECT_EQ(ZVG_registerDriver(c.name, c.header), c.result);
    EXPECT_EQ(ZVG_result(), c.result);
    if (c.result != ZVG_RESULT_OK) {
      EXPECT_EQ(ZVG_driverTable()[ZVG_DRV_PACK8].registered, wasRegistered ? 1u : 0u);
    }
  }
  // The OK cases store the header pointer itself in the table.
  EXPECT_EQ(ZVG_driverTable()[ZVG_DRV_PACK8].header, &good);
  ZVG_unregisterAllDrivers();
  EXPECT_EQ(ZVG_driverTable()[ZVG_DRV_PACK8].header, nullptr);
  EXPECT_EQ(ZVG_driverTable()[ZVG_DRV_PACK8].registered, 0u);
}

TEST_F(GfxTest, DetectionAsksDriversInOrderAndHighestNumberWins) {
  // Registered in reverse order; detection still runs by driver number.
  static const ZVGDriverHeader b = ZVG_makeDriverHeader("DDRAW8.DRV", 6, detectB, initNothing);
  static const ZVGDriverHeader a = ZVG_makeDriverHeader("FDIB8.DRV", 2, detectA, initNothing);
  static const ZVGDriverHeader none =
      ZVG_makeDriverHeader("VGA8.DRV", 1, detectNothing, initNothing);
  ASSERT_EQ(ZVG_registerDriver("DDRAW8.DRV", &b), 0);
  ASSERT_EQ(ZVG_registerDriver("FDIB8.DRV", &a), 0);
  ASSERT_EQ(ZVG_registerDriver("VGA8.DRV", &none), 0);
  gDetectCalls.clear();
  int32_t driver = -1, mode = -1;
  // Calls go VGA8, FDIB8, DDRAW8, by driver number rather than registration order. detectA's class
  // and its suggested mode 19 come back, but the mode 19 row is detectB's, written last.
  ZVG_detectGraph(&driver, &mode);
  EXPECT_EQ(gDetectCalls, (std::vector<int32_t>{ZVG_DRV_VGA8, ZVG_DRV_FDIB8, ZVG_DRV_DDRAW8}));
  EXPECT_EQ(driver, ZVG_CLASS_DDRAW_ACCEL);
  EXPECT_EQ(mode, 19);
  EXPECT_EQ(ZVG_modeTable()[19].driver, ZVG_DRV_DDRAW8);  // later driver overwrote
  EXPECT_EQ(ZVG_modePages(19), 3);
  EXPECT_EQ(ZVG_modeFlags(19), 0x800u);
  EXPECT_STREQ(ZVG_modeDriverName(25), "FDIB8.DRV");
  const uint8_t* list = ZVG_availableModes();
  // Available modes come back in ascending order and end with 255.
  EXPECT_EQ(std::vector<uint8_t>(list, list + 4), (std::vector<uint8_t>{11, 19, 25, 255}));

  // A caller's mode is kept; a preferred class below a driver's keeps it out.
  driver = ZVG_CLASS_FULLDIB;
  mode = 11;
  ZVG_detectGraph(&driver, &mode);
  EXPECT_EQ(mode, 11);
  EXPECT_EQ(ZVG_modeTable()[25].driver, ZVG_NO_DRIVER);
}

TEST_F(GfxTest, DetectionWithoutDetectEntriesFindsNothing) {
  static const ZVGDriverHeader none =
      ZVG_makeDriverHeader("VGA8.DRV", 1, detectNothing, initNothing);
  static const ZVGDriverHeader packed = ZVG_makeDriverHeader("PACK8.DRV", 0, nullptr, initNothing);
  ZVG_registerDriver("VGA8.DRV", &none);
  ZVG_registerDriver("PACK8.DRV", &packed);
  // PACK8 has no detect entry and VGA8's finds nothing, so the class comes back 0, the caller's
  // mode 7 stays and the mode list is empty.
  int32_t driver = -1, mode = 7;
  ZVG_detectGraph(&driver, &mode);
  EXPECT_EQ(driver, 0);
  EXPECT_EQ(mode, 7);
  EXPECT_EQ(ZVG_availableModes()[0], ZVG_NO_DRIVER);
}

TEST_F(GfxTest, ModeQueriesAtTheirBounds) {
  int32_t w = 0, h = 0, bits = 0;
  struct Case {
    int32_t mode, w, h, bits;
  } cases[] = {
      {0, 320, 200, 4},   {5, 800, 600, 4},   {6, 320, 200, 8},    {8, 320, 240, 8},
      {10, 320, 480, 8},
      {11, 320, 200, 8},  {19, 640, 480, 8},  {25, 1600, 1200, 8}, {26, 320, 200, 15},
      {41, 320, 200, 16}, {56, 320, 200, 24}, {71, 320, 200, 32},  {85, 1600, 1200, 32},
  };
  // Each case is a mode at the start or end of a depth's range, from 0 up to 85; 86 and -1 have no
  // resolution.
  for (const Case& c : cases) {
    ASSERT_TRUE(ZVG_modeResolution(c.mode, &w, &h, &bits)) << c.mode;
    EXPECT_EQ(w, c.w) << c.mode;
    EXPECT_EQ(h, c.h) << c.mode;
    EXPECT_EQ(bits, c.bits) << c.mode;
  }
  EXPECT_FALSE(ZVG_modeResolution(86, &w, &h, &bits));
  EXPECT_FALSE(ZVG_modeResolution(-1, &w, &h, &bits));
  // The page query answers -1 outside 0 to 86 but 0 for 86, and the flags query answers 0 outside
  // the table.
  EXPECT_EQ(ZVG_modePages(87), -1);
  EXPECT_EQ(ZVG_modePages(-1), -1);
  EXPECT_EQ(ZVG_modePages(86), 0);
  EXPECT_EQ(ZVG_modeFlags(-1), 0u);
  EXPECT_EQ(ZVG_modeFlags(87), 0u);
  EXPECT_STREQ(ZVG_modeDriverName(87), "Invalid graphics mode");
  EXPECT_STREQ(ZVG_modeDriverName(19), "Invalid graphics mode");
}

}  // namespace
