// Render-vector lock wrappers for drivers that draw with the software
// rasterizers into display memory that may only be touched while direct
// access is open. Hooking a DC copies its driver's entries into
// ZVG_savedRenderVector and puts a wrapper into every entry that touches
// display memory; the wrapper opens direct access around the outermost call
// and forwards its arguments and result unchanged to the saved entry.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/render_vector.h"

// One family of wrappers. A lock family opens and closes direct access
// around the outermost call (begin and end, counted in ZVG_accessNest); an
// idle family waits for the accelerator before every call and counts
// nothing. The display support fills in its routines before hooking.
struct ZVGLockFamily {
  void (*begin)();                       // lock families: open direct access
  void (*end)();                         // lock families: close it
  void (*idle)();                        // idle family: wait till the accelerator is idle
  bool counted;                          // lock family (begin/end) rather than idle family
  const ZVGRenderVector& (*wrappers)();  // the family's wrapper in every slot
};

extern ZVGLockFamily ZVG_ddLockWrapper;
extern ZVGLockFamily ZVG_fxLockWrapper;
extern ZVGLockFamily VBEAF_lockWrapper;
extern ZVGLockFamily VBEAF_idleWrapper;

// The driver's own entries of the hooked DC. One hooked DC is served at a
// time: hooking another overwrites it.
extern ZVGRenderVector ZVG_savedRenderVector;

// Open direct-access levels shared by every lock family; -1 when none is open.
extern int32_t ZVG_accessNest;

// Whether slot k (0..219) gets a wrapper when a DC is hooked.
bool ZVG_isWrappedSlot(int32_t k);

// Whether the vector holds a wrapper or counted entry of any family.
bool ZVG_isHooked(const ZVGRenderVector& r);

// Hooks dc's vector with family:
//  - a DC that is already hooked first gets its driver's entries back from
//    driverVectors (the driver's own vector set-up), so the saved vector
//    never holds a wrapper; without driverVectors a hooked DC keeps the
//    saved vector and only gets its wrappers again;
//  - beforeCopy (may be null) sets the family's own entries that the saved
//    vector is to hold (realize palette, accelerated state entries);
//  - the 220 entries are copied into ZVG_savedRenderVector, slots 6 and 8
//    get the family's begin entry, 7 and 11 its end entry, and every
//    wrapped slot the family's wrapper.
// Pages, hardware replacements and the first page set stay with the caller.
void ZVG_hookRenderVector(ZVGDC* dc, ZVGLockFamily& family, void (*driverVectors)(ZVGDC*),
                          void (*beforeCopy)(ZVGDC*));
