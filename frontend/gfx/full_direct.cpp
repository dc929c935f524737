/*
 * Binds the full-screen helper library's entries by name into ZVG_fd and forwards the PM_ and FD_
 * calls to them. ZVG_fdLoad fills the table once. Most stubs first call ensureBound, which binds
 * on first use, and they return neutral values if the library is still unbound.
 * ZVG_wdStartFullScreen registers ZVG_fdSuspendHandler with the library. The handler tears down
 * the display DC's graphics state when the user switches away (code 1) and restores it on return
 * (code 2); gRemembered carries the current DC between these two calls.
 */
#include "frontend/gfx/full_direct.h"

#include <string>

#include "frontend/gfx/memory.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"

ZVGFullDirectEntries ZVG_fd;
uint16_t ZVG_biosSelector = 0;
int32_t ZVG_fdSuspended = 0;
void (*ZVG_vesaInitHook)() = nullptr;

namespace {

template <class F>
void bind(F& slot, const char* name) {
  // A missing entry goes to ZVG_fatalError with its name. The cast is unchecked, so each slot's
  // type must match the entry it receives.
  void* p = platform::fd::entry(name);
  if (!p) ZVG_fatalError((std::string("GetProcAddress(\"") + name + "\") failed!").c_str());
  slot = reinterpret_cast<F>(p);
}

bool gLoaded = false;
ZVGDC* gRemembered = nullptr;

ZVGDC* displayDC() {
  ZVGList* l = ZVG_displayList();
  // The display DC is the first DC of the display list, or null when there is no list.
  return l ? static_cast<ZVGDC*>(LST_first(l)) : nullptr;
}

void ensureBound() {
  // Each stub tests gLoaded again after this call and falls back if it is still false.
  if (!gLoaded) ZVG_bindFullDirect();
}

}  // namespace

bool ZVG_fdLoad() {
  // A second load does nothing once the table is bound.
  if (gLoaded) return true;
  ZVGFullDirectEntries& e = ZVG_fd;
  bind(e.startFullScreen, "_FD_startFullScreen");
  bind(e.changeResolution, "_FD_changeResolution");
  bind(e.restoreGDI, "_FD_restoreGDI");
  bind(e.setSuspendAppCallback, "_FD_setSuspendAppCallback");
  bind(e.getEvent, "_FD_getEvent");
  bind(e.peekEvent, "_FD_peekEvent");
  bind(e.postEvent, "_FD_postEvent");
  bind(e.flushEvent, "_FD_flushEvent");
  bind(e.haltEvent, "_FD_haltEvent");
  bind(e.setTimerTick, "_FD_setTimerTick");
  bind(e.isSafeMode, "_FD_isSafeMode");
  bind(e.doSuspendApp, "__FD_doSuspendApp");
  bind(e.registerEventProc, "_FD_registerEventProc");
  bind(e.registerFullScreenWindow, "_FD_registerFullScreenWindow");
  bind(e.setAppInstance, "_FD_setAppInstance");
  bind(e.getMousePos, "_FD_getMousePos");
  bind(e.setMousePos, "_FD_setMousePos");
  bind(e.setMouseCallback, "_FD_setMouseCallback");
  bind(e.getByte, "_PM_getByte");
  bind(e.getWord, "_PM_getWord");
  bind(e.getLong, "_PM_getLong");
  bind(e.setByte, "_PM_setByte");
  bind(e.setWord, "_PM_setWord");
  bind(e.setLong, "_PM_setLong");
  bind(e.memcpynf, "_PM_memcpynf");
  bind(e.memcpyfn, "_PM_memcpyfn");
  bind(e.getBIOSSelector, "_PM_getBIOSSelector");
  bind(e.createSelector, "_PM_createSelector");
  bind(e.freeSelector, "_PM_freeSelector");
  bind(e.mapPhysicalAddr, "_PM_mapPhysicalAddr");
  bind(e.mapRealPointer, "_PM_mapRealPointer");
  bind(e.allocRealSeg, "_PM_allocRealSeg");
  bind(e.freeRealSeg, "_PM_freeRealSeg");
  bind(e.callRealMode, "_PM_callRealMode");
  bind(e.int86, "_PM_int86");
  bind(e.int86x, "_PM_int86x");
  bind(e.availableMemory, "_PM_availableMemory");
  bind(e.int386, "_FD_int386");
  bind(e.vfAvailable, "_VF_available");
  bind(e.vfInit, "_VF_init");
  bind(e.vfExit, "_VF_exit");
  bind(e.saveDS, "_PM_saveDS");
  bind(e.setBankA, "_PM_setBankA");
  bind(e.setBankAB, "_PM_setBankAB");
  bind(e.setCRTStart, "_PM_setCRTStart");
  bind(e.getRMvect, "__PM_getRMvect");
  bind(e.setRMvect, "__PM_setRMvect");
  // This entry is optional. When it is missing, null is stored, which ZVG_fdRefreshDisplay tests
  // before calling.
  e.refreshDisplay = reinterpret_cast<platform::fd::Void>(platform::fd::entry("_FD_refreshDisplay"));
  gLoaded = true;
  return true;
}

void ZVG_fdUnload() {
  // Clearing gLoaded makes the next stub call bind again.
  ZVG_fd = {};
  gLoaded = false;
  ZVG_biosSelector = 0;
  ZVG_fdSuspended = 0;
  gRemembered = nullptr;
}

int32_t ZVG_fdSuspendHandler(int32_t code) {
  ZVGPlatformLayer& p = ZVG_platform();
  ZVGDC* dc = displayDC();
  // When the user leaves, a suspend callback may veto by returning 0, and then nothing changes;
  // without a callback the answer is 1.
  if (code == 1) {
    const int32_t answer = ZVG_state.suspendCallback ? ZVG_state.suspendCallback(dc, 1) : 1;
    if (answer == 0) return 0;
    ZVG_fdSuspended = 1;
    p.stopEventCapture();
    // When the cursor is shown it is hidden. Otherwise the current DC is remembered for code 2 and
    // cleared.
    if (p.cursorShown()) {
      p.hideCursor();
    } else {
      gRemembered = ZVG_currentDC;
      ZVG_makeCurrentDC(nullptr);
    }
    // dc->v is read as the device record, and its leaveGraphics hook runs when set.
    if (dc && dc->v) {
      auto* record = static_cast<ZVGDeviceRecord*>(dc->v);
      if (record->leaveGraphics) record->leaveGraphics(dc);
    }
    p.restoreAutoPlay();
    return answer;
  }
  if (code == 2) {
    // The active and visual pages are read before the graphics come back and set again afterwards,
    // after the full palette is realized.
    const int32_t active = dc ? ZVG_getActivePage(dc) : 0;
    const int32_t visual = dc ? ZVG_getVisualPage(dc) : 0;
    if (dc && dc->v) {
      auto* record = static_cast<ZVGDeviceRecord*>(dc->v);
      if (record->reenterGraphics) record->reenterGraphics(dc);
    }
    // The display DC is made current first, then replaced by the remembered DC when one was saved
    // in code 1.
    ZVG_makeCurrentDC(dc);
    ZVG_makeCurrentDC(gRemembered ? gRemembered : dc);
    if (dc) {
      ZVG_realizePalette(dc, ZVG_getPaletteSize(dc), 0, -1);
      ZVG_setActivePage(dc, active);
      ZVG_setVisualPage(dc, visual, 0);
    }
    ZVG_fdSuspended = 0;
    // The callback is told only after the state is back, and its answer is returned.
    const int32_t answer = ZVG_state.suspendCallback ? ZVG_state.suspendCallback(dc, 2) : 1;
    p.resumeEventCapture();
    p.disableAutoPlay();
    return answer;
  }
  // Codes other than 1 and 2 are answered with 1 and change nothing.
  return 1;
}

void ZVG_wdStartFullScreen(int32_t width, int32_t height) {
  // Nothing happens while the application is suspended or the library is unbound.
  if (ZVG_fdSuspended || !gLoaded) return;
  const ZVGHandle window = ZVG_state.registeredWindow;
  ZVG_fd.registerFullScreenWindow(reinterpret_cast<intptr_t>(window));
  ZVG_fd.registerEventProc(reinterpret_cast<void*>(&ZVG_fdSuspendHandler));
  ZVG_fd.setAppInstance(reinterpret_cast<intptr_t>(ZVG_state.appInstance));
  // A full screen of another kind (DIB or DirectDraw) gives the desktop
  // back before this one takes over.
  if (ZVG_state.fullScreenWindow && ZVG_state.fullScreenKind != ZVG_FULLSCREEN_DIRECT)
    ZVG_fdRestoreGDI();
  // The screen size is set before the start or resolution change, and the DC size after it.
  ZVG_mouseScale.screenWidth = width;
  ZVG_mouseScale.screenHeight = height;
  // The first call creates the full-screen window and records its kind; later calls only change
  // the resolution.
  if (!ZVG_state.fullScreenWindow) {
    ZVG_state.fullScreenWindow = reinterpret_cast<ZVGHandle>(
        ZVG_fd.startFullScreen(reinterpret_cast<intptr_t>(ZVG_createFullScreenWindow())));
    ZVG_state.fullScreenKind = ZVG_FULLSCREEN_DIRECT;
  } else {
    ZVG_fd.changeResolution(width, height);
  }
  ZVG_mouseScale.dcWidth = width;
  ZVG_mouseScale.dcHeight = height;
  ZVG_platformState.fullScreenActive = true;
  ZVG_restoreFPU();
}

void ZVG_wdStopEvents() {
  if (ZVG_fdSuspended || !gLoaded) return;
  // Unregistering the event procedure stops the suspend handler from being called.
  ZVG_fd.registerEventProc(nullptr);
  ZVG_platformState.fullScreenActive = false;
}

uint8_t PM_getByte(uint16_t s, uint32_t o) {
  ensureBound();
  return gLoaded ? uint8_t(ZVG_fd.getByte(s, o)) : 0;
}
uint16_t PM_getWord(uint16_t s, uint32_t o) {
  ensureBound();
  return gLoaded ? uint16_t(ZVG_fd.getWord(s, o)) : 0;
}
void PM_memcpynf(void* d, uint16_t s, uint32_t o, uint32_t n) {
  ensureBound();
  if (gLoaded) ZVG_fd.memcpynf(d, s, o, n);
}
void PM_memcpyfn(uint16_t s, uint32_t o, const void* src, uint32_t n) {
  ensureBound();
  if (gLoaded) ZVG_fd.memcpyfn(s, o, src, n);
}
uint16_t PM_createSelector(uint32_t base, uint32_t limit) {
  ensureBound();
  return gLoaded ? ZVG_fd.createSelector(base, limit) : 0;
}
void* PM_mapPhysicalAddr(uint32_t base, uint32_t limit) {
  ensureBound();
  return gLoaded ? ZVG_fd.mapPhysicalAddr(base, limit) : nullptr;
}
void* PM_mapRealPointer(uint16_t seg, uint16_t off) {
  ensureBound();
  return gLoaded ? ZVG_fd.mapRealPointer(seg, off) : nullptr;
}
void* PM_allocRealSeg(uint32_t size, uint16_t* seg, uint16_t* off) {
  ensureBound();
  return gLoaded ? ZVG_fd.allocRealSeg(size, seg, off) : nullptr;
}
void PM_freeRealSeg(void* m) {
  ensureBound();
  if (gLoaded) ZVG_fd.freeRealSeg(m);
}
void PM_callRealMode(uint16_t seg, uint16_t off, RMREGS* regs) {
  ensureBound();
  if (gLoaded) ZVG_fd.callRealMode(seg, off, regs);
}
int32_t PM_int86(int32_t n, const RMREGS* in, RMREGS* out) {
  ensureBound();
  // Unbound, the output registers copy the input and eax is returned, as if the interrupt changed
  // nothing.
  if (!gLoaded) {
    *out = *in;
    return int32_t(in->eax);
  }
  return ZVG_fd.int86(n, in, out);
}
int32_t PM_int86x(int32_t n, const RMREGS* in, RMREGS* out) {
  ensureBound();
  if (!gLoaded) {
    *out = *in;
    return int32_t(in->eax);
  }
  return ZVG_fd.int86x(n, in, out);
}
int32_t FD_int386(int32_t n, const RMREGS* in, RMREGS* out) {
  ensureBound();
  if (!gLoaded) {
    *out = *in;
    return int32_t(in->eax);
  }
  return ZVG_fd.int386(n, in, out);
}
// These three skip ensureBound and call straight through whatever ZVG_fd holds.
void PM_setBankA(int32_t bank) { ZVG_fd.setBankA(bank); }
void PM_setBankAB(int32_t bank) { ZVG_fd.setBankAB(bank); }
void PM_setCRTStart(int32_t x, int32_t y, int32_t wait) { ZVG_fd.setCRTStart(x, y, wait); }

// Goes through PM_getByte, so it binds on first use and reads 0 when unbound.
uint8_t ZVG_biosByte(uint32_t offset) { return PM_getByte(ZVG_biosSelector, offset); }
void ZVG_setBiosByte(uint32_t offset, uint8_t value) {
  ensureBound();
  if (gLoaded) ZVG_fd.setByte(ZVG_biosSelector, offset, value);
}

void ZVG_fdRefreshDisplay() {
  // The helper library's screen shows only while its full screen is up.
  if (gLoaded && ZVG_platformState.fullDirectPresent && ZVG_platformState.fullScreenActive &&
      ZVG_state.fullScreenKind == ZVG_FULLSCREEN_DIRECT && ZVG_fd.refreshDisplay) {
    ZVG_fd.refreshDisplay();
  }
}
