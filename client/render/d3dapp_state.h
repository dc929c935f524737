// The Direct3D application framework's state: the one info record of the
// display (DirectDraw object, drivers, modes, surfaces, window geometry,
// flags) and the framework's own working state (error store, palettes,
// dirty-rectangle lists, render options, callbacks).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ddraw/ddraw.h"
#include "platform/window/window.h"

inline constexpr int D3DAPP_MAXD3DDRIVERS = 5;
inline constexpr int D3DAPP_MAXMODES = 50;
inline constexpr int D3DAPP_MAXCLEARRECTS = 30;
// Room in one rectangle list: two merged lists of D3DAPP_MAXCLEARRECTS.
inline constexpr int D3DAPP_MAXLISTRECTS = 2 * D3DAPP_MAXCLEARRECTS;

// Special driver and mode numbers.
inline constexpr int D3DAPP_USEWINDOW = -24;
inline constexpr int D3DAPP_YOUDECIDE = -25;
inline constexpr int D3DAPP_BOGUS = -100;

// Flags of D3DAppCreateDirectDraw.
inline constexpr uint32_t D3DAPP_ONLYDDPRIMARY = 0x4;

// Flags of the framework palette entries.
inline constexpr uint8_t D3DAPP_PALRESERVED = 0x01;
inline constexpr uint8_t D3DAPP_PALREADONLY = 0x40;

struct D3DAppSize {
  int32_t cx = 0;
  int32_t cy = 0;
};

struct D3DAppMode {
  int32_t w = 0;
  int32_t h = 0;
  int32_t bpp = 0;
  int32_t bThisDriverCanDo = 0;
};

// What a Direct3D device says of itself.
struct D3DAppDeviceDesc {
  uint32_t dcmColorModel = 0;           // D3DCOLOR_ bits
  uint32_t dwDeviceRenderBitDepth = 0;  // DDBD_ bits
  uint32_t dwDeviceZBufferBitDepth = 0;
  uint32_t dwTextureCaps = 0;
};

struct D3DAppD3DDriver {
  std::string Name;
  std::string About;
  platform::DdGuid Guid;
  D3DAppDeviceDesc Desc;
  bool bIsHardware = false;
  bool bDoesTextures = false;
  bool bDoesZBuffer = false;
  bool bCanDoWindow = false;
};

struct D3DAppInfo {
  platform::Window hwnd = nullptr;
  platform::DirectDraw lpDD = platform::DirectDraw::none;
  platform::DdSurface lpFrontBuffer = platform::DdSurface::none;
  platform::DdSurface lpBackBuffer = platform::DdSurface::none;
  platform::DdSurface lpZBuffer = platform::DdSurface::none;
  platform::DdPalette lpPalette = platform::DdPalette::none;
  platform::DdClipper lpClipper = platform::DdClipper::none;

  int32_t NumDrivers = 0;
  int32_t CurrDriver = 0;
  D3DAppD3DDriver Driver[D3DAPP_MAXD3DDRIVERS];

  int32_t NumModes = 0;
  int32_t CurrMode = 0;
  D3DAppMode Mode[D3DAPP_MAXMODES];
  D3DAppMode ThisMode;

  bool bIsPrimary = false;
  bool bFullscreen = false;
  bool bMinimized = false;
  bool bPaused = false;
  bool bAppActive = false;
  bool bBackBufferInVideo = false;
  bool bZBufferInVideo = false;
  bool bRenderingIsOK = false;
  bool bOnlySystemMemory = false;
  bool bOnlyEmulation = false;

  D3DAppSize szClient;
  platform::Point pClientOnPrimary;
};

// The 14 render options, in this order.
struct D3DAppRenderState {
  int32_t bZBufferOn = 0;
  int32_t bPerspCorrect = 0;
  int32_t ShadeMode = 0;
  int32_t TextureFilter = 0;
  int32_t TextureBlend = 0;
  int32_t FillMode = 0;
  int32_t bDithering = 0;
  int32_t bSpecular = 0;
  int32_t bAntialiasing = 0;
  int32_t bFogEnabled = 0;
  uint32_t FogColor = 0;
  int32_t FogMode = 0;
  float FogStart = 0;
  float FogEnd = 0;
};

struct D3DAppRectList {
  int32_t count = 0;
  platform::Rect rects[D3DAPP_MAXLISTRECTS];
};

// The application's view callbacks, run around every rebuild of the
// device (context values are the application's).
using D3DAppDeviceCreatedCallback = bool (*)(int width, int height, void* context);
using D3DAppDeviceDestroyedCallback = bool (*)(void* context);

// How a resize that needs new buffers gets a new device: filled by the
// device layer. Empty entries are skipped.
struct D3DAppDeviceHooks {
  bool (*releaseDevice)() = nullptr;
  bool (*createDevice)(int driver) = nullptr;
  bool (*reloadTextures)() = nullptr;
};

struct D3DAppPrivate {
  uint32_t LastError = 0;
  std::string LastErrorString;

  platform::DdPaletteEntry wPalette[256];  // the system palette at start
  platform::DdPaletteEntry ppe[256];       // the framework's palette
  bool bPrimaryPalettized = false;
  D3DAppMode WindowsDisplay;  // the desktop's mode
  D3DAppSize szBuffers;
  bool bIgnoreWM_SIZE = false;
  bool bFirstInit = false;
  // A window is a possible answer when the driver check may choose.
  bool bWindowsAllowed = true;

  D3DAppRenderState rstate;

  D3DAppDeviceCreatedCallback DeviceCreatedCallback = nullptr;
  void* DeviceCreatedContext = nullptr;
  D3DAppDeviceDestroyedCallback DeviceDestroyedCallback = nullptr;
  void* DeviceDestroyedContext = nullptr;
  // Release and init pair up: init runs only after a release.
  int32_t ViewReleaseNesting = 0;
  D3DAppDeviceHooks hooks;

  // Dirty rectangles: drawn last frame, drawn this frame, and what a
  // windowed present copies.
  D3DAppRectList LastDirtyList;
  D3DAppRectList CurrDirtyList;
  D3DAppRectList BlitList;
};

extern D3DAppInfo d3dappi;
extern D3DAppPrivate d3dapp;
