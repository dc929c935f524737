// The full-screen helper library over the emulated machine: real-mode
// interrupts and memory, selectors, physical mappings, the virtual linear
// framebuffer, bank and display-start calls, and the full-screen, event and
// mouse entries. The library binds its entries by name, as from a DLL.
#pragma once

#include <cstdint>

#include "platform/vga/vga_bios.h"

namespace platform::fd {

// Entry types, by name:
//   "_FD_startFullScreen"        StartFullScreen
//   "_FD_changeResolution"       ChangeResolution
//   "_FD_restoreGDI", "_FD_flushEvent", "_FD_haltEvent", "__FD_doSuspendApp",
//   "_PM_saveDS", "_VF_exit"     Void
//   "_FD_setSuspendAppCallback"  SetSuspendCallback
//   "_FD_getEvent", "_FD_peekEvent", "_FD_postEvent"  EventCall
//   "_FD_setTimerTick"           IntArg
//   "_FD_isSafeMode", "_PM_getBIOSSelector", "_VF_available"  IntResult
//   "_FD_registerEventProc", "_FD_setMouseCallback"  PointerArg
//   "_FD_registerFullScreenWindow", "_FD_setAppInstance"  HandleArg
//   "_FD_getMousePos"            GetMousePos
//   "_FD_setMousePos"            SetMousePos
//   "_PM_getByte", "_PM_getWord", "_PM_getLong"  GetMem
//   "_PM_setByte", "_PM_setWord", "_PM_setLong"  SetMem
//   "_PM_memcpynf"               CopyIn
//   "_PM_memcpyfn"               CopyOut
//   "_PM_createSelector"         CreateSelector
//   "_PM_freeSelector"           FreeSelector
//   "_PM_mapPhysicalAddr"        MapPhysical
//   "_PM_mapRealPointer"         MapReal
//   "_PM_allocRealSeg"           AllocReal
//   "_PM_freeRealSeg"            FreeReal
//   "_PM_callRealMode"           CallRealMode
//   "_PM_int86", "_PM_int86x", "_FD_int386"  Int86
//   "_PM_availableMemory"        AvailableMemory
//   "_VF_init"                   VfInit
//   "_PM_setBankA", "_PM_setBankAB"  IntArg
//   "_PM_setCRTStart"            SetCRTStart
//   "__PM_getRMvect"             GetVector
//   "__PM_setRMvect"             SetVector
// and, beside them, "_FD_refreshDisplay" (Void): the monitor showing what
// the adapter shows, called once per message pump.
using Void = void (*)();
using StartFullScreen = intptr_t (*)(intptr_t mainWindow);
using ChangeResolution = int32_t (*)(int32_t width, int32_t height);
using SetSuspendCallback = void (*)(int32_t (*callback)(int32_t code));
using EventCall = int32_t (*)(void* event);
using IntArg = void (*)(int32_t value);
using IntResult = int32_t (*)();
using PointerArg = void (*)(void* pointer);
using HandleArg = void (*)(intptr_t handle);
using GetMousePos = void (*)(int32_t* x, int32_t* y);
using SetMousePos = void (*)(int32_t x, int32_t y);
using GetMem = uint32_t (*)(uint16_t selector, uint32_t offset);
using SetMem = void (*)(uint16_t selector, uint32_t offset, uint32_t value);
using CopyIn = void (*)(void* dst, uint16_t selector, uint32_t offset, uint32_t n);
using CopyOut = void (*)(uint16_t selector, uint32_t offset, const void* src, uint32_t n);
using CreateSelector = uint16_t (*)(uint32_t base, uint32_t limit);
using FreeSelector = void (*)(uint16_t selector);
using MapPhysical = void* (*)(uint32_t base, uint32_t limit);
using MapReal = void* (*)(uint16_t segment, uint16_t offset);
using AllocReal = void* (*)(uint32_t size, uint16_t* segment, uint16_t* offset);
using FreeReal = void (*)(void* memory);
using CallRealMode = void (*)(uint16_t segment, uint16_t offset, BiosRegisters* regs);
using Int86 = int32_t (*)(int32_t number, const BiosRegisters* in, BiosRegisters* out);
using AvailableMemory = void (*)(uint32_t* physical, uint32_t* total);
// The virtual linear framebuffer over the banked window: the copied bank
// routine is kept as data; the result is video memory seen whole.
using VfInit = void* (*)(uint32_t bankSize, int32_t codeLength, const uint8_t* code);
using SetCRTStart = void (*)(int32_t x, int32_t y, int32_t wait);
using GetVector = void (*)(int32_t number, uint32_t* vector);
using SetVector = void (*)(int32_t number, uint32_t vector);

// The entry of that name, null when the library has none.
void* entry(const char* name);

// Calls made through the library so far (tests).
struct Counters {
  uint32_t int86 = 0;
  uint32_t setBank = 0;
  uint32_t setCRTStart = 0;
  int32_t lastBank = -1;
  uint32_t vfCodeLength = 0;
};
Counters& counters();

}  // namespace platform::fd
