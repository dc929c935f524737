// DirectDraw: display drivers, their modes and caps, cooperative levels,
// surfaces in system or video memory, flips, blits, locks, lost surfaces,
// palettes and clippers.
//
// Objects are handed out as numbered handles that are never reused, so a
// call on a released object fails with DDERR_INVALIDOBJECT instead of
// touching freed memory. Every failure is one of the result codes below
// (the values callers map to texts); nothing here aborts.
//
// What the machine offers comes from an adapter profile (adapter_profile.h):
// the drivers, their display modes, the video memory that surfaces asking
// for it are charged against, and the Direct3D devices of each driver.
//
// Every picture ends on the one screen of platform/display: a flip shows the
// new front buffer, a blit or an unlock of the primary surface shows the
// part it changed (in a window, the part inside the window's client area).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ddraw/adapter_profile.h"
#include "platform/window/window.h"

namespace platform {

// Result codes. Failures have the top bit set.
using DdResult = uint32_t;
inline constexpr bool ddFailed(DdResult r) {
  return (r & 0x80000000u) != 0;
}

inline constexpr DdResult DD_OK = 0;
inline constexpr DdResult DDERR_UNSUPPORTED = 0x80004001u;
inline constexpr DdResult DDERR_GENERIC = 0x80004005u;
inline constexpr DdResult DDERR_OUTOFMEMORY = 0x8007000Eu;
inline constexpr DdResult DDERR_INVALIDPARAMS = 0x80070057u;
inline constexpr DdResult DDERR_CANNOTATTACHSURFACE = 0x8876000Au;
inline constexpr DdResult DDERR_INVALIDCAPS = 0x88760064u;
inline constexpr DdResult DDERR_INVALIDMODE = 0x88760078u;
inline constexpr DdResult DDERR_INVALIDOBJECT = 0x88760082u;
inline constexpr DdResult DDERR_INVALIDPIXELFORMAT = 0x88760091u;
inline constexpr DdResult DDERR_INVALIDRECT = 0x88760096u;
inline constexpr DdResult DDERR_NO3D = 0x887600AAu;
inline constexpr DdResult DDERR_NOCOOPERATIVELEVELSET = 0x887600D4u;
inline constexpr DdResult DDERR_NOCOLORKEY = 0x887600D7u;
inline constexpr DdResult DDERR_NOEXCLUSIVEMODE = 0x887600E1u;
inline constexpr DdResult DDERR_NOTFOUND = 0x887600FFu;
inline constexpr DdResult DDERR_OUTOFVIDEOMEMORY = 0x8876017Cu;
inline constexpr DdResult DDERR_NOTLOCKED = 0x88760248u;
inline constexpr DdResult DDERR_SURFACEALREADYATTACHED = 0x8876019Au;
inline constexpr DdResult DDERR_SURFACEBUSY = 0x887601AEu;
inline constexpr DdResult DDERR_SURFACELOST = 0x887601C2u;
inline constexpr DdResult DDERR_SURFACENOTATTACHED = 0x887601CCu;
inline constexpr DdResult DDERR_TOOBIGHEIGHT = 0x887601D6u;
inline constexpr DdResult DDERR_TOOBIGSIZE = 0x887601E0u;
inline constexpr DdResult DDERR_TOOBIGWIDTH = 0x887601EAu;
inline constexpr DdResult DDERR_WASSTILLDRAWING = 0x8876021Cu;
inline constexpr DdResult DDERR_EXCLUSIVEMODEALREADYSET = 0x88760245u;
inline constexpr DdResult DDERR_INVALIDDIRECTDRAWGUID = 0x88760231u;
inline constexpr DdResult DDERR_PRIMARYSURFACEALREADYEXISTS = 0x88760234u;
inline constexpr DdResult DDERR_NOCLIPPERATTACHED = 0x88760238u;
inline constexpr DdResult DDERR_NOPALETTEATTACHED = 0x8876023Cu;
inline constexpr DdResult DDERR_NOTFLIPPABLE = 0x88760246u;
inline constexpr DdResult DDERR_NOTPALETTIZED = 0x8876024Du;

// Handles; 0 is none.
enum class DirectDraw : uint32_t { none = 0 };
enum class DdSurface : uint32_t { none = 0 };
enum class DdPalette : uint32_t { none = 0 };
enum class DdClipper : uint32_t { none = 0 };

// Surface description: which fields count (flags), size, caps, layout.
inline constexpr uint32_t DDSD_CAPS = 0x1;
inline constexpr uint32_t DDSD_HEIGHT = 0x2;
inline constexpr uint32_t DDSD_WIDTH = 0x4;
inline constexpr uint32_t DDSD_PITCH = 0x8;
inline constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
inline constexpr uint32_t DDSD_ZBUFFERBITDEPTH = 0x40;
inline constexpr uint32_t DDSD_LPSURFACE = 0x800;
inline constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
inline constexpr uint32_t DDSD_CKSRCBLT = 0x10000;

inline constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
inline constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
inline constexpr uint32_t DDSCAPS_FLIP = 0x10;
inline constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x20;
inline constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr uint32_t DDSCAPS_PALETTE = 0x100;
inline constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
inline constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
inline constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
inline constexpr uint32_t DDSCAPS_ZBUFFER = 0x20000;
inline constexpr uint32_t DDSCAPS_ALLOCONLOAD = 0x04000000;
inline constexpr uint32_t DDSCAPS_MODEX = 0x00200000;

struct DdColorKey {
  uint32_t low = 0;
  uint32_t high = 0;
};

struct DdSurfaceDesc {
  uint32_t flags = 0;  // DDSD_ bits
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next
  int backBufferCount = 0;
  int zBufferBitDepth = 0;
  uint32_t caps = 0;  // DDSCAPS_ bits
  DdPixelFormat pixelFormat;
  DdColorKey srcBltKey;
  uint8_t* surface = nullptr;  // filled by a lock
};

// Caps of a driver (its hardware) or of the software emulation (DDCAPS_
// bits in adapter_profile.h).

struct DdCaps {
  uint32_t caps = 0;
  uint32_t zBufferBitDepths = 0;  // DDBD_ bits
  uint32_t totalVideoMemory = 0;
  uint32_t freeVideoMemory = 0;
  uint32_t colorKeyCaps = 0;  // DDCKEYCAPS_ bits
};

// Cooperative levels.
inline constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
inline constexpr uint32_t DDSCL_ALLOWREBOOT = 0x2;
inline constexpr uint32_t DDSCL_NOWINDOWCHANGES = 0x4;
inline constexpr uint32_t DDSCL_NORMAL = 0x8;
inline constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;
inline constexpr uint32_t DDSCL_ALLOWMODEX = 0x40;

// Lock, blit and flip flags.
inline constexpr uint32_t DDLOCK_WAIT = 0x1;
inline constexpr uint32_t DDBLT_COLORFILL = 0x400;
inline constexpr uint32_t DDBLT_ROP = 0x20000;
inline constexpr uint32_t DDBLT_KEYDEST = 0x2000;
inline constexpr uint32_t DDBLT_KEYDESTOVERRIDE = 0x4000;
inline constexpr uint32_t DDBLT_KEYSRC = 0x8000;
inline constexpr uint32_t DDBLT_KEYSRCOVERRIDE = 0x10000;
inline constexpr uint32_t DDBLT_WAIT = 0x01000000;
inline constexpr uint32_t DDBLT_DEPTHFILL = 0x02000000;
inline constexpr uint32_t DDFLIP_WAIT = 0x1;
inline constexpr uint32_t DDCKEY_DESTBLT = 0x2;
inline constexpr uint32_t DDCKEY_SRCBLT = 0x8;
inline constexpr uint32_t DDBLTFAST_NOCOLORKEY = 0x0;
inline constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 0x1;
inline constexpr uint32_t DDBLTFAST_DESTCOLORKEY = 0x2;
inline constexpr uint32_t DDBLTFAST_WAIT = 0x10;
inline constexpr uint32_t DDWAITVB_BLOCKBEGIN = 0x1;

// Raster operations of a DDBLT_ROP blit (with a colour fill the fill colour
// is the source).
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;   // source OR destination
inline constexpr uint32_t SRCAND = 0x008800C6;     // source AND destination
inline constexpr uint32_t SRCINVERT = 0x00660046;  // source XOR destination

struct DdBltFx {
  uint32_t fillColor = 0;   // a raw pixel of the destination
  uint32_t fillDepth = 0;   // a raw depth value
  DdColorKey destColorKey;  // with DDBLT_KEYDESTOVERRIDE
  DdColorKey srcColorKey;   // with DDBLT_KEYSRCOVERRIDE
  uint32_t rop = 0;         // with DDBLT_ROP
};

// Palette entries and caps.
inline constexpr uint32_t DDPCAPS_4BIT = 0x1;
inline constexpr uint32_t DDPCAPS_8BIT = 0x4;
inline constexpr uint32_t DDPCAPS_INITIALIZE = 0x8;
inline constexpr uint32_t DDPCAPS_ALLOW256 = 0x40;

struct DdPaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
  bool operator==(const DdPaletteEntry&) const = default;
};

// --- Drivers and the DirectDraw object -------------------------------------

// Lists the drivers of the profile in order (the primary display first,
// with a null GUID); the callback returns false to stop.
using DdDriverCallback =
    std::function<bool(const DdGuid* guid, std::string_view description, std::string_view name)>;
DdResult directDrawEnumerate(const DdDriverCallback& callback);

// Null GUID: the primary display driver.
DdResult directDrawCreate(const DdGuid* guid, DirectDraw& out);
// Releases the object and everything made with it.
DdResult ddRelease(DirectDraw dd);

DdResult ddGetCaps(DirectDraw dd, DdCaps* hardware, DdCaps* emulation);

// Modes of the driver in its order; the callback returns false to stop.
using DdModeCallback = std::function<bool(const DdSurfaceDesc& mode)>;
DdResult ddEnumDisplayModes(DirectDraw dd, const DdModeCallback& callback);

DdResult ddSetCooperativeLevel(DirectDraw dd, Window window, uint32_t flags);
// Needs the exclusive level and a mode of the driver's list. The refresh
// rate is 0 (the driver's choice) or 50..200 Hz; the screen shows every
// rate alike.
DdResult ddSetDisplayMode(DirectDraw dd, int width, int height, int bitsPerPixel,
                          int refreshRate = 0);
DdResult ddRestoreDisplayMode(DirectDraw dd);
// The mode this object set, else the desktop's.
DdResult ddGetDisplayMode(DirectDraw dd, DdSurfaceDesc& out);

DdResult ddCreateSurface(DirectDraw dd, const DdSurfaceDesc& desc, DdSurface& out);
DdResult ddCreatePalette(DirectDraw dd, uint32_t caps, std::span<const DdPaletteEntry> entries,
                         DdPalette& out);
DdResult ddCreateClipper(DirectDraw dd, DdClipper& out);
// Waits for the vertical blank (DDWAITVB_BLOCKBEGIN); there is no beam to
// wait for, so it returns at once and is only counted.
DdResult ddWaitForVerticalBlank(DirectDraw dd, uint32_t flags);

// The Direct3D devices the driver behind `dd` offers.
std::span<const D3dDeviceProfile> ddDirect3DDevices(DirectDraw dd);
const DriverProfile* ddDriverProfile(DirectDraw dd);

// --- Surfaces --------------------------------------------------------------

// Surfaces, palettes and clippers are reference counted; an attachment
// holds a reference, and the buffers of a flipping chain live as long as
// its front buffer.
DdResult surfaceAddRef(DdSurface s);
DdResult surfaceRelease(DdSurface s);
DdResult surfaceGetDesc(DdSurface s, DdSurfaceDesc& out);
// The first surface attached to `s` with all the given caps (adds a
// reference): the next buffer of a flipping chain or the Z-buffer.
DdResult surfaceGetAttached(DdSurface s, uint32_t caps, DdSurface& out);
// Attaches a Z-buffer of the same size to a surface.
DdResult surfaceAddAttached(DdSurface s, DdSurface zBuffer);
DdResult surfaceDeleteAttached(DdSurface s, DdSurface zBuffer);

// Locks the whole surface, or a rectangle of it (the pointer is the
// rectangle's top-left pixel). One lock at a time.
DdResult surfaceLock(DdSurface s, const Rect* rect, DdSurfaceDesc& out, uint32_t flags);
DdResult surfaceUnlock(DdSurface s);

// Colour fill, depth fill, or copy (stretched by nearest pixel when the
// rectangles differ in size; with a source key, pixels of the source inside
// the key's range are skipped; with a destination key, only pixels of the
// destination inside its range are written). A null rectangle is the whole
// surface. Both surfaces share a layout.
DdResult surfaceBlt(DdSurface dst, const Rect* dstRect, DdSurface src, const Rect* srcRect,
                    uint32_t flags, const DdBltFx* fx);
// Copies src's rectangle to x, y of dst unstretched; DDBLTFAST_SRCCOLORKEY
// skips source pixels in src's source key, DDBLTFAST_DESTCOLORKEY writes
// only over pixels in dst's destination key.
DdResult surfaceBltFast(DdSurface dst, int x, int y, DdSurface src, const Rect* srcRect,
                        uint32_t flags);
// Reports the surfaces attached to `s` (the next buffer of its flipping
// chain, then its Z-buffer), each with a reference added that the callee
// owns; the callback returns false to stop.
using DdAttachedCallback = std::function<bool(DdSurface surface, const DdSurfaceDesc& desc)>;
DdResult surfaceEnumAttached(DdSurface s, const DdAttachedCallback& callback);
// Rotates the buffers of a flipping chain and shows the new front buffer.
DdResult surfaceFlip(DdSurface front, DdSurface target, uint32_t flags);

DdResult surfaceIsLost(DdSurface s);
DdResult surfaceRestore(DdSurface s);

// DDCKEY_SRCBLT or DDCKEY_DESTBLT; a null key removes it.
DdResult surfaceSetColorKey(DdSurface s, uint32_t flags, const DdColorKey* key);
DdResult surfaceGetColorKey(DdSurface s, uint32_t flags, DdColorKey& out);
DdResult surfaceSetPalette(DdSurface s, DdPalette palette);  // none detaches
DdResult surfaceGetPalette(DdSurface s, DdPalette& out);
DdResult surfaceSetClipper(DdSurface s, DdClipper clipper);  // none detaches

// Memory of a surface for a rendering device drawing into it without a
// lock; null bits for a lost or unknown surface. A flip moves the memory
// between the buffers of the chain, so ask again after each one.
struct DdSurfaceMemory {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  DdPixelFormat format;
  uint32_t caps = 0;
  DdPalette palette = DdPalette::none;  // attached palette (no reference added)
  // Grows with every change of the pixels or the attached palette (unlock,
  // blit, flip, restore, palette change, surfaceMarkChanged).
  uint64_t version = 0;
};
// Waits for 3D drawing still in flight first, so the pixels are current.
DdSurfaceMemory surfaceMemory(DdSurface s);
// The same without waiting: for the 3D device itself, which binds its
// target's memory and reads textures it never draws into.
DdSurfaceMemory surfaceMemoryInFlight(DdSurface s);
// What the 3D device registers so that drawing it still has in flight
// lands before a surface's pixels are read, locked, blitted, flipped,
// shown or freed.
using DdPendingDrawFlush = void (*)();
void ddSetPendingDrawFlush(DdPendingDrawFlush fn);
// For writers that use surfaceMemory instead of a lock.
void surfaceMarkChanged(DdSurface s);
// Copies the pixels of one texture surface into another of the same size
// and layout, with the palette entries when both have a palette (the load
// of a device texture from its system-memory source).
DdResult surfaceLoadTexture(DdSurface dst, DdSurface src);
// The Z-buffer attached to a surface, or none (no reference added).
DdSurface surfaceAttachedZBuffer(DdSurface s);
// The driver a surface was made on.
const DriverProfile* surfaceDriverProfile(DdSurface s);

// --- Palettes and clippers -------------------------------------------------

DdResult paletteAddRef(DdPalette p);
DdResult paletteRelease(DdPalette p);
DdResult paletteGetEntries(DdPalette p, int first, std::span<DdPaletteEntry> out);
DdResult paletteSetEntries(DdPalette p, int first, std::span<const DdPaletteEntry> entries);

DdResult clipperRelease(DdClipper c);
DdResult clipperSetWindow(DdClipper c, Window window);
DdResult clipperGetWindow(DdClipper c, Window& out);

// --- Test support ------------------------------------------------------------

// Makes one surface (and the chain it belongs to), or every surface, lost
// as a mode switch by another program would.
void ddMakeSurfaceLost(DdSurface s);
void ddMakeAllSurfacesLost();
// The next call of the named entry ("DirectDrawEnumerate", "DirectDrawCreate",
// "GetCaps", "EnumDisplayModes", "QueryInterface Direct3D", "EnumDevices")
// fails with `result` before doing anything.
void ddFailNextCall(std::string_view call, DdResult result);
// Used by the entries themselves: true (and the result) once per failure set.
bool ddTakeInjectedFailure(std::string_view call, DdResult& result);
// The next `calls` locks, blits and flips report DDERR_WASSTILLDRAWING.
void ddSetStillDrawing(int calls);
// Failures a test asks for; resetDirectDraw clears them.
struct DdFaults {
  int refusedRefreshRate = 0;       // SetDisplayMode at this rate (not 0) fails
  bool chainRefusesVideoMemory = false;  // a flipping chain asking for video memory fails
  int attachedHidden = 0;           // attached-surface enumeration hides the last N buffers
};
void ddSetFaults(const DdFaults& faults);
// Vertical-blank waits so far.
int ddVerticalBlankWaits();
// While recording, each call appends one line "<Call> <arguments> -> <hex
// result>" (for the order tests of the callers).
void ddSetRecording(bool on);
const std::vector<std::string>& ddRecordedCalls();
// Lets other stand-ins (Direct3D) record into the same timeline.
bool ddRecording();
void ddRecordLine(std::string line);
// Records "<call> <args> -> <result in hex>" while recording is on, and
// answers the result, so a call can end with `return ddRecordCall(...)`.
DdResult ddRecordCall(const char* call, DdResult result, const char* format = nullptr, ...)
    __attribute__((format(printf, 3, 4)));
void ddClearRecording();
// Video memory in use on a driver, in bytes.
uint32_t ddVideoMemoryUsed(const DriverProfile* driver);

// Releases every object, forgets the display mode it set and the recording,
// and selects the adapter profile again (VORANTIS_ADAPTER or the default).
void resetDirectDraw();

}  // namespace platform
