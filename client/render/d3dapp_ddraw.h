// The DirectDraw layer of the Direct3D application framework: the
// DirectDraw object, display modes, cooperative level, the front and back
// buffers (a flipping chain in full screen; a clipped primary and an
// off-screen back buffer in a window), the palette of an 8-bit display,
// the Z-buffer, clears, the choice of driver and mode, resizing, the
// dirty-rectangle lists and the framework's error store.
//
// Every operation that fails stores its reason with D3DAppSetError and
// returns false; the result code of the failing call stays in
// d3dapp.LastError.
#pragma once

#include <cstdint>

#include "client/render/d3dapp_state.h"

bool D3DAppCreateDirectDraw(uint32_t flags);
bool D3DAppEnumDisplayModes();
bool D3DAppCreateBuffers(platform::Window hwnd, int w, int h, int bpp, bool bFullscreen,
                         bool bIsHardware);
bool D3DAppSetPalette();
bool D3DAppCreateZBuffer(int w, int h, int driver);
bool D3DAppSetCoopLevel(platform::Window hwnd, bool bFullscreen);
bool D3DAppSetDisplayMode(int w, int h, int bpp);
bool D3DAppRestoreDisplayMode();
bool D3DAppGetDisplayMode();
bool D3DAppClearFrontAndBack();
// DDBD_ flag of a depth; D3DAPP_BOGUS for a depth without one.
int32_t D3DAppDepthToFlag(int bpp);
uint32_t D3DAppTotalVideoMemory();
platform::DdResult D3DAppCreateSurface(const platform::DdSurfaceDesc& desc,
                                       platform::DdSurface& out);
platform::DdResult D3DAppGetSurfaceDesc(platform::DdSurfaceDesc& out, platform::DdSurface surface);
void D3DAppResetState();
bool D3DAppSizeWindow(int w, int h, bool adjust);
bool D3DAppGetClientSize(platform::Window hwnd);

// Driver and mode choice; both numbers may be D3DAPP_YOUDECIDE, the mode
// D3DAPP_USEWINDOW.
bool D3DAppVerifyDriverAndMode(int& driver, int& mode);
// The driver that best renders at one of the depths (DDBD_ flags), or
// D3DAPP_BOGUS.
int D3DAppPickBestDriver(uint32_t depths);
// The full-screen mode for a driver, or D3DAPP_BOGUS.
int D3DAppPickDefaultMode(int driver);
// Marks each mode by whether the driver renders at its depth.
void D3DAppMarkModes(int driver);

// WM_SIZE of the framework window.
bool D3DAppOnResize(platform::Window hwnd, uintptr_t sizeType, intptr_t packedSize);

// Dirty rectangles.
void D3DAppValidateRectList(D3DAppRectList& list);
void D3DAppMergeRectLists(D3DAppRectList& dst, const D3DAppRectList& a, const D3DAppRectList& b);
void D3DAppCopyRectList(D3DAppRectList& dst, const D3DAppRectList& src);
// All three lists become the whole client area.
void D3DAppResetDirtyRects();
// The rectangles to show for this frame: last frame's and this frame's.
const D3DAppRectList& D3DAppFrameDirtyRects();
// After a present: this frame's list becomes last frame's.
void D3DAppRollDirtyRects();

void D3DAppSetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void D3DAppDebugMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* D3DAppLastErrorText();
