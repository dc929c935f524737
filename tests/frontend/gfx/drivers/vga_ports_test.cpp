#include "frontend/gfx/drivers/vga/vga_ports.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/vga/vga_adapter.h"

namespace {

using platform::VgaAdapter;

// The VGA register routines over the emulated adapter, recording what the
// last status read showed at each DAC data write.
struct Bench {
  VgaAdapter vga;
  uint8_t lastStatus = 0;
  bool statusStuck = false;
  std::vector<uint8_t> statusAtDacWrite;
};
Bench* g_bench = nullptr;

const VGAPortAccess kAccess = {
    [](uint16_t port) -> uint8_t {
      if (port == 0x3DA && g_bench->statusStuck) return 0;
      uint8_t v = g_bench->vga.inb(port);
      if (port == 0x3DA) g_bench->lastStatus = v;
      return v;
    },
    [](uint16_t port) { return g_bench->vga.inw(port); },
    [](uint16_t port) { return g_bench->vga.ind(port); },
    [](uint16_t port, uint8_t v) {
      if (port == 0x3C9) g_bench->statusAtDacWrite.push_back(g_bench->lastStatus);
      g_bench->vga.outb(port, v);
    },
    [](uint16_t port, uint16_t v) { g_bench->vga.outw(port, v); },
    [](uint16_t port, uint32_t v) { g_bench->vga.outd(port, v); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

class VgaPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_bench = &bench;
    VGA_bindPorts(&kAccess);
  }
  void TearDown() override {
    VGA_bindPorts(nullptr);
    g_bench = nullptr;
  }
  Bench bench;
};

TEST_F(VgaPorts, PaletteGoesInChunksEachAfterARetraceEdge) {
  std::vector<uint8_t> entries(256 * 4);
  for (int i = 0; i < 256; ++i) {
    entries[4 * i] = static_cast<uint8_t>(i & 0x3F);  // blue
    entries[4 * i + 1] = 1;                           // green
    entries[4 * i + 2] = 2;                           // red
  }
  VGA_setPalette(entries.data(), 256, 0, 64, 1);
  ASSERT_EQ(bench.statusAtDacWrite.size(), 768u);
  for (int chunk = 0; chunk < 4; ++chunk)
    EXPECT_TRUE(bench.statusAtDacWrite[size_t(chunk) * 192] & 0x08) << chunk;
  EXPECT_EQ(bench.vga.dac(200), (std::array<uint8_t, 3>{2, 1, 200 & 0x3F}));
  // The first chunk waited for the end of a retrace before its start: the
  // beam went through at least one non-retrace read first.
  EXPECT_GE(bench.vga.statusReads(), 2u);
}

TEST_F(VgaPorts, PaletteRangeIsClampedTo256Entries) {
  std::vector<uint8_t> entries(300 * 4, 0x3F);
  bench.vga.clearWriteLog();
  VGA_setPalette(entries.data(), 300, 250, 64, 0);
  EXPECT_EQ(bench.statusAtDacWrite.size(), 6u * 3);
  VGA_setPalette(entries.data(), 10, 256, 64, 0);
  VGA_setPalette(entries.data(), 10, -1, 64, 0);
  EXPECT_EQ(bench.statusAtDacWrite.size(), 6u * 3);
}

TEST_F(VgaPorts, StatusWaitsGiveUpOnAStuckCard) {
  bench.statusStuck = true;
  int before = VGA_statusTimeouts();
  VGA_waitRetrace();
  VGA_setDisplayStart(0x1234, 0, 1);
  EXPECT_GT(VGA_statusTimeouts(), before);
  EXPECT_EQ(bench.vga.startAddress(), 0x1234u);
}

TEST_F(VgaPorts, RegistersAttributeReadsAndCmos) {
  VGA_writeReg(0x3D4, 0x11, 0x8E);
  VGA_clearRegBits(0x3D4, 0x11, 0x80);
  EXPECT_EQ(bench.vga.crtc(0x11), 0x0E);
  // An attribute read after a half-done index/data pair still reads the
  // register asked for.
  bench.vga.outb(0x3C0, 0x12);
  bench.vga.outb(0x3C0, 0x0F);
  bench.vga.outb(0x3C0, 0x05);  // flip-flop now at data
  EXPECT_EQ(VGA_readReg(0x3C0, 0x12), 0x0F);
  bench.vga.setCmos(0x10, 0x44);
  EXPECT_EQ(VGA_readCMOS(0x10), 0x44);
  EXPECT_EQ(bench.vga.writeLog().back(), (platform::VgaPortWrite{0x70, 0, 1}));
  VGA_setDisplayStart(0xBEEF, 0, 0);
  EXPECT_EQ(bench.vga.startAddress(), 0xBEEFu);
}

}  // namespace
