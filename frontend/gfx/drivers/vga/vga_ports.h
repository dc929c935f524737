// VGA register access: the port operations (bound to the platform), the
// indexed register helpers, the CMOS read, and the DAC, start-address and
// retrace routines the VGA drivers build on.
//
// Every wait on input status 1 (0x3DA) gives up after VGA_STATUS_SPIN_LIMIT
// reads, so a card that never shows the bit cannot hang the program; the
// first time it happens is reported on stderr.
#pragma once
#include <cstdint>

struct VGAPortAccess {
  uint8_t (*inb)(uint16_t port);
  uint16_t (*inw)(uint16_t port);
  uint32_t (*ind)(uint16_t port);
  void (*outb)(uint16_t port, uint8_t value);
  void (*outw)(uint16_t port, uint16_t value);
  void (*outd)(uint16_t port, uint32_t value);
  void (*disableInterrupts)();  // may be null
  void (*enableInterrupts)();   // may be null
  // Video memory through the 0xA0000 window as the CPU sees it under the
  // current sequencer and graphics-controller set-up (latches, map mask,
  // read and write modes); null: reads give 0xFF, writes go nowhere.
  uint8_t (*readMem)(uint32_t offset);
  void (*writeMem)(uint32_t offset, uint8_t value);
};

// Binds the port operations (null unbinds; then reads give 0xFF and writes
// go nowhere).
void VGA_bindPorts(const VGAPortAccess* access);
bool VGA_portsBound();

uint8_t VGA_inp(uint16_t port);
uint16_t VGA_inpw(uint16_t port);
uint32_t VGA_inpd(uint16_t port);
void VGA_outp(uint16_t port, uint8_t value);
void VGA_outpw(uint16_t port, uint16_t value);
void VGA_outpd(uint16_t port, uint32_t value);
uint8_t VGA_readMem(uint32_t offset);
void VGA_writeMem(uint32_t offset, uint8_t value);

// Indexed registers: index to port, data at port + 1. Reading the
// attribute controller (0x3C0) first resets its flip-flop through 0x3DA.
uint8_t VGA_readReg(uint16_t port, uint8_t index);
void VGA_writeReg(uint16_t port, uint8_t index, uint8_t value);
void VGA_clearRegBits(uint16_t port, uint8_t index, uint8_t mask);
uint8_t VGA_readCMOS(uint8_t reg);

inline constexpr int VGA_STATUS_SPIN_LIMIT = 1 << 20;
// Status waits that gave up since start-up.
int VGA_statusTimeouts();

// Loads `count` 4-byte entries (blue, green, red, unused) from DAC index
// `first`, components sent as given. first + count is clamped to 256. With
// wait, at most perRetrace entries go per vertical retrace.
void VGA_setPalette(const uint8_t* entries, int count, int first, int perRetrace, int wait);
void VGA_setDisplayStart(uint32_t start, int page, int wait);
void VGA_waitRetrace();
// The two halves of a retrace wait: display active (bit 0 clear), then the
// vertical retrace begun (bit 3 set).
void VGA_waitDisplayActive();
void VGA_waitRetraceStart();
