/*
 * Checks the frame-buffer helpers. Bank switching records the current bank and hands a shifted
 * window position to the installed callback. A display start address converts to a pixel column
 * and line, or into the two 16-bit register words.
 */
#include "frontend/gfx/frame_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the window positions the bank-switch callback computed, one per switch.
std::vector<int32_t> gCalls;

TEST(FrameBufferTest, BankSwitchStoresTheBankAndShiftsItIntoTheWindow) {
  gCalls.clear();
  // With 2 given at set time, bank 3 gives position 12, which is 3 shifted left by 2.
  ZVG_setBankSwitch([](int32_t bank) { gCalls.push_back(ZVG_bankWindowPosition(bank)); }, 2);
  ZVG_setBank(3);
  EXPECT_EQ(ZVG_curBank, 3);
  EXPECT_EQ(gCalls, std::vector<int32_t>{12});
  // With no callback, ZVG_setBank still records the bank.
  ZVG_setBankSwitch(nullptr, 0);
  ZVG_setBank(5);
  EXPECT_EQ(ZVG_curBank, 5);
}

TEST(FrameBufferTest, DisplayStartAddressToColumnAndLine) {
  struct Case {
    uint32_t address;
    int32_t bits, bytesPerLine, x, y;
  } cases[] = {
      {1000, 8, 640, 360, 1},     {1000, 4, 80, 320, 12},         {1282, 16, 1280, 1, 1},
      {1920 + 9, 24, 1920, 3, 1}, {2560 * 2 + 8, 32, 2560, 2, 2},
  };
  for (const Case& c : cases) {
    int32_t x = -1, y = -1;
    ASSERT_TRUE(ZVG_displayStartPosition(c.address, c.bits, c.bytesPerLine, &x, &y)) << c.bits;
    EXPECT_EQ(x, c.x) << c.bits;
    EXPECT_EQ(y, c.y) << c.bits;
  }
  int32_t x, y;
  // Zero bytes per line gives no position.
  EXPECT_FALSE(ZVG_displayStartPosition(100, 8, 0, &x, &y));
  uint16_t low, high;
  // At 8 bits the address is shifted right by 2 first: 0x48D16 splits into 0x8D16 and 0x4. At 4
  // bits the words are the address halves unchanged.
  ZVG_displayStartWords(0x123458, 8, &low, &high);
  EXPECT_EQ(low, 0x8D16);
  EXPECT_EQ(high, 0x4);
  ZVG_displayStartWords(0x123458, 4, &low, &high);
  EXPECT_EQ(low, 0x3458);
  EXPECT_EQ(high, 0x12);
}

}  // namespace
