// The VESA layer over the emulated BIOS of each card profile.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/gfx/drivers/vesavbe.h"
#include "frontend/gfx/frame_buffer.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/win_platform.h"
#include "platform/vga/full_direct.h"
#include "platform/vga/vga_machine.h"
#include "tests/frontend/gfx/window_fixture.h"

namespace {

// Every test starts on the default card profile; start() switches to another profile partway
// through a test.
class VbeTest : public gfxtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    start({});
  }
  // Clears the VBE layer before the window fixture is torn down.
  void TearDown() override {
    VBE_reset();
    WindowTest::TearDown();
  }
  // Rebuilds the emulated machine with profile p between the platform reset and re-init, then runs
  // VBE_init, so the VBE layer reads the new machine's BIOS and not the previous one.
  void start(const platform::VgaCardProfile& p) {
    VBE_reset();
    ZVG_resetPlatform();
    platform::resetVgaMachine(p);
    ZVG_initPlatform();
    VBE_init();
  }
  // Builds a profile that differs from the default only in VBE version and in whether a vendor
  // name is reported.
  static platform::VgaCardProfile version(uint16_t v, bool vendor = true) {
    platform::VgaCardProfile p;
    p.vbeVersion = v;
    p.vendorName = vendor;
    return p;
  }
};

TEST_F(VbeTest, DetectionVersionsStringsAndModes) {
  VBEInfo info;
  EXPECT_EQ(VBE_detect(&info), 0x300);
  EXPECT_STREQ(info.oemString, "Vorantis Emulated VGA");
  EXPECT_STREQ(info.vendorName, "Vorantis");
  EXPECT_EQ(VBE_memoryKB(), 4096u);
  int n = 0;
  while (info.modes[n] != 0xFFFF) n++;
  // The mode list ends at 0xFFFF.
  EXPECT_GE(n, 10);
  // 2.0 without a vendor name is 1.2: no protected-mode table.
  start(version(0x200, false));
  // A 2.0 BIOS without a vendor name is reported as 1.2 and offers no protected-mode entry points.
  EXPECT_EQ(VBE_detect(&info), 0x102);
  EXPECT_EQ(info.vendorName, nullptr);
  EXPECT_EQ(VBE_getPMInterface(), 0);
  EXPECT_EQ(VBE_getSetWindowEntry(), nullptr);
  // No VBE at all.
  start(version(0));
  EXPECT_EQ(VBE_detect(&info), 0);
}

TEST_F(VbeTest, OverlongStringsAndModeListsStopAtTheirLimits) {
  platform::VgaCardProfile p;
  p.overlong = true;
  start(p);
  VBEInfo info;
  ASSERT_EQ(VBE_detect(&info), 0x300);
  EXPECT_EQ(std::strlen(info.oemString), 600u);
  // The product name runs into the end of real-mode memory: cut there.
  EXPECT_EQ(std::string(info.productName), std::string(16, 'B'));
  int n = 0;
  while (info.modes[n] != 0xFFFF) n++;
  EXPECT_EQ(n, VBE_MAX_MODES - 1);
}

TEST_F(VbeTest, NewerCallsFailBelowThreeWithoutACall) {
  start(version(0x200));
  VBEInfo info;
  ASSERT_EQ(VBE_detect(&info), 0x200);
  // The int86 counter is read before and after the calls, to prove that each failure returns
  // without a BIOS call.
  const uint32_t calls = platform::fd::counters().int86;
  EXPECT_EQ(VBE_setDisplayStart(0, 1), 0);
  EXPECT_EQ(VBE_getDisplayStartStatus(), -1);
  EXPECT_EQ(VBE_enableStereoMode(), 0);
  EXPECT_EQ(VBE_disableStereoMode(), 0);
  EXPECT_EQ(VBE_setStereoDisplayStart(0, 0, 0), 0);
  EXPECT_EQ(VBE_getClosestClock(0x101, 25175000), -1);
  EXPECT_EQ(VBE_setVideoMode(0x4101 | 0x800, nullptr), 0);
  EXPECT_EQ(platform::fd::counters().int86, calls);
  // On the default 3.0 card, 25.175 MHz rounds to the nearest clock, 25.25 MHz, while 5 MHz has no
  // match and returns -1.
  start({});
  ASSERT_EQ(VBE_detect(&info), 0x300);
  EXPECT_EQ(VBE_getClosestClock(0x101, 25175000), 25250000);
  EXPECT_EQ(VBE_getClosestClock(0x101, 5000000), -1);
  ASSERT_EQ(VBE_setVideoMode(0x4101, nullptr), 1);
  EXPECT_EQ(VBE_setDisplayStart(640 * 480, 1), 1);
  EXPECT_EQ(platform::vgaMachine().bios().vbeDisplayStart(), 640u * 480u);
  EXPECT_EQ(VBE_getDisplayStartStatus(), 1);
}

TEST_F(VbeTest, ModeInformationFixUpsAndPageSizes) {
  VBEInfo info;
  ASSERT_EQ(VBE_detect(&info), 0x300);
  VBEModeInfo m;
  ASSERT_EQ(VBE_getModeInfo(0x110, &m), 1);  // 16 bits with a one-bit reserved field
  EXPECT_EQ(m.bitsPerPixel, 15);
  ASSERT_EQ(VBE_getModeInfo(0x112, &m), 1);  // packed pixels above 8 bits
  EXPECT_EQ(m.memoryModel, 6);
  EXPECT_EQ(m.redMaskSize, 8);
  EXPECT_EQ(m.redFieldPosition, 16);
  EXPECT_EQ(VBE_getModeInfo(0x1FF, &m), 0);
  ASSERT_EQ(VBE_getModeInfo(0x101, &m), 1);
  // 640x480 at 8 bits is 307200 bytes, rounded up to five 64 KB units, 327680.
  EXPECT_EQ(VBE_getPageSize(&m), 5u * 65536u);  // 307200 rounded to 64 KB
  EXPECT_NE(VBE_getLinearPointer(&m), nullptr);
  struct Case {
    uint16_t bpl, lines;
    uint32_t page;
  };
  // 4 bits: 8 KB when exact, else 16, 32 and 64 KB in turn.
  for (const Case c : {Case{40, 200, 8192}, Case{80, 200, 16384}, Case{80, 350, 32768},
                       Case{80, 480, 65536}, Case{100, 600, 65536}}) {
    // Worked cases: 40x200 = 8000 bytes gives 8192, 80x200 = 16000 gives 16384, 80x350 = 28000
    // gives 32768, 80x480 = 38400 gives 65536, and 100x600 = 60000 gives 65536.
    VBEModeInfo f{};
    f.bitsPerPixel = 4;
    f.bytesPerScanLine = c.bpl;
    f.yResolution = c.lines;
    EXPECT_EQ(VBE_getPageSize(&f), c.page) << c.bpl << "x" << c.lines;
  }
  // The DAC: 8 bits where the card has them, else 6.
  EXPECT_EQ(VBE_setDACWidth(8), 1);
  // On a card without an 8-bit DAC, setting 8 fails and the width stays at 6.
  EXPECT_EQ(VBE_getDACWidth(), 8);
  platform::VgaCardProfile six;
  six.dac8 = false;
  start(six);
  ASSERT_EQ(VBE_detect(&info), 0x300);
  EXPECT_EQ(VBE_setDACWidth(8), 0);
  EXPECT_EQ(VBE_getDACWidth(), 6);
}

TEST_F(VbeTest, ProtectedModeTableAndBankRoutine) {
  VBEInfo info;
  ASSERT_EQ(VBE_detect(&info), 0x300);
  const uint8_t* routine = nullptr;
  int32_t length = 0;
  ASSERT_EQ(VBE_getBankFunc32(&routine, &length, 0, 3), 1);
  const uint8_t* window = VBE_getSetWindowEntry();
  ASSERT_NE(window, nullptr);
  // 26 bytes: 14 copied from the window entry, the table's bytes before its first return, plus 12
  // wrapper bytes.
  EXPECT_EQ(length, 14 + 12);  // the bytes before the first return
  const uint8_t head[10] = {0x53, 0x51, 0x8B, 0xD0, 0x33, 0xDB, 0xB1, 3, 0xD2, 0xE2};
  // The fourth argument, 3, appears at byte 7 of the head.
  EXPECT_EQ(std::memcmp(routine, head, 10), 0);
  EXPECT_EQ(std::memcmp(routine + 10, window, 14), 0);
  EXPECT_EQ(routine[24], 0x59);
  EXPECT_EQ(routine[25], 0x5B);
  EXPECT_EQ(VBE_mmioSelector(), 0);

  // A table whose routine has no return and whose port list no end: the
  // scans stop at the table's end and nothing is built.
  VBE_reset();
  // The writes go into the emulated real memory at the table's address, so they outlive VBE_reset
  // and are read back by the next VBE_init.
  uint8_t* real = platform::vgaMachine().realMemory() + platform::VgaBios::kPmTableAddress;
  const int32_t tableLength = 0x30;
  for (int32_t i = 8; i < tableLength; i++) real[i] = 0x90;
  real[6] = 0x24;  // port list at 0x24 with no end marker
  VBE_init();
  ASSERT_EQ(VBE_detect(&info), 0x300);
  EXPECT_EQ(VBE_getBankFunc32(&routine, &length, 0, 0), 0);
  EXPECT_EQ(VBE_mmioSelector(), 0);

  // The stated length of a marked table, bounded by the routine buffer.
  VBE_reset();
  // With this marked header, the routine comes out 16 bytes long: 4 from the table and 12 from the
  // wrapper.
  const uint8_t marked[8] = {0xAD, 0xFB, 0xAD, 0xFB, 0x05, 0x00, 0x00, 0x00};
  std::memcpy(real + 8, marked, 8);
  VBE_init();
  ASSERT_EQ(VBE_detect(&info), 0x300);
  ASSERT_EQ(VBE_getBankFunc32(&routine, &length, 0, 0), 1);
  EXPECT_EQ(length, 4 + 12);
  VBE_reset();
  // Raising the stated length past the routine buffer makes the build fail rather than copy that
  // many bytes.
  real[12] = 0xFF;
  real[13] = 0x7F;
  VBE_init();
  ASSERT_EQ(VBE_detect(&info), 0x300);
  EXPECT_EQ(VBE_getBankFunc32(&routine, &length, 0, 0), 0);
}

TEST_F(VbeTest, BankSwitchAndDisplayStartHandlers) {
  VBEInfo info;
  ASSERT_EQ(VBE_detect(&info), 0x300);
  ASSERT_EQ(VBE_setVideoMode(0x101, nullptr), 1);
  platform::VgaBios& bios = platform::vgaMachine().bios();
  ZVG_setBankSwitch(VBE_bankSwitchA, 2);
  // With shift 2, bank 5 reaches the BIOS as window 5 << 2 = 20; with the AB handler and shift 0,
  // bank 7 stays 7.
  ZVG_setBank(5);
  EXPECT_EQ(ZVG_curBank, 5);
  EXPECT_EQ(bios.vbeBank(), 5 << 2);
  ZVG_setBankSwitch(VBE_bankSwitchAB, 0);
  ZVG_setBank(7);
  EXPECT_EQ(bios.vbeBank(), 7);
  ZVG_setDisplayStartHandler(VBE_displayStartXY);
  // The XY handler passes offset 640 * 100 + 8 = 64008 through unchanged.
  ZVG_setDisplayStart(640 * 100 + 8, 8, 640, 1);
  EXPECT_EQ(bios.vbeDisplayStart(), 640u * 100u + 8u);
  // Both handlers are cleared, so code run after this test cannot call into them.
  ZVG_setDisplayStartHandler(nullptr);
  ZVG_setBankSwitch(nullptr, 0);
}

}  // namespace
