// The framework's device set-up: DirectDraw for the chosen display driver,
// the Direct3D drivers and texture formats, buffers, Z-buffer, device and
// viewport, the render state, switching between window, full screen,
// drivers and texture formats, and the release of it all.
//
// Every operation that fails stores its reason in the framework's error
// store (D3DAppLastErrorText) and returns false.
#pragma once

#include <cstdint>

#include "client/render/d3dapp_state.h"
#include "platform/d3d/d3d.h"

inline constexpr int D3DAPP_MAXTEXTUREFORMATS = 50;
inline constexpr int D3DAPP_MAXTEXTURES = 15;

// Flags of D3DAppCreate.
inline constexpr uint32_t D3DAPP_ONLYSYSTEMMEMORY = 0x1;
inline constexpr uint32_t D3DAPP_ONLYD3DEMULATION = 0x2;

struct D3DAppTextureFormat {
  platform::DdSurfaceDesc ddsd;
  bool bPalettized = false;
  int32_t IndexBPP = 0;
  int32_t RedBPP = 0, GreenBPP = 0, BlueBPP = 0;
};

// The Direct3D half of the framework's record.
struct D3DAppDeviceInfo {
  platform::Direct3D lpD3D = platform::Direct3D::none;
  platform::D3dDevice lpD3DDevice = platform::D3dDevice::none;
  platform::D3dViewport lpD3DViewport = platform::D3dViewport::none;
  int32_t NumTextureFormats = 0;
  int32_t CurrTextureFormat = -1;
  D3DAppTextureFormat TextureFormat[D3DAPP_MAXTEXTUREFORMATS];
  D3DAppTextureFormat ThisTextureFormat;
  bool bTexturesDisabled = false;
  // The framework's own textures (its texture files; the client queues
  // none): each one's handle on the device, and the handle offered for
  // drawing, which is 0 while textures are switched off.
  int32_t NumTextures = 0;
  uint32_t TextureHandle[D3DAPP_MAXTEXTURES] = {};
  uint32_t OfferedTextureHandle[D3DAPP_MAXTEXTURES] = {};
  bool bCreated = false;
  // The device-created callback ran for the current device and its view
  // has not been destroyed since: a failure after it must undo it.
  bool bViewMade = false;
  // The client size before full screen, for the way back to a window.
  D3DAppSize szWindowSaved;
  bool bWindowSaved = false;
};
extern D3DAppDeviceInfo d3dappd;

bool D3DAppCreate(uint32_t flags, platform::Window hwnd, D3DAppDeviceCreatedCallback created,
                  void* createdContext, D3DAppDeviceDestroyedCallback destroyed,
                  void* destroyedContext, D3DAppInfo** info);
bool D3DAppEnterFullscreen(int mode);
// D3DAPP_YOUDECIDE for a size: the window's size before full screen, else 320.
bool D3DAppWindow(int width, int height);
bool D3DAppSelectDriver(int driver, uint32_t flags);
bool D3DAppSelectTextureFormat(int format);
// The chosen texture format, -1 for none.
int D3DAppCurrentTextureFormat();
bool D3DAppCreateD3DObject();
bool D3DAppListDrivers();
bool D3DAppListTextureFormats();
bool D3DAppCreateDevice(int driver);
bool D3DAppSetRenderState();
bool D3DAppReadRenderState(D3DAppRenderState* out);
bool D3DAppChangeRenderState(const D3DAppRenderState& state);
bool D3DAppSetTexturesOff(bool off);
// Safe to call when nothing was created, and again after a release.
bool D3DAppReleaseAll();

// The client's device callbacks.
bool D3DAppDeviceCreated(int width, int height, void* context);
bool D3DAppDeviceDestroyed(void* context);
