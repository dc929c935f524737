// The services of the desktop, the full-screen display and the cursor and
// event code that start-up, shutdown and the suspend/restore protocol call.
// The window layer installs the real one; until then (and in headless runs)
// a layer that has no full-screen output stands in.
#pragma once
#include <cstdint>

#include "frontend/gfx/types.h"

class ZVGPlatformLayer {
 public:
  virtual ~ZVGPlatformLayer() = default;

  // Start-up: bind the platform's display services; false when no required
  // back end can be reached (a fatal condition for the caller).
  virtual bool bindDisplayServices() { return true; }
  // Puts a black logical palette through the screen once, so the first
  // realized palette starts from a known system palette.
  virtual void resetSystemPalette() {}

  // Message pump and waiting, as the suspend and restore loops use them.
  virtual void pumpMessages() {}
  virtual void sleep(uint32_t ms);

  virtual bool fullScreenWindowIsActive() { return true; }
  // Restores lost full-screen surfaces; false while the primary surface
  // cannot be had back yet.
  virtual bool restoreSurfaces() { return true; }
  // Rebuilds the state of the surfaces after a restore.
  virtual void rebuildSurfaceState() {}
  // Sets the desktop mode of full-screen DIB output again.
  virtual bool setDibDisplayMode(ZVGDC*) { return true; }
  virtual void restoreDesktopDisplayMode() {}
  // Tells the system whether a screen saver runs (which keeps the task
  // switching keys away from it).
  virtual void setScreenSaverRunning(bool) {}
  virtual void setSystemPaletteStatic(bool) {}
  virtual bool systemPaletteNoStatic() { return false; }
  virtual void invalidateWindow(ZVGHandle) {}
  // AutoPlay is switched off while the library runs full screen.
  virtual void disableAutoPlay() {}
  virtual void restoreAutoPlay() {}
  virtual void restoreDesktop() {}
  // Unloads the OpenGL binding.
  virtual void unloadOpenGL();
  virtual void destroyWindow(ZVGHandle) {}
  virtual void releaseDirectDraw() {}

  // Cursor and event capture. A new first display DC is given to the cursor
  // code, which sets its default shape and centres it on the DC.
  virtual bool cursorShown() { return false; }
  virtual void hideCursor() {}
  virtual void showCursor() {}
  // A shown cursor follows a change of the visual page: it is drawn on the
  // new page before the switch and erased from the old one after it.
  virtual void showCursorOnPage(int32_t) {}
  virtual void hideCursorOnPage(int32_t) {}
  virtual void installCursorDC(ZVGDC*) {}
  virtual void removeCursorDC(ZVGDC*) {}
  // A display DC goes while another of the device stays: the cursor moves.
  virtual void moveCursorDC(ZVGDC* /*from*/, ZVGDC* /*to*/) {}
  virtual void flushEvents() {}
  virtual void stopEventCapture() {}
  virtual void resumeEventCapture() {}
};

// Installs a layer (null: the built-in one). The layer must outlive its use.
void ZVG_setPlatformLayer(ZVGPlatformLayer* layer);
ZVGPlatformLayer& ZVG_platform();
