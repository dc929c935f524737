/*
 * Routes VGA port, memory and CMOS access through one optional table of callbacks and builds
 * register, palette, display-start and retrace helpers on top of it. With no table bound, reads
 * return all ones and writes are dropped. Retrace waits spin on input status up to a fixed bound.
 * A timeout is counted, reported once, and the caller carries on without the wait.
 */
#include "frontend/gfx/drivers/vga/vga_ports.h"

#include <algorithm>
#include <cstdio>

namespace {

const VGAPortAccess* g_ports = nullptr;
int g_timeouts = 0;

constexpr uint16_t kStatus = 0x3DA;
constexpr uint8_t kDisplayOff = 0x01;
constexpr uint8_t kRetrace = 0x08;

// Spins until (status & bit) is set (wantSet) or clear; false after the bound.
bool waitStatus(uint8_t bit, bool wantSet) {
  for (int i = 0; i < VGA_STATUS_SPIN_LIMIT; ++i)
    if (((VGA_inp(kStatus) & bit) != 0) == wantSet) return true;
  // Only the first timeout prints, but every timeout is counted for VGA_statusTimeouts.
  if (g_timeouts++ == 0) std::fprintf(stderr, "VGA: input status bit 0x%02x never changed; not waiting\n", bit);
  return false;
}

}  // namespace

void VGA_bindPorts(const VGAPortAccess* access) { g_ports = access; }
bool VGA_portsBound() { return g_ports != nullptr; }
int VGA_statusTimeouts() { return g_timeouts; }

uint8_t VGA_inp(uint16_t port) { return g_ports ? g_ports->inb(port) : 0xFF; }
uint16_t VGA_inpw(uint16_t port) { return g_ports ? g_ports->inw(port) : 0xFFFF; }
uint32_t VGA_inpd(uint16_t port) { return g_ports ? g_ports->ind(port) : 0xFFFFFFFFu; }
void VGA_outp(uint16_t port, uint8_t value) {
  if (g_ports) g_ports->outb(port, value);
}
void VGA_outpw(uint16_t port, uint16_t value) {
  if (g_ports) g_ports->outw(port, value);
}
void VGA_outpd(uint16_t port, uint32_t value) {
  if (g_ports) g_ports->outd(port, value);
}

uint8_t VGA_readMem(uint32_t offset) {
  return g_ports && g_ports->readMem ? g_ports->readMem(offset) : 0xFF;
}
void VGA_writeMem(uint32_t offset, uint8_t value) {
  if (g_ports && g_ports->writeMem) g_ports->writeMem(offset, value);
}

uint8_t VGA_readReg(uint16_t port, uint8_t index) {
  // Reading input status resets the attribute controller's toggle, so the next write lands as an
  // index.
  if (port == 0x3C0) VGA_inp(kStatus);
  VGA_outp(port, index);
  return VGA_inp(static_cast<uint16_t>(port + 1));
}

void VGA_writeReg(uint16_t port, uint8_t index, uint8_t value) {
  VGA_outp(port, index);
  VGA_outp(static_cast<uint16_t>(port + 1), value);
}

void VGA_clearRegBits(uint16_t port, uint8_t index, uint8_t mask) {
  uint8_t v = VGA_readReg(port, index);
  VGA_writeReg(port, index, static_cast<uint8_t>(v & ~mask));
}

uint8_t VGA_readCMOS(uint8_t reg) {
  if (g_ports && g_ports->disableInterrupts) g_ports->disableInterrupts();
  // Bit 7 of the index masks NMI during the read, and writing 0 afterwards unmasks it.
  VGA_outp(0x70, static_cast<uint8_t>(reg | 0x80));
  uint8_t v = VGA_inp(0x71);
  VGA_outp(0x70, 0);
  if (g_ports && g_ports->enableInterrupts) g_ports->enableInterrupts();
  return v;
}

void VGA_setPalette(const uint8_t* entries, int count, int first, int perRetrace, int wait) {
  if (!entries || first < 0 || first > 255 || count <= 0) return;
  count = std::min(count, 256 - first);
  if (perRetrace <= 0) perRetrace = 256;
  VGA_outp(0x3C8, static_cast<uint8_t>(first));
  for (int i = 0; i < count; ++i) {
    // With 64 entries per retrace and 256 entries, the waits fall before entries 0, 64, 128 and
    // 192. The first wait lets any retrace already under way finish, so writing begins at the
    // start of a retrace.
    if (wait && i % perRetrace == 0) {
      if (i == 0) waitStatus(kRetrace, false);
      waitStatus(kRetrace, true);
    }
    const uint8_t* e = entries + 4 * i;
    // The DAC takes components in red, green, blue order. Byte 2 of each 4-byte entry is sent
    // first, and byte 3 is skipped.
    VGA_outp(0x3C9, e[2]);
    VGA_outp(0x3C9, e[1]);
    VGA_outp(0x3C9, e[0]);
  }
}

void VGA_setDisplayStart(uint32_t start, int, int wait) {
  if (wait) waitStatus(kDisplayOff, false);
  // Start 32000 (0x7D00) goes out as 0x7D0C then 0x000D: the high byte to CRTC 0x0C and the low
  // byte to 0x0D.
  VGA_outpw(0x3D4, static_cast<uint16_t>(0x0C | (start & 0xFF00)));
  VGA_outpw(0x3D4, static_cast<uint16_t>(0x0D | ((start & 0xFF) << 8)));
  if (wait) waitStatus(kRetrace, true);
}

void VGA_waitRetrace() {
  waitStatus(kDisplayOff, false);
  waitStatus(kRetrace, true);
}

void VGA_waitDisplayActive() { waitStatus(kDisplayOff, false); }
void VGA_waitRetraceStart() { waitStatus(kRetrace, true); }
