// The full-screen helper library as the graphics library binds it: its
// entries by name, the forwarding stubs the drivers call, the full-screen
// start and event stop of its full-screen kind, and the suspend handler it
// calls when the user switches away.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "platform/vga/full_direct.h"

using RMREGS = platform::BiosRegisters;

struct ZVGFullDirectEntries {
  platform::fd::StartFullScreen startFullScreen;
  platform::fd::ChangeResolution changeResolution;
  platform::fd::Void restoreGDI;
  platform::fd::SetSuspendCallback setSuspendAppCallback;
  platform::fd::EventCall getEvent, peekEvent, postEvent;
  platform::fd::Void flushEvent, haltEvent;
  platform::fd::IntArg setTimerTick;
  platform::fd::IntResult isSafeMode;
  platform::fd::Void doSuspendApp;
  platform::fd::PointerArg registerEventProc;
  platform::fd::HandleArg registerFullScreenWindow, setAppInstance;
  platform::fd::GetMousePos getMousePos;
  platform::fd::SetMousePos setMousePos;
  platform::fd::PointerArg setMouseCallback;
  platform::fd::GetMem getByte, getWord, getLong;
  platform::fd::SetMem setByte, setWord, setLong;
  platform::fd::CopyIn memcpynf;
  platform::fd::CopyOut memcpyfn;
  platform::fd::IntResult getBIOSSelector;
  platform::fd::CreateSelector createSelector;
  platform::fd::FreeSelector freeSelector;
  platform::fd::MapPhysical mapPhysicalAddr;
  platform::fd::MapReal mapRealPointer;
  platform::fd::AllocReal allocRealSeg;
  platform::fd::FreeReal freeRealSeg;
  platform::fd::CallRealMode callRealMode;
  platform::fd::Int86 int86, int86x;
  platform::fd::AvailableMemory availableMemory;
  platform::fd::Int86 int386;
  platform::fd::IntResult vfAvailable;
  platform::fd::VfInit vfInit;
  platform::fd::Void vfExit;
  platform::fd::Void saveDS;
  platform::fd::IntArg setBankA, setBankAB;
  platform::fd::SetCRTStart setCRTStart;
  platform::fd::GetVector getRMvect;
  platform::fd::SetVector setRMvect;
  // Not one of the library's 47: the monitor refresh, run once per pump.
  platform::fd::Void refreshDisplay;
};
extern ZVGFullDirectEntries ZVG_fd;
// The selector of the BIOS data area (0x400), fetched once.
extern uint16_t ZVG_biosSelector;
// Set while the helper library has the application suspended.
extern int32_t ZVG_fdSuspended;
// Run once the first time the platform is bound with the library present
// (the VESA layer's start-up); set by the drivers that use it.
extern void (*ZVG_vesaInitHook)();

// Loads the library and binds every entry; a missing entry is fatal.
// False when the library is not there.
bool ZVG_fdLoad();
// Forgets the bound entries (tests).
void ZVG_fdUnload();

// The library's suspend handler (code 1 leave, 2 come back).
int32_t ZVG_fdSuspendHandler(int32_t code);

// One refresh of the helper library's screen per message pump, while its
// full screen is up.
void ZVG_fdRefreshDisplay();

// Full-screen start of this kind, and the stop of its event procedure.
void ZVG_wdStartFullScreen(int32_t width, int32_t height);
void ZVG_wdStopEvents();

// Forwarding stubs: each binds the library first if needed.
uint8_t PM_getByte(uint16_t selector, uint32_t offset);
uint16_t PM_getWord(uint16_t selector, uint32_t offset);
void PM_memcpynf(void* dst, uint16_t selector, uint32_t offset, uint32_t n);
void PM_memcpyfn(uint16_t selector, uint32_t offset, const void* src, uint32_t n);
uint16_t PM_createSelector(uint32_t base, uint32_t limit);
void* PM_mapPhysicalAddr(uint32_t base, uint32_t limit);
void* PM_mapRealPointer(uint16_t segment, uint16_t offset);
void* PM_allocRealSeg(uint32_t size, uint16_t* segment, uint16_t* offset);
void PM_freeRealSeg(void* memory);
void PM_callRealMode(uint16_t segment, uint16_t offset, RMREGS* regs);
int32_t PM_int86(int32_t number, const RMREGS* in, RMREGS* out);
int32_t PM_int86x(int32_t number, const RMREGS* in, RMREGS* out);
int32_t FD_int386(int32_t number, const RMREGS* in, RMREGS* out);
// Reached only after binding, from the banked and VBE code.
void PM_setBankA(int32_t bank);
void PM_setBankAB(int32_t bank);
void PM_setCRTStart(int32_t x, int32_t y, int32_t wait);
// BIOS data bytes through the BIOS selector.
uint8_t ZVG_biosByte(uint32_t offset);
void ZVG_setBiosByte(uint32_t offset, uint8_t value);
